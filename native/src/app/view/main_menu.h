#pragma once
// What the menu bar's menus hold: their entries in order, the English texts, the GUI tests'
// names and when each entry acts. Pure functions of the frame's busy facts.

#include "app/adapters/busy_operations.h"
#include "backends/chain_report.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qv::app::view {

// The running work the menus look at, read from the live state once per frame.
struct MenuInputs {
    BusyOperations busy;
    std::uint64_t captured_samples = 0;
    bool topjtag_installed = false;
};

enum class MenuAction : std::uint8_t {
    Separator,
    ImportBsdl,
    ApplyPinAssignment,
    ImportTopjtagProject,
    SaveRecording,
    LoadRecording,
    ExportVcd,
    ExportCsv,
    ValidateWaveform,
    ClearWaveform,
    EnvironmentCheck,
    Settings,
    SetupGuide,
    InterfaceTour,
    GenerateBenchmark,
    DemoSupport,
};

struct MenuEntry {
    MenuAction action = MenuAction::Separator;
    std::string_view label;    // English, shown through translate; empty for a separator
    std::string_view widget;   // the name the GUI tests find it by
    std::string_view tooltip;  // English; empty when there is none
    bool enabled = true;
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

std::vector<MenuEntry> file_menu_entries(const MenuInputs& in);
// The Measure menu's button is disabled as a whole while a CPU-package job runs.
bool measure_menu_enabled(const MenuInputs& in);
std::vector<MenuEntry> measure_menu_entries(const MenuInputs& in);
std::vector<MenuEntry> help_menu_entries(const MenuInputs& in);
// Bus View is disabled while a CPU-package job runs; the other View entries always work.
bool bus_view_enabled(const MenuInputs& in);

// The current view's exports: their hover text says what they write, or why they are greyed.
inline constexpr std::string_view EXPORT_VIEW_TOOLTIP = "Visible signals only, whole-microsecond 0/1/Z data; VCD starts at zero.";
inline constexpr std::string_view EXPORT_EMPTY_TOOLTIP =
    "Nothing to export yet: capture, load a .QM recording or generate the demo first.";
inline constexpr std::string_view EXPORT_FILE_BUSY_TOOLTIP = "Wait until the waveform file is saved or loaded.";

inline constexpr std::string_view MEASURE_MENU_TOOLTIP = "Waveform generation, validation, and clear actions";

// The File menu entry the setup guide points at in this stage (none for other stages): choosing
// a matching BSDL, then naming the pins.
std::optional<MenuAction> file_menu_spotlight(backends::SetupProgress stage);
// True when the closed File button itself is the guide's target in this stage.
bool file_button_is_spotlight(backends::SetupProgress stage);

}  // namespace qv::app::view
