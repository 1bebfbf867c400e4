// The frame's serial terminal phase: what the reader thread received and reported, then the
// events of a running macro or workflow.
#include "app/main_app.h"

#include "base/saturating.h"
#include "i18n/translate.h"

namespace qv::app {
namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Clang 14 does not deduce aggregate template arguments by itself.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

std::string write_failure_text(const terminal::WriteReport& report) {
    return "Serial write failed: " + std::to_string(report.written) + " of " + std::to_string(report.total) +
           " byte(s) reached the port";
}

}  // namespace

void MainApp::poll_serial_terminal() {
    if (!terminal.connection) return;
    std::vector<terminal::ReaderEvent> events;
    while (auto event = terminal.connection->events().try_recv()) events.push_back(std::move(*event));
    if (events.empty()) return;
    const std::uint64_t now = wall_clock_ms();
    std::uint64_t total = 0;
    for (auto& event : events) {
        std::visit(Overloaded{
                       [&](terminal::reader_event::Received& r) {
                           terminal::terminal_feed_bytes(terminal.screen, r.bytes, now);
                           log_terminal_traffic(terminal::TrafficDirection::Received, r.bytes);
                           total += r.bytes.size();
                       },
                       [&](terminal::reader_event::WriteFailed& w) {
                           if (w.origin == terminal::TxOrigin::CommandLine) {
                               terminal.tx_bytes = base::sat_sub(terminal.tx_bytes, w.report.total - w.report.written);
                           }
                           log(LogLevel::Error, write_failure_text(w.report));
                       },
                       [&](terminal::reader_event::PortLost&) {
                           terminal.port_lost = true;
                           terminal::terminal_push_line(terminal.screen, tr("The serial port stopped answering"), now);
                           log(LogLevel::Warning, "The serial port stopped answering; the Terminal stays connected until you disconnect.");
                       },
                       [&](terminal::reader_event::PortBack&) {
                           terminal.port_lost = false;
                           terminal::terminal_push_line(terminal.screen, tr("The serial port answers again"), now);
                           log(LogLevel::Info, "The serial port answers again.");
                       },
                   },
                   event);
    }
    terminal.rx_bytes = base::sat_add(terminal.rx_bytes, total);
    if (total != 0) {
        window.status_text = i18n::translate_fill(chinese(), "Terminal received {terminal_received} byte(s)",
                                                  {{"terminal_received", std::to_string(total)}});
    }
}

bool MainApp::apply_terminal_run_event(terminal::TerminalRunEvent& event) {
    bool ended = false;
    std::visit(Overloaded{
                   [&](terminal::run_event::Log& e) { log(LogLevel::Data, std::move(e.text)); },
                   [&](terminal::run_event::Sent& e) { log_terminal_traffic(terminal::TrafficDirection::Sent, e.text); },
                   [&](terminal::run_event::Progress& e) {
                       terminal.run.step_index = e.step;
                       terminal.run.step_count = e.count;
                   },
                   [&](terminal::run_event::Failed& e) {
                       terminal.run.status = MacroStatus::Failed;
                       terminal.run.step_index = e.step;
                       terminal.run.error_code = e.code;
                       terminal.run.error = e.message;
                       log(LogLevel::Error, std::move(e.message));
                       ended = true;
                   },
                   [&](terminal::run_event::Finished&) { ended = true; },
               },
               event);
    return ended;
}

void MainApp::poll_terminal_run() {
    auto& run = terminal.run;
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
    for (auto& event : events) ended = apply_terminal_run_event(event) || ended;
    if (!ended) return;
    std::unique_ptr<terminal::TerminalRun> finished = std::move(run.run);
    finished->stop_and_join();
    if (run.status != MacroStatus::Failed) {
        run.status = MacroStatus::Completed;
        run.step_index = run.step_count;
        run.error_code.reset();
        run.error.reset();
        log(LogLevel::Success, "Tera Term macro completed.");
    }
}

}  // namespace qv::app
