/*
 * Runs waveform reads and writes on worker threads and turns the first message each sends back
 * into a status line. A start call opens a fresh channel, keeps its receiver in job_ and gives the
 * sender to the worker; poll_job later takes the message, drops the receiver and stores what
 * arrived. start_write does nothing until a read has succeeded, since it builds on the path, stamp
 * and summary that read left. Dropping job_ only stops the listening: the thread stays in workers_
 * until a later start or the exit joins it.
 */
#include "app/converter/converter_controller.h"

#include "i18n/translate.h"

#include <system_error>
#include <type_traits>
#include <utility>

namespace qv::app {

ConverterController::ConverterController(const PackagesController& packages) : packages_(packages) {}

ConverterController::~ConverterController() { on_exit(); }

std::string ConverterController::status(bool chinese) const {
    // One placeholder a status: a path that itself holds "{error}" stays as written.
    if (status_.find("{path}") != std::string_view::npos) return i18n::translate_fill(chinese, status_, {{"path", status_detail_}});
    return i18n::translate_fill(chinese, status_, {{"error", status_detail_}});
}

void ConverterController::poll_job() {
    if (!job_) return;
    auto received = job_->try_recv();
    if (received.empty()) return;
    // One message ends a job, so the receiver goes before the message is handled and job_running()
    // is false for each outcome.
    job_.reset();
    if (received.disconnected()) {
        status_ = "Conversion worker stopped unexpectedly; no success was confirmed.";
        status_detail_.clear();
        return;
    }
    std::visit(
        [this](auto& message) {
            using Message = std::decay_t<decltype(message)>;
            if constexpr (std::is_same_v<Message, convert::ConversionLoaded>) {
                status_ = "Ready. Review the format warnings before converting.";
                status_detail_.clear();
                source_path_ = std::move(message.path);
                source_ = std::make_shared<const convert::ConversionSummary>(std::move(message.summary));
                source_stamp_ = message.stamp;
            } else if constexpr (std::is_same_v<Message, convert::ConversionSaved>) {
                status_ = "Saved: {path}";
                status_detail_ = message.path.string();
            } else {
                // After a failed write the source stays, so another conversion can start without a
                // new read; after a failed read it is already empty, because start_read cleared
                // it.
                status_ = "Conversion failed: {error}";
                status_detail_ = std::move(message.text);
            }
        },
        *received.value);
}

// Replaces the receiver held, so an earlier job's message can no longer reach poll_job. status_
// keeps only a view of the text, which must therefore outlive it, as a literal does.
platform::Sender<convert::ConversionMessage> ConverterController::new_channel(std::string_view status) {
    auto [sender, receiver] = platform::make_channel<convert::ConversionMessage>();
    job_.emplace(std::move(receiver));
    status_ = status;
    status_detail_.clear();
    return std::move(sender);
}

template <typename Job>
void ConverterController::start_worker(void (*body)(Job), Job job) {
    // done is set after the job's body has returned, so these joins wait only for a thread that is
    // about to end.
    std::erase_if(workers_, [](Worker& worker) {
        if (!worker.done->load()) return false;
        worker.thread.join();
        return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    // Must come before the job moves into the thread, which then shares this flag with the entry
    // in workers_ that on_exit uses.
    job.stop = stop;
    try {
        std::thread thread([body, done, job = std::move(job)]() mutable {
            body(std::move(job));
            done->store(true);
        });
        workers_.push_back({std::move(thread), std::move(done), std::move(stop)});
    } catch (const std::system_error&) {
        // The job's sender went with it: the next poll reports the worker as stopped.
    }
}

void ConverterController::start_read(const std::filesystem::path& path) {
    source_.reset();
    source_path_.reset();
    source_stamp_.reset();
    // Remembers the filter of this read, so a later write uses the same one even if the window's
    // field has been edited since.
    source_filter_ = vcd_name_filter;
    convert::ConversionReadJob job{new_channel("Reading waveform…"), path, vcd_name_filter, nullptr};
    start_worker(convert::run_conversion_read_job, std::move(job));
}

void ConverterController::start_write(const std::filesystem::path& path) {
    if (!source_ || !source_path_) return;
    // The job takes its own reference to the summary, so a reset during the write does not free
    // it.
    convert::ConversionWriteJob job{new_channel("Converting…"), path, *source_path_, source_filter_, source_->vcd_unit_fs,
                                    format.value_or(convert::ConversionFormat::NativeRecording), nullptr, source_, source_stamp_};
    start_worker(convert::run_conversion_write_job, std::move(job));
}

void ConverterController::reset() {
    window_open = false;
    // No stop flag is raised here: a worker under way runs on, and only its message is lost.
    job_.reset();
    source_.reset();
    source_path_.reset();
    source_stamp_.reset();
    status_ = {};
    status_detail_.clear();
}

void ConverterController::on_exit() {
    job_.reset();
    // A conversion stopped here leaves no file, as a stopped save does; the user asked to exit.
    for (auto& worker : workers_) worker.stop->store(true);
    // Joining starts after all flags are raised, so the workers wind down side by side. With
    // workers_ emptied afterwards, the destructor's second call finds nothing to do.
    for (auto& worker : workers_)
        if (worker.thread.joinable()) worker.thread.join();
    workers_.clear();
}

}  // namespace qv::app
