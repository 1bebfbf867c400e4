/*
 * Decides whether a project import, a waveform save or a waveform export may begin.
 * waveform_file_state gathers the installed packages, the running operations and the retained
 * sample count into one value. The refusal functions read only that value and return a conflict
 * reply for the first condition that fails, or nullopt when the command may go on.
 */
#include "app/agent/commands/waveform_file_refusals.h"

#include "app/capture/capture_controller.h"
#include "app/packages/packages_controller.h"
#include "waveform/capture_status.h"

namespace qv::app::agent_commands {
namespace {

using agent::http::conflict_reply;

constexpr const char* kFileBusy = "Wait for the current JTAG or waveform file operation to finish (quellmar_wait), then retry.";

}  // namespace

WaveformFileState waveform_file_state(const CommandTargets& to) {
    return {
        .topjtag_import_installed = to.packages.installed(FeaturePackageId::TopjtagImport),
        .waveform_converter_installed = to.packages.installed(FeaturePackageId::WaveformConverter),
        .busy = busy_operations(to),
        .retained_samples = waveform::retained_sample_count(to.capture.waveform().history()),
    };
}

std::optional<agent::http::AgentReply> import_refusal(const WaveformFileState& state) {
    if (!state.topjtag_import_installed)
        return conflict_reply("topjtag_import_not_installed", "Install the TopJTAG Project Import package (Packages) first.");
    // Import gives way to any busy operation, while save and export test only for those that block
    // a waveform write.
    if (state.busy.any()) return conflict_reply("jtag_busy", kFileBusy);
    return std::nullopt;
}

std::optional<agent::http::AgentReply> save_refusal(const WaveformFileState& state) {
    if (state.busy.blocks_waveform_write()) return conflict_reply("jtag_busy", kFileBusy);
    // Tested after the busy check, so with no samples during a blocking operation the agent hears
    // jtag_busy first.
    if (state.retained_samples == 0)
        return conflict_reply("waveform_samples_unavailable", "Capture or load a waveform before saving it.");
    return std::nullopt;
}

std::optional<agent::http::AgentReply> export_refusal(const WaveformFileState& state) {
    if (!state.waveform_converter_installed)
        return conflict_reply("waveform_converter_not_installed", "Install the Waveform Converter package (Extensions) first.");
    if (state.busy.blocks_waveform_write()) return conflict_reply("jtag_busy", kFileBusy);
    if (state.retained_samples == 0)
        return conflict_reply("waveform_samples_unavailable", "Capture or load a waveform before exporting it.");
    return std::nullopt;
}

}  // namespace qv::app::agent_commands
