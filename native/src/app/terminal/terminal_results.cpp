// The frame's serial terminal phase: what the reader thread received and reported, then the
// events of a running macro or workflow.
#include "app/terminal/terminal_controller.h"

#include "base/saturating.h"
#include "i18n/translate.h"

#include <utility>

namespace qv::app {
namespace {

// Merges several lambdas into one callable, so std::visit picks the handler by the event's type;
// an event type that no lambda accepts fails to compile.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Clang 14 does not deduce aggregate template arguments by itself.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Gives both counts because a write can fail part way: 4 of 10 means that four bytes did reach the
// port.
std::string write_failure_text(const terminal::WriteReport& report) {
    return "Serial write failed: " + std::to_string(report.written) + " of " + std::to_string(report.total) +
           " byte(s) reached the port";
}

}  // namespace

// The port goes first, so received bytes and send reports already waiting reach the log before the
// events of the run.
void TerminalController::poll(FrameContext&) {
    poll_port();
    poll_run();
    poll_macro_file();
}

// True while a connection, a run or a macro file read may deliver results from another thread,
// which the frame has to poll for.
bool TerminalController::wants_fast_frames() const {
    return state_.connected || state_.run.run != nullptr || state_.macro_file.has_value();
}

// Hands the text over once: the exchange leaves the member empty, so a second call returns nothing
// until new bytes arrive.
std::optional<std::string> TerminalController::take_status_text() { return std::exchange(status_text_, std::nullopt); }

// Also called by poll_run after a run ends, so it must cope with a second call in one frame; with
// nothing waiting it returns before touching any state.
void TerminalController::poll_port() {
    if (!state_.connection) return;
    std::vector<terminal::ReaderEvent> events;
    while (auto event = state_.connection->events().try_recv()) events.push_back(std::move(*event));
    if (events.empty()) return;
    // One time is read for the whole batch, so all lines added by this call carry the same
    // timestamp.
    const std::uint64_t now = wall_clock_ms();
    std::uint64_t total = 0;
    for (auto& event : events) {
        std::visit(Overloaded{
                       [&](terminal::reader_event::Received& r) {
                           terminal::terminal_feed_bytes(state_.screen, r.bytes, now);
                           log_traffic(terminal::TrafficDirection::Received, r.bytes);
                           total += r.bytes.size();
                       },
                       [&](terminal::reader_event::Written& w) {
                           log_traffic(terminal::TrafficDirection::Sent, w.traffic_text);
                       },
                       [&](terminal::reader_event::WriteFailed& w) {
                           // Only command line sends are corrected here. With 10 bytes requested
                           // and 4 written, 6 are taken back from tx_bytes, and the subtraction
                           // stops at zero instead of wrapping.
                           if (w.origin == terminal::TxOrigin::CommandLine) {
                               state_.tx_bytes = base::sat_sub(state_.tx_bytes, w.report.total - w.report.written);
                           }
                           log(LogLevel::Error, write_failure_text(w.report));
                       },
                       [&](terminal::reader_event::PortLost&) {
                           // Only the flag changes: the connection stays in place, which lets a
                           // later PortBack clear it again.
                           state_.port_lost = true;
                           terminal::terminal_push_line(state_.screen, tr("The serial port stopped answering"), now);
                           log(LogLevel::Warning, "The serial port stopped answering; the Terminal stays connected until you disconnect.");
                       },
                       [&](terminal::reader_event::PortBack&) {
                           state_.port_lost = false;
                           terminal::terminal_push_line(state_.screen, tr("The serial port answers again"), now);
                           log(LogLevel::Info, "The serial port answers again.");
                       },
                   },
                   event);
    }
    state_.rx_bytes = base::sat_add(state_.rx_bytes, total);
    if (total != 0) {
        status_text_ = i18n::translate_fill(services_.chinese(), "Terminal received {terminal_received} byte(s)",
                                                  {{"terminal_received", std::to_string(total)}});
    }
}

// Applies one event to the run's state and returns true when that event ends the run. Finished
// leaves the status alone; poll_run turns it into Completed.
bool TerminalController::apply_run_event(terminal::TerminalRunEvent& event) {
    bool ended = false;
    std::visit(Overloaded{
                   [&](terminal::run_event::Log& e) { log(LogLevel::Data, std::move(e.text)); },
                   // The reader logs the bytes as they go out, in order with the answers.
                   [&](terminal::run_event::Sent&) {},
                   [&](terminal::run_event::Progress& e) {
                       state_.run.step_index = e.step;
                       state_.run.step_count = e.count;
                   },
                   [&](terminal::run_event::Failed& e) {
                       state_.run.status = MacroStatus::Failed;
                       state_.run.step_index = e.step;
                       state_.run.error_code = e.code;
                       // The message is copied here because the log call below moves it away;
                       // swapping the two would store a moved-from text.
                       state_.run.error = e.message;
                       log(LogLevel::Error, std::move(e.message));
                       ended = true;
                   },
                   [&](terminal::run_event::Finished&) { ended = true; },
               },
               event);
    return ended;
}

void TerminalController::poll_run() {
    auto& run = state_.run;
    if (!run.run) return;
    std::vector<terminal::TerminalRunEvent> events;
    auto take_waiting = [&] {
        while (auto event = run.run->events().try_recv()) events.push_back(std::move(*event));
    };
    take_waiting();
    // The worker clears its flag after its last Failed, Log or Sent: once it is seen cleared,
    // taking the events again catches everything sent before.
    bool ended = !run.run->running();
    if (ended) take_waiting();
    // The call stands left of the ||, so each event is applied even after one has ended the run;
    // the other way round, short-circuiting would skip the rest.
    for (auto& event : events) ended = apply_run_event(event) || ended;
    if (!ended) return;
    // Emptying run.run marks the run as no longer active, while the local owner keeps the object
    // alive until its thread has been joined.
    std::unique_ptr<terminal::TerminalRun> finished = std::move(run.run);
    finished->stop_and_join();
    // The reader said each send before the runner went on: take those too, so the run never
    // reads as ended while its last send is missing from the terminal log.
    poll_port();
    // A Failed status set by apply_run_event keeps its step and error. Otherwise the step index is
    // raised to the count, so the progress reads as full.
    if (run.status != MacroStatus::Failed) {
        run.status = MacroStatus::Completed;
        run.step_index = run.step_count;
        run.error_code.reset();
        run.error.reset();
        log(LogLevel::Success, "Tera Term macro completed.");
    }
}

}  // namespace qv::app
