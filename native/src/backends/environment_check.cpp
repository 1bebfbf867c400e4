/*
 * Gathers text lines and three yes/no flags about the FTDI library and the Quartus tools, away
 * from the caller's thread. EnvironmentCheckState::start opens a one-slot channel and gives its
 * sending end to a detached thread, which builds one report and sends it. The owner then calls
 * poll until it returns true. The thread never touches the state object; poll alone moves the
 * result into it.
 */
#include "backends/environment_check.h"

#include <thread>

#include "backends/ftdi_mpsse/d2xx_api.h"
#include "backends/ftdi_mpsse/ftdi_driver.h"

namespace qv::backends {

std::string platform_line() {
#if defined(__x86_64__)
    const char* arch = "x86_64";
#elif defined(__aarch64__)
    const char* arch = "aarch64";
#else
    const char* arch = "unknown";
#endif
    // Only the architecture is chosen at compile time; the system name is fixed text.
    return std::string("Platform: linux / ") + arch;
}

EnvironmentCheckReport run_environment_check(const tool_session::ToolSearchEnv& env) {
    EnvironmentCheckReport report;
    report.lines.push_back(platform_line());
    // The device list is read only after the driver check has passed, the same order
    // open_ftdi_channel keeps.
    if (auto driver = ftdi_mpsse::check_ftdi_driver(); !driver) {
        report.lines.push_back("FTDI D2XX: " + ftdi_mpsse::ftdi_driver_error_text(driver.error()));
        report.ftdi_enumeration_ok = false;
    } else if (auto list = ftdi_mpsse::read_d2xx_device_list(ftdi_mpsse::d2xx()); list) {
        report.lines.push_back("FTDI D2XX enumeration succeeded: " + std::to_string(list->size()) +
                               " channel(s). This does not verify driver access for an absent cable.");
        report.ftdi_enumeration_ok = true;
    } else {
        report.lines.push_back("FTDI D2XX enumeration failed: " + ftdi_mpsse::d2xx_status_text(list.error()) +
                               ". Check the official driver and cable.");
        report.ftdi_enumeration_ok = false;
    }
    // Each tool adds one line and sets one flag. The comparison below sends every name other than
    // "jtagconfig" to quartus_stp_found, so another tool in this list would need its own flag.
    for (const char* tool : {"jtagconfig", "quartus_stp"}) {
        auto found = tool_session::find_quartus_bin(tool, env);
        if (found) {
            report.lines.push_back(std::string(tool) + ": found " + found->string() + " (not executed)");
        } else {
            report.lines.push_back(std::string(tool) + ": unavailable \u2014 " + found.error());
        }
        (std::string_view(tool) == "jtagconfig" ? report.jtagconfig_found : report.quartus_stp_found) = found.ok();
    }
    report.lines.push_back(
        "USB-Blaster: USB driver binding is not verified by this check. Install the official Altera cable driver and "
        "Quartus Programmer; then connect and read IDCODE.");
    report.lines.push_back(
        "Lattice-branded cables may require the Lattice driver for their exact model. Do not replace a working driver "
        "or change Channel B based only on this check.");
    return report;
}

void environment_check_job(platform::Sender<EnvironmentCheckReport> sender) {
    sender.try_send(run_environment_check(tool_session::ToolSearchEnv::from_process()));
}

void EnvironmentCheckState::start() {
    if (pending) return;
    auto [sender, receiver] = platform::make_bounded_channel<EnvironmentCheckReport>(1);
    pending.emplace(std::move(receiver));
    // The earlier lines stay on show until the new report replaces them; only the flags are
    // unknown again.
    report.ftdi_enumeration_ok.reset();
    report.jtagconfig_found.reset();
    report.quartus_stp_found.reset();
    // Nothing joins the thread. It owns its sender and holds no pointer to this object, so the
    // object may be destroyed first.
    std::thread(environment_check_job, std::move(sender)).detach();
}

bool EnvironmentCheckState::poll() {
    if (!pending) return false;
    auto received = pending->try_recv();
    // An empty channel means the worker is still busy, so pending stays and the next poll tries
    // again.
    if (received.empty()) return false;
    if (received.has_value()) {
        report = std::move(*received.value);
    } else {
        // The flags stay unset here, because a run without a report has found out nothing.
        report = EnvironmentCheckReport{{std::string(ENVIRONMENT_CHECK_NO_RESULT)}, {}, {}, {}};
    }
    // Ends the run: running() turns false and start() can begin another.
    pending.reset();
    return true;
}

}  // namespace qv::backends
