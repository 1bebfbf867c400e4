/*
 * Chooses a setup step's buttons and, separately, the step from two facts about adapter and
 * device; the caller passes the step from one to the other.
 */
#include "app/view/quick_actions.h"

namespace qv::app::view {

std::vector<QuickActionButton> quick_actions(int step, bool busy, bool adapter_connected) {
    switch (step) {
        case 1:
            return {{QuickAction::DetectCables, "Detect cables", true},
                    {QuickAction::EnvironmentCheck, "Environment Check", true}};
        case 2:
            return {{QuickAction::ImportBsdl, "Import BSDL", !busy}};
        case 3:
            return {{QuickAction::ApplyLpf, "Apply LPF", !busy}};
        default:
            return {{QuickAction::StartScan, "Start Scan", adapter_connected && !busy}};
    }
}

// The adapter is tested first, so without one the device does not matter. Step 3 is never
// returned.
int setup_step(bool adapter_connected, bool device_has_sample_instruction) {
    if (!adapter_connected) return 1;
    if (!device_has_sample_instruction) return 2;
    return 4;
}

}  // namespace qv::app::view
