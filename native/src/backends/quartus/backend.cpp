/*
 * Reads the JTAG chain with jtagconfig and starts captures with quartus_stp. A chain read finds
 * the program, runs it, splits its listing into one report per cable and picks the selected
 * adapter's report. The cable name in that report is what a later capture hands to the script, so
 * both work on the same cable.
 */
#include "backends/quartus/backend.h"

#include "base/ascii_trim.h"
#include "backends/quartus/jtagconfig_listing.h"
#include "backends/scan_session.h"
#include "backends/quartus/stream_script.h"
#include "backends/tool_session/tool_scan_session.h"

namespace qv::backends::quartus {
namespace {

ChainReadError read_failed(std::string text) { return ChainReadError{ChainReadErrorKind::ReadFailed, std::move(text)}; }

}  // namespace

ChainReadResult QuartusBackend::read_chain(const platform::WorkerFlags& flags) {
    // The empty braces select the default limits, and the worker's stop flag can end either
    // jtagconfig run.
    return ChainReadResult{
        quartus_chain_read(adapter_, tool_session::ToolSearchEnv::from_process(), {}, flags.stop_requested.get()),
        std::nullopt};
}

CaptureStart QuartusBackend::start_capture(LinkPtr self, const ScanSetup& setup, const ChainScanReport* chain) {
    // Without a chain report there is no cable name, and the script then accepts a cable only if
    // it is the single one listed.
    return start_quartus_stream_session(setup, chain ? chain->cable : std::nullopt,
                                        tool_session::ToolSearchEnv::from_process(), std::move(self));
}

Result<ChainScanReport, ChainReadError> quartus_chain_read(const AdapterDescriptor& adapter,
                                                           const tool_session::ToolSearchEnv& env,
                                                           const JtagconfigLimits& limits, const std::atomic<bool>* cancel) {
    auto program = tool_session::find_quartus_bin("jtagconfig", env);
    if (!program) return err(ChainReadError{ChainReadErrorKind::ToolNotFound, program.error()});
    auto listing = run_jtagconfig(*program, {}, limits, cancel);
    if (!listing) return err(read_failed(listing.error()));
    auto matched = match_quartus_cable(build_quartus_chain(*listing), adapter);
    if (!matched) return err(read_failed(matched.error()));
    // A matched cable without devices is not yet a failure; it leads to the second listing. Each
    // run gets the full deadline, so with the default 15 seconds a read can take about 30.
    if (!matched->devices.empty()) return std::move(matched).value();

    auto again = run_jtagconfig(*program, {"-n"}, limits, cancel);
    if (!again) return err(read_failed(again.error()));
    // The second listing is matched from scratch, since the cables may have changed between the
    // runs.
    auto rematched = match_quartus_cable(build_quartus_chain(*again), adapter);
    if (!rematched) return err(read_failed(rematched.error()));
    if (!rematched->devices.empty()) return std::move(rematched).value();
    return err(read_failed(rematched->cable.value_or("USB-Blaster") +
                           " is reachable, but jtagconfig returned no valid JTAG IDCODE: " +
                           std::string(base::trim_ascii_whitespace(rematched->raw_output))));
}

CaptureStart start_quartus_stream_session(const ScanSetup& setup, const std::optional<std::string>& cable_name,
                                          const tool_session::ToolSearchEnv& env, LinkPtr link) {
    // The program lookup and the cable fragment can each have failed; their results are passed on
    // unopened. The script is passed as a function.
    return tool_session::start_stream_capture(
        setup,
        tool_session::StreamLaunch{tool_session::find_quartus_bin("quartus_stp", env), {"-t"},
                                   quartus_cable_selection_tcl(cable_name), quartus_stream_script,
                                   "quartus_stream", "Quartus", kQuartusTimestampSource,
                                   "Scanning {count} observable pins through persistent Quartus JTAG"},
        std::move(link));
}

}  // namespace qv::backends::quartus
