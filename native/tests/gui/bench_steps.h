#pragma once
// The bench steps the GUI tests share, each done as a user does it in the window: choose the
// cable in the Cable and device popup, Connect, File menu entries, Start Scan. The texts the
// window shows are read from its named widgets ("toolbar.primary=Start Scan").

#include "gui/gui_program.h"
#include "support/program_fixture.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::test::gui {

// The text a widget name carries after "prefix=", e.g. the primary button's label.
std::optional<std::string> named_text(const WidgetSnapshot& s, std::string_view prefix);
// True of a report in which the widget `prefix` carries `text`.
std::function<bool(const WidgetSnapshot&)> shows(std::string_view prefix, std::string_view text);
// The readout's value when it reads "Resolution d.dd ms".
std::optional<double> readout_ms(const WidgetSnapshot& s);
// True once the activity log holds a message beginning with `start`.
bool log_has(const WidgetSnapshot& s, std::string_view start);
// True once the activity log holds exactly `line`.
bool log_has_line(const WidgetSnapshot& s, std::string_view line);
// True of a report whose chain grid shows exactly these TAP roles, in chain order.
std::function<bool(const WidgetSnapshot&)> chain_grid_shows(const std::vector<std::string>& roles);

// The program over the shipped simulator scenario `scenario` for the bench road: the open dialogs
// answered with `open_files` (paths joined by ':'), the save dialog with <dir>/bench.qm.
ProgramOptions bench_options(const std::filesystem::path& dir, const std::string& scenario, const std::string& open_files);

// Opens the File menu and clicks the entry (its widget name without "menu.file."), opening the
// menu again when a slow frame missed the click on its title.
bool file_menu(const GuiProgram& gui, std::string_view entry);
// Opens Settings from the side tabs, clicks a workspace button ("save", "load" or
// "import_pin_config") and closes the Settings window again with its close button.
bool settings_workspace_button(const GuiProgram& gui, std::string_view button);
// Clicks the Bus editor's Save until the editor closes.
bool save_bus_editor(const GuiProgram& gui);
// Picks, in the Cable and device popup, the adapter whose list entry contains `kind` (for
// example "(USB-Blaster)") and closes the popup again with a click outside it.
bool choose_adapter(const GuiProgram& gui, std::string_view kind);
// Connect on the toolbar, once it offers Connect, until the primary button reads "Start Scan".
bool connect_cable(const GuiProgram& gui);
// File > Import BSDL (the dialog answered by QV_TEST_OPEN_FILE), until the log says it loaded.
bool import_bsdl(const GuiProgram& gui);
// Connect on the toolbar, then File > Import BSDL (the dialog answered by QV_TEST_OPEN_FILE)
// and Start Scan, until the primary button reads "Stop Scan".
bool connect_import_and_start(const GuiProgram& gui);

}  // namespace qv::test::gui
