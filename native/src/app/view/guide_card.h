#pragma once
// The getting-started card, docked at the top of the central page so that it covers nothing:
// the texts of each step, when the card shows, and its buttons.

#include "app/window/layout_rects.h"
#include "app/window/ui_enums.h"
#include "backends/chain_report.h"

#include <cstdint>
#include <string_view>

namespace qv::app::view {

// 0 to 6 follow the bench (cable, connect, IDCODE, BSDL, pin names, scan, capturing); 7 is the
// synthetic demo.
inline constexpr int DEMO_GUIDE_STEP = 7;

struct GuideStepText {
    std::string_view title;        // English, bold first row
    std::string_view explanation;  // English, the information mark's hover text
    std::string_view next_action;  // English
};
const GuideStepText& guide_step_text(int step);

int guide_step(backends::SetupProgress stage, bool demo_shown);

enum class GuideAction : std::uint8_t { None = 0, Close = 1, ReadIdcode = 2, EnvironmentCheck = 3, DemoSupport = 4, SkipPinStep = 5 };

// The control that records itself as the step's target when it is drawn; the File menu and its
// entries record themselves for the BSDL and pin-name steps.
enum class GuideControl : std::uint8_t { CableButton, PrimaryButton, Readout, FileMenu };
GuideControl guide_control(int step);

struct GuideCardInputs {
    bool guide_open = false;
    bool tour_running = false;
    bool other_window_open = false;  // Settings, Extensions, Environment Check, First-use & Support
    CentralTab tab = CentralTab::Waveform;
    bool setup_page_shown = false;   // the setup page stands in for the waveform
    bool target_recorded = false;
};
bool guide_card_shown(const GuideCardInputs& in);

struct GuideCardButtons {
    bool read_idcode = false;  // shown
    bool skip_pin_step = false;
    bool read_idcode_enabled = false;
    bool environment_check_enabled = false;
    friend bool operator==(const GuideCardButtons&, const GuideCardButtons&) = default;
};
GuideCardButtons guide_card_buttons(int step, bool busy);

// The waiting line under the step's hint while hardware work runs. A running capture is what the
// capture step's hint already says ("Capturing. ..."), so it adds no waiting line.
bool guide_waiting_line_shown(bool hardware_busy, bool capture_running);

inline constexpr std::string_view GUIDE_BUSY_LINE = "Waiting for the current hardware operation...";

}  // namespace qv::app::view
