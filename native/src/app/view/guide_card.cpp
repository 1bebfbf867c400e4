/*
 * Maps the setup stage, or the demo, to a step number, and derives from that number the card's
 * text, the control it points at and its buttons. Separate checks on window and tab state decide
 * whether the card and its waiting line appear. Step numbers count from 0, one below the number
 * printed in a title.
 */
#include "app/view/guide_card.h"

#include <algorithm>
#include <array>

namespace qv::app::view {
namespace {

// The position in this table is the step number, so moving an entry also means changing
// guide_control and guide_card_buttons. The last two entries carry no printed number.
constexpr std::array<GuideStepText, 8> kSteps{{
    {"1. Connect USB cable / install driver",
     "Plug in the cable and press Refresh. Environment Check can inspect driver and tool availability.",
     "Plug in the JTAG cable, then Connection > Refresh."},
    {"2. Connect selected cable", "Select the cable and channel, then Connect. Check target power and wiring manually.",
     "Click the highlighted Connect."},
    {"3. Read JTAG IDCODE",
     "Read the target IDCODE. Detecting a USB cable does not prove target power or correct JTAG wiring.",
     "Read the target IDCODE."},
    {"4. Select a matching BSDL",
     "Import BSDL or select an existing matching device. A mismatched IDCODE cannot advance this guide.",
     "File > Import BSDL for this IDCODE."},
    {"5. Load pin names and directions",
     "A Quartus .pin report (output_files/<project>.pin) gives every pin its design name and its input/output/bidir "
     "direction from the compiled RTL, so traces are colored by IO type. QSF and LPF give names only. Skip to keep the "
     "BSDL pad names.",
     "File > Apply LPF: choose the Quartus .pin report, QSF or LPF."},
    {"6. Start Scan to view waveform", "Press Start Scan. The physical identity will be verified again before sampling.",
     "Click the highlighted Start Scan."},
    {"Capture requested - check received samples",
     "Capture Quality shows actual samples and freshness. A running worker alone does not prove data has arrived.",
     "Capturing. Check the received samples."},
    {"Demo: synthetic waveform, no hardware",
     "Select a lane, zoom/pan the waveform and inspect cursor values. Open Demo / Support to exit and restore the "
     "previous device selection. Hardware trigger acquisition is not simulated.",
     "Demo data: zoom, pan and read cursor values."},
}};

}  // namespace

// A negative step shows the first entry and one past the demo step shows the demo's, so a stray
// number still gives a text.
const GuideStepText& guide_step_text(int step) { return kSteps.at(static_cast<std::size_t>(std::clamp(step, 0, DEMO_GUIDE_STEP))); }

int guide_step(backends::SetupProgress stage, bool demo_shown) {
    // The stage's enum value is used directly as a table index, so its order must match kSteps.
    // The demo overrides whatever stage the setup has reached.
    return demo_shown ? DEMO_GUIDE_STEP : static_cast<int>(stage);
}

GuideControl guide_control(int step) {
    switch (step) {
        case 1:
        case 5: return GuideControl::PrimaryButton;
        case 3:
        case 4: return GuideControl::FileMenu;
        case 6: return GuideControl::Readout;
        default: return GuideControl::CableButton;  // the cable list, the chain, the demo device
    }
}

bool guide_card_shown(const GuideCardInputs& in) {
    if (!in.guide_open || in.tour_running || in.other_window_open) return false;
    if (in.tab == CentralTab::Terminal || in.tab == CentralTab::Mcu || in.tab == CentralTab::CpuDebug) return false;
    // The waveform tab hides the card only while the setup page is shown; otherwise the card may
    // appear over the traces.
    if (in.tab == CentralTab::Waveform && in.setup_page_shown) return false;
    return in.target_recorded;
}

GuideCardButtons guide_card_buttons(int step, bool busy) {
    // Step 2 is "3. Read JTAG IDCODE" and step 4 is "5. Load pin names and directions". The
    // enabled flags ignore the step, so they can be true for a button that is not shown.
    return {.read_idcode = step == 2, .skip_pin_step = step == 4, .read_idcode_enabled = !busy, .environment_check_enabled = !busy};
}

// A running capture suppresses the line even though the hardware is busy.
bool guide_waiting_line_shown(bool hardware_busy, bool capture_running) { return hardware_busy && !capture_running; }

}  // namespace qv::app::view
