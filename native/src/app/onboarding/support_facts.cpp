// The First-use & Support window's snapshot: allow-listed facts of this moment, never the error
// text, serial numbers or paths.
#include "app/onboarding/onboarding_operations.h"

#include "app/main_app.h"
#include "updater/update_version.h"

namespace qv::app {
namespace {

// The connected adapter, else the one selected in the list.
std::optional<view::SupportAdapter> described_adapter(const MainApp& app) {
    // Only kind, vid and pid are copied out below, so whatever else a descriptor holds stays out
    // of the support summary.
    const AdaptersState& adapters = app.adapters().state();
    const backends::AdapterDescriptor* shown = nullptr;
    // The selection is an index into a list, so it is checked against the size first: index 2 with
    // two adapters listed describes no adapter instead of reading past the end.
    if (adapters.connected_adapter) shown = &*adapters.connected_adapter;
    else if (adapters.selected_adapter && *adapters.selected_adapter < adapters.adapters.size())
        shown = &adapters.adapters[*adapters.selected_adapter];
    if (!shown) return std::nullopt;
    return view::SupportAdapter{shown->kind, shown->vid, shown->pid};
}

}  // namespace

view::SupportSnapshot support_snapshot(const MainApp& app) {
    const backends::EnvironmentCheckReport& environment = app.adapters().state().environment_check.report;
    view::SupportSnapshot s;
    s.version = std::string(updater::kCurrentVersion);
    s.platform = "linux";
    s.adapter = described_adapter(app);
    s.connected = app.adapters().state().connected_adapter.has_value();
    // These three results are optional. One that is not set is reported as false, so the summary
    // does not tell a missing answer from a negative one.
    s.ftdi_enumeration_ok = environment.ftdi_enumeration_ok.value_or(false);
    s.jtagconfig_found = environment.jtagconfig_found.value_or(false);
    s.quartus_stp_found = environment.quartus_stp_found.value_or(false);
    // The chain result's text is only handed to support_error_category, and the snapshot keeps
    // what that returns. Storing the text itself here would break the rule that error text stays
    // out.
    s.error = view::support_error_category(app.adapters().state().chain_result ? std::optional<std::string_view>(*app.adapters().state().chain_result)
                                                                     : std::nullopt);
    s.provenance = view::support_provenance(app.capture().waveform().source());
    s.displayed_samples = app.capture().waveform().history().samples_appended();
    s.dropped_samples = app.capture().state().capture_counters.dropped_samples;
    return s;
}

// Replaces the whole preview at each call, and nothing here updates it in between. When no JSON
// comes back, the fixed unavailable text takes its place, so an earlier summary is not left
// standing as if it were current.
void refresh_support_preview(MainApp& app) {
    app.onboarding.support_panel.preview_text =
        view::support_summary_json(support_snapshot(app)).value_or(std::string(view::SUMMARY_UNAVAILABLE));
}

}  // namespace qv::app
