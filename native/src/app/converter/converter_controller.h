#pragma once
// The Waveform Converter window's subsystem: the output format, the VCD name filter, the source
// read by the last read job (shared read-only with a running write job) and the one job that
// may run at a time, read or write, with its status line. Nothing here touches hardware or the
// current capture.

#include "app/controller.h"
#include "app/packages/packages_controller.h"
#include "convert/conversion_jobs.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qv::app {

// What the window asks of the application in one frame.
struct ConverterRequests {
    bool choose_source = false;  // "Choose source file…"
    bool convert = false;        // "Convert to new file…"
    bool legacy_csv = false;     // "Export .CSV" of the current view
    bool legacy_vcd = false;     // "Export .VCD" of the current view
};

// The current view's exports asked for this frame; the recording files carry them out.
struct LegacyExports {
    bool csv = false;
    bool vcd = false;
};

class ConverterController final : public Controller {
public:
    explicit ConverterController(const PackagesController& packages);
    ~ConverterController() override;

    bool window_open = false;
    std::optional<convert::ConversionFormat> format;  // none until the window is first drawn
    std::string vcd_name_filter;

    bool job_running() const { return job_.has_value(); }
    // The status line in the window's language; empty before the first job.
    std::string status(bool chinese = false) const;
    const std::optional<std::filesystem::path>& source_path() const { return source_path_; }
    // What the last read found: the header and counts, not the samples (a conversion reads the file again).
    const std::shared_ptr<const convert::ConversionSummary>& source() const { return source_; }

    // True while the window is to be drawn this frame; applies the job's message and picks the
    // default output format first.
    bool begin_frame();
    // The dialogs in front of the jobs, then the jobs; the current view's exports wait for
    // take_legacy_exports.
    void run_requests(const ConverterRequests& requests);
    LegacyExports take_legacy_exports();

    // Applies the running job's message, if one arrived (the window calls it before drawing).
    void poll_job();
    // "Choose source file…" answered with a file: forgets the source and starts reading it.
    void start_read(const std::filesystem::path& path);
    // "Convert to new file…" answered with a path: writes the current source in the chosen format.
    void start_write(const std::filesystem::path& path);
    // The package was removed: closes the window and abandons any job and its message.
    void reset();

    bool wants_fast_frames() const override { return job_running(); }
    void on_exit() override;

private:
    platform::Sender<convert::ConversionMessage> new_channel(std::string_view status);
    template <typename Job>
    void start_worker(void (*body)(Job), Job job);

    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
        std::shared_ptr<std::atomic<bool>> stop;  // set at exit: a long job ends at its next read
    };

    const PackagesController& packages_;
    LegacyExports legacy_exports_;
    std::optional<platform::Receiver<convert::ConversionMessage>> job_;
    // The status line: an English text (a translation key) and what fills its {path} or {error}.
    std::string_view status_;
    std::string status_detail_;
    std::optional<std::filesystem::path> source_path_;
    std::shared_ptr<const convert::ConversionSummary> source_;
    std::optional<platform::FileStamp> source_stamp_;  // the source as it was when it was read
    std::string source_filter_;  // the name filter the source was read with
    // Jobs are never waited on while the window runs: finished ones are joined when the next
    // starts, and the rest are stopped and joined at exit.
    std::vector<Worker> workers_;
};

}  // namespace qv::app
