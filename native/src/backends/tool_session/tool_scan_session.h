#pragma once
// Capture through a persistent vendor-tool process: quartus_stp for USB-Blaster cables, Vivado in
// batch mode for AMD/Xilinx and Digilent cables. A generated Tcl script loads SAMPLE once and
// prints one line per capture; the worker thread turns those lines into ScanBatch messages. The
// tool runs in its own process group, killed as a whole when the session ends.
//
//   auto session = start_quartus_stream_session(setup, chain_report.cable);
//   ... each frame: session->scans.try_recv(), session->errors.try_recv() ...
//   ExternalScanStop stopped = stop_external_scan_session(*session);  // never waits on a send

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/result.h"
#include "backends/tool_session/tool_location.h"
#include "platform/channel.h"
#include "backends/scan_batch.h"
#include "backends/scan_tally.h"

namespace qv::backends::tool_session {

enum class StreamTool { Quartus, Vivado };

inline constexpr const char* kQuartusTimestampSource = "usb-blaster-quartus-microseconds";
inline constexpr const char* kVivadoTimestampSource = "amd-xilinx-vivado-microseconds";

// Reports queued for the UI; further reports are dropped rather than waited for.
inline constexpr std::size_t kToolErrorChannelDepth = 4;

// What the worker runs. The script is written to a private temporary file whose path is added
// as the last argument.
struct ToolSessionSpec {
    std::filesystem::path program;
    std::vector<std::string> arguments;  // before the script path
    std::string script_name;             // "quartus_stream", "vivado_stream"
    std::string script_text;
    std::string tool_name;  // "Quartus" or "Vivado", used in messages
};

// The worker thread of one session. Dropping a worker that was not joined asks it to stop (no
// report comes of that) and waits for it, which the worker bounds to about 100 ms.
class ExternalScanWorker {
public:
    ExternalScanWorker() = default;
    ExternalScanWorker(std::thread thread, std::future<void> finished, std::shared_ptr<std::atomic<bool>> running,
                       std::shared_ptr<std::atomic<bool>> stop_requested,
                       std::shared_ptr<std::atomic<bool>> ended_by_itself);
    ExternalScanWorker(ExternalScanWorker&&) noexcept = default;
    ExternalScanWorker& operator=(ExternalScanWorker&& other) noexcept;
    ~ExternalScanWorker();

    bool joinable() const { return thread_.joinable(); }
    // Sets `stop_requested`, clears `running` and waits. The result is `stats` marked stopped, or
    // the first report waiting on `errors` (when given), or why the worker could not be joined.
    Result<ScanStats, std::string> join(const ScanStats& stats, platform::Receiver<std::string>* errors);

private:
    void stop_and_wait();

    std::thread thread_;
    std::future<void> finished_;  // holds an exception when the worker died
    std::shared_ptr<std::atomic<bool>> running_;
    std::shared_ptr<std::atomic<bool>> stop_requested_;
    // Set by the worker when its session ended before any stop request (tool gone, start failed).
    std::shared_ptr<std::atomic<bool>> ended_by_itself_;
};

struct ExternalScanSession {
    StreamTool tool = StreamTool::Quartus;
    ScanBatchReceiver scans;
    platform::Receiver<std::string> errors;  // one-line reports, up to four queued
    ScanStats stats;               // the UI thread's copy; replaced by each batch taken
    std::shared_ptr<std::atomic<bool>> running;
    std::shared_ptr<std::atomic<bool>> stop_requested;
    std::uint64_t scans_per_batch = 1;
    std::filesystem::path script_path;  // deleted by the worker when it ends
    std::shared_ptr<ScanTally> tally;    // the worker's own counts
    ExternalScanWorker worker;
};

// Writes the script, creates the channels and flags and starts the worker; or the refusal text.
Result<ExternalScanSession, std::string> spawn_external_scan_worker(const ScanSetup& setup, ToolSessionSpec spec,
                                                                    StreamTool tool);

Result<ExternalScanSession, std::string> start_quartus_stream_session(
    const ScanSetup& setup, const std::optional<std::string>& cable_name,
    const ToolSearchEnv& env = ToolSearchEnv::from_process());

Result<ExternalScanSession, std::string> start_vivado_stream_session(
    const ScanSetup& setup, const std::optional<std::string>& cable_serial,
    const ToolSearchEnv& env = ToolSearchEnv::from_process());

// Asks the worker to stop (no report comes of it), waits for it and returns the session's
// statistics, or the first report the worker queued, or why the worker could not be joined.
Result<ScanStats, std::string> join_external_scan_worker(ExternalScanSession& session);

struct ExternalScanStop {
    Result<ScanStats, std::string> result = ScanStats{};
    std::vector<ScanRecord> scans;  // still queued at the stop, in order
};

// Joins, drains the scan channel and returns both; the session can then be dropped.
ExternalScanStop stop_external_scan_session(ExternalScanSession& session);

}  // namespace qv::backends::tool_session