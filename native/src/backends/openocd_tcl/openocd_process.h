#pragma once
// One openocd child spoken to over its Tcl port only: the port is a free one on loopback, GDB
// and telnet are off. Every request is bounded in time, so an openocd that dies or an adapter
// that is pulled out gives an error value, never a hang. Closing (or dropping) it ends openocd
// and its children. Unless outlive_starting_thread is set, openocd is killed when the thread that
// started it ends (see platform/process.h). Requests may come from any one thread at a time.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/openocd_tcl/openocd_error.h"
#include "base/result.h"
#include "platform/process.h"

namespace qv::backends::openocd_tcl {

struct ProcessOptions {
    std::filesystem::path program = "openocd";
    // Arguments before and after the one that opens the Tcl port and closes the others.
    std::vector<std::string> args_before_port;
    std::vector<std::string> args_after_port;
    std::chrono::milliseconds start_timeout{20'000};
    std::chrono::milliseconds request_timeout{5'000};
    // openocd lives on when the thread that started it ends (a chain-read job's).
    bool outlive_starting_thread = false;
};

class OpenOcdProcess {
public:
    // Starts openocd and connects to its Tcl port.
    static Result<OpenOcdProcess, OpenOcdError> start(const ProcessOptions& options);

    OpenOcdProcess(OpenOcdProcess&&) noexcept;
    OpenOcdProcess& operator=(OpenOcdProcess&&) noexcept;
    ~OpenOcdProcess();

    // Runs `command` and gives its result. Once a reply is lost the conversation is out of step,
    // and every later request fails alike.
    Result<std::string, OpenOcdError> request(std::string_view command);
    Result<std::string, OpenOcdError> request_within(std::string_view command, std::chrono::milliseconds timeout);

    // What openocd said last before it failed (its log's last error line), or `fallback`.
    std::string last_words(std::string_view fallback) const;
    // Its log so far, for checks that read what it reported.
    std::string log_text() const;
    // How openocd ended, once it has.
    std::optional<platform::ExitStatus> exit_status();

    // Asks openocd to shut down, then ends its process group. Later requests give Closed.
    void close();
    bool is_open() const { return live_ != nullptr; }

    struct Live;

private:
    explicit OpenOcdProcess(std::unique_ptr<Live> live);
    std::unique_ptr<Live> live_;
};

}  // namespace qv::backends::openocd_tcl
