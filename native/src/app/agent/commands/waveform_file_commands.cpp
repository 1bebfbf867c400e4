/*
 * Answers the agent commands that import a project, queue a waveform report, save a recording and
 * export a waveform. Each handler returns the first refusal that applies, then hands the work to
 * one of the roads in CommandTargets and turns that result into a reply. Import and export answer
 * 200 with the finished result; report and save answer only that the work was accepted, so the
 * agent has to poll or wait for its end.
 */
#include "app/agent/commands/command_handlers.h"

#include "app/agent/commands/agent_file_helpers.h"
#include "app/agent/commands/waveform_file_refusals.h"
#include "app/agent/commands/command_roads.h"
#include "app/waveform/screenshot_report_state.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "platform/atomic_file.h"

#include <system_error>

namespace qv::app::agent_commands {
namespace {

std::string target_name(agent::WaveformTarget target) { return std::string(waveform_target_text(target)); }

}  // namespace

AgentReply run(const CommandTargets& to, const command::ImportTopjtagProject& import, const CommandCall&) {
    if (auto refusal = import_refusal(waveform_file_state(to))) return std::move(*refusal);
    auto summary = to.roads.import_topjtag_project(import.path);
    if (!summary) return conflict_reply("topjtag_import_failed", "TopJTAG import failed: " + base::to_utf8_lossy(summary.error()));
    return {200, std::move(summary.value())};
}

AgentReply run(const CommandTargets& to, const command::CaptureWaveformReport& report, const CommandCall&) {
    const std::filesystem::path& png = report.output_path;
    // The extension is replaced on a copy, so png keeps its own name: out/scan.png gives
    // out/scan.json.
    const std::filesystem::path sidecar = std::filesystem::path(png).replace_extension("json");
    if (auto refusal = check_new_output_path(png)) return std::move(*refusal);
    // Both paths are checked before anything is requested, so a refused sidecar path leaves no
    // screenshot queued.
    if (auto refusal = check_new_output_path(sidecar)) return std::move(*refusal);
    auto requested = to.roads.request_waveform_screenshot_report(png, report.target == agent::WaveformTarget::CpuPackage);
    if (!requested) return conflict_reply("waveform_report_not_started", requested.error());
    return accepted_reply("capture_waveform_report", "Screenshot requested for " + target_name(report.target) +
                                                         "; poll quellmar_status for completion. PNG: " + base::path_text(png) +
                                                         "; metadata: " + base::path_text(requested.value()));
}

AgentReply run(const CommandTargets& to, const command::SaveWaveform& save, const CommandCall&) {
    // The application state is tested before the path, so a busy or empty waveform is reported
    // even when the path would be refused too.
    if (auto refusal = save_refusal(waveform_file_state(to))) return std::move(*refusal);
    if (auto refusal = check_new_output_path(save.path)) return std::move(*refusal);
    // Keep: a file or link that appears at the path after the check is never replaced or followed.
    if (auto refusal = to.roads.start_recording_save(save.path, platform::ExistingTarget::Keep))
        return conflict_reply("waveform_save_not_started", base::to_utf8_lossy(*refusal));
    return accepted_reply("save_waveform", "Saving the main waveform to " + base::path_text(save.path) +
                                               ". Call quellmar_wait with waveform_save_done, then read last_waveform_save in "
                                               "quellmar_status.");
}

AgentReply run(const CommandTargets& to, const command::ExportWaveform& export_request, const CommandCall&) {
    if (auto refusal = export_refusal(waveform_file_state(to))) return std::move(*refusal);
    if (auto refusal = check_new_output_path(export_request.path)) return std::move(*refusal);
    const bool vcd = export_request.format == formats::WaveformFormatId::Vcd;
    // The export has ended when this returns, which is why the file can be measured below and the
    // sample count reported at once. Keep has the same purpose here as in the save.
    auto written = to.roads.export_waveform_file(vcd, export_request.path, platform::ExistingTarget::Keep);
    if (!written) return conflict_reply("waveform_export_failed", base::to_utf8_lossy(written.error()));
    std::error_code error;
    // The error_code overload does not throw. On failure it returns the largest uintmax_t, so the
    // reply gives size_bytes 0 instead; the export itself succeeded and still answers 200.
    const std::uintmax_t size = std::filesystem::file_size(export_request.path, error);
    return {200,
            {{"ok", true},
             {"format", std::string(formats::waveform_format(export_request.format).key)},
             {"path", base::path_text(export_request.path)},
             {"sample_count", written.value()},
             {"size_bytes", error ? std::uintmax_t{0} : size}}};
}

}  // namespace qv::app::agent_commands
