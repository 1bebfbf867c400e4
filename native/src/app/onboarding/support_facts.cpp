// The First-use & Support window's snapshot: allow-listed facts of this moment, never the error
// text, serial numbers or paths.
#include "app/onboarding/onboarding_controller.h"

#include "capture/waveform.h"
#include "updater/update_version.h"

namespace qv::app {

view::SupportSnapshot OnboardingController::support_snapshot() const {
    const backends::EnvironmentCheckReport& environment = roads_.environment_report();
    view::SupportSnapshot s;
    s.version = std::string(updater::kCurrentVersion);
    s.platform = "linux";
    s.adapter = roads_.shown_adapter();
    s.connected = roads_.adapter_connected();
    s.ftdi_enumeration_ok = environment.ftdi_enumeration_ok.value_or(false);
    s.jtagconfig_found = environment.jtagconfig_found.value_or(false);
    s.quartus_stp_found = environment.quartus_stp_found.value_or(false);
    const std::optional<std::string> chain_result = roads_.chain_result();
    s.error = view::support_error_category(chain_result ? std::optional<std::string_view>(*chain_result) : std::nullopt);
    s.provenance = view::support_provenance(roads_.main_waveform().source());
    s.displayed_samples = roads_.main_waveform().history().samples_appended();
    s.dropped_samples = roads_.dropped_samples();
    return s;
}

void OnboardingController::refresh_support_preview() {
    state_.support_panel.preview_text =
        view::support_summary_json(support_snapshot()).value_or(std::string(view::SUMMARY_UNAVAILABLE));
}

}  // namespace qv::app
