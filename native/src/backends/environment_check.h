#pragma once
// The environment check: can the D2XX library be used and how many channels does it list, and
// can the Quartus tools be found. Nothing is opened or executed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/tool_session/tool_location.h"
#include "platform/channel.h"

namespace qv::backends {

struct EnvironmentCheckReport {
    std::vector<std::string> lines;  // platform, FTDI, jtagconfig, quartus_stp, two advice lines
    std::optional<bool> ftdi_enumeration_ok;  // nullopt while a run is pending
    std::optional<bool> jtagconfig_found;
    std::optional<bool> quartus_stp_found;
};

// The platform line's two names for this build, e.g. "linux" and "x86_64".
std::string platform_line();

EnvironmentCheckReport run_environment_check(const tool_session::ToolSearchEnv& env);

// Worker body: one report, dropped when nobody listens any more.
void environment_check_job(platform::Sender<EnvironmentCheckReport> sender);

// The only line left when the worker ended without sending its report.
inline constexpr std::string_view ENVIRONMENT_CHECK_NO_RESULT = "Environment check ended without a result. Retry.";

// The main window's side: at most one run at a time.
struct EnvironmentCheckState {
    std::optional<platform::Receiver<EnvironmentCheckReport>> pending;
    EnvironmentCheckReport report;

    bool running() const { return pending.has_value(); }
    // Starts a run unless one is pending; the lines of the last report stay until it ends.
    void start();
    // Takes a finished report; true when one arrived (or the worker vanished).
    bool poll();
};

}  // namespace qv::backends