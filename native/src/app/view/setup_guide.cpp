/*
 * Supplies the setup guide's fixed step texts and decides what is live on the page. The backend's
 * progress stage becomes a step number through current_setup_step, and quick_actions takes such a
 * number to pick the buttons. The cable hint is worked out separately from three flags. No
 * function here changes state.
 */
#include "app/view/setup_guide.h"

namespace qv::app::view {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::array<SetupStep, 4>& setup_steps() {
    static const std::array<SetupStep, 4> steps{{
        {1, "Connect a JTAG cable",
         "USB-Blaster or USB-Blaster II (through Quartus), FTDI MPSSE, Lattice USB, or AMD/Xilinx through Vivado. "
         "Connecting reads the chain IDCODE first."},
        {2, "Load the device description", "Import the BSDL file of the chip you want to observe."},
        {3, "Name the pins (optional)", "Quartus .pin report, QSF, LPF, XDC, UCF or CSV."},
        {4, "Capture",
         "Start Scan samples every boundary-scan cell and keeps one sample every 1.000 ms by default."},
    }};
    return steps;
}

// An IDCODE mismatch leads back to step 2, where the device description is loaded. A value outside
// the enumerators falls to step 1.
int current_setup_step(backends::SetupProgress stage) {
    switch (stage) {
        case backends::SetupProgress::NoAdapter:
        case backends::SetupProgress::NotConnected:
        case backends::SetupProgress::ChainNotRead: return 1;
        case backends::SetupProgress::IdcodeMismatch: return 2;
        case backends::SetupProgress::PinsUnnamed: return 3;
        case backends::SetupProgress::Ready:
        case backends::SetupProgress::Scanning: return 4;
    }
    return 1;
}

std::vector<QuickButton> quick_actions(int step, bool busy, bool adapter_connected) {
    switch (step) {
        // Finding cables and checking the computer never touch a target, so they stay usable.
        case 1:
            return {{QuickAction::DetectCables, "Detect cables", "setup.step1.detect_cables", true},
                    {QuickAction::EnvironmentCheck, "Environment Check", "setup.step1.environment_check", true}};
        case 2: return {{QuickAction::ImportBsdl, "Import BSDL", "setup.step2.import_bsdl", !busy}};
        case 3: return {{QuickAction::ApplyPinAssignment, "Apply LPF", "setup.step3.apply_lpf", !busy}};
        // Scanning needs both a connected adapter and no running operation; the import buttons
        // above need only the latter.
        default: return {{QuickAction::StartScan, "Start Scan", "setup.step4.start_scan", adapter_connected && !busy}};
    }
}

// The order is the priority: a driver problem hides the other hints, and an empty adapter list
// reports no cable even when connected is true.
CableHint cable_detection_hint(bool ftdi_driver_problem, bool adapters_listed, bool adapter_connected) {
    if (ftdi_driver_problem) return CableHint::DriverNotice;
    if (!adapters_listed) return CableHint::NoCableFound;
    if (adapter_connected) return CableHint::Nothing;
    return CableHint::CableFound;
}

}  // namespace qv::app::view
