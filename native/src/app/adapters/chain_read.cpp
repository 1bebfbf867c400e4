// Chain identification: the physical IDCODE read on the connected link, as a job holding the
// cable until its result is taken.
#include "app/adapters/adapters_controller.h"

namespace qv::app {

std::optional<backends::ChainReadError> AdaptersController::check_physical_idcode(bool waveform_file_running) {
    // Taking the lease first settles who may use the cable. A busy cable or a running file job
    // ends the call silently, leaving the previous report and fault text in place.
    auto lease = state_.cable_lease.take(backends::CableHolder::ChainRead);
    if (!lease || waveform_file_running) return std::nullopt;
    using Kind = backends::ChainReadErrorKind;
    // Each refusal also clears the Start Scan request; otherwise a later identification would be
    // taken for one that should lead to a scan.
    const auto refuse = [&](const backends::ChainReadError& error) {
        services_.log(LogLevel::Error, error.message());
        state_.scan_after_idcode_check = false;
        return error;
    };
    if (!state_.connected_adapter) return refuse(Kind::NotConnected);
    state_.chain_report.reset();
    state_.chain_result.reset();
    if (!state_.link) return refuse(Kind::LinkUnavailable);
    // The link must learn the expected devices before the next step moves it into the job.
    if (known_taps_) state_.link->know_taps(known_taps_());
    // From here until take_chain_read the job owns both link and lease, so link() returns null.
    auto job = backends::ChainJob::start(std::move(state_.link), std::move(lease).value());
    if (!job) {
        // A failed start hands the link back in the error; without this the adapter would stay
        // connected with no link.
        state_.take_back(std::move(job.error().payload));
        return refuse(backends::ChainReadError(Kind::JobNotStarted, job.error().reason));
    }
    state_.idcode_check_job.emplace(std::move(job).value());
    services_.set_status_text(services_.tr("Checking physical JTAG IDCODE..."));
    services_.log(LogLevel::Info, services_.status_text());
    return std::nullopt;
}

std::optional<AdaptersController::ChainReadEnd> AdaptersController::take_chain_read() {
    if (!state_.idcode_check_job) return std::nullopt;
    auto received = state_.idcode_check_job->try_take();
    if (received.empty()) return std::nullopt;
    // The message is already held locally, so the job can go, ending its hold on the cable before
    // the caller acts on the result.
    state_.idcode_check_job.reset();

    // JobStopped stands when the job ended without a message; no link comes back in that case.
    ChainReadEnd end{err(backends::ChainReadError(backends::ChainReadErrorKind::JobStopped))};
    if (received.has_value()) {
        backends::ChainReadMessage& message = *received;
        state_.take_back(std::move(message.link));
        if (message.read.note) services_.log(LogLevel::Warning, *message.read.note);
        end.result = std::move(message.read.result);
    }
    // Read before it is cleared, so the request counts for this result and not for the next.
    end.scan_requested = state_.scan_after_idcode_check;
    state_.scan_after_idcode_check = false;
    return end;
}

}  // namespace qv::app
