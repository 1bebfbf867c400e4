#pragma once
// A running Quartus relay: quartus_stp with the relay script, fed request lines on standard
// input and answering with marker lines on standard error. One thread owns it; two reader
// threads feed it the child's output. Closing asks the script to quit, waits up to 3 s, ends the
// child's process group and deletes the script.

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backends/tool_session/temp_script.h"
#include "base/result.h"
#include "board/hps/dap_link.h"
#include "platform/channel.h"
#include "platform/process.h"

namespace qv::board::hps {

inline constexpr std::size_t kRelayLineCapacity = 256;
inline constexpr std::size_t kRelayStdoutLinesKept = 400;
inline constexpr std::chrono::seconds kRelayReadyWait{30};
inline constexpr std::chrono::seconds kRelayExchangeWait{5};

class QuartusRelay final : public DapLink {
public:
    // Writes the script and starts `quartus_stp -t <script>`; the error is the text to report.
    static Result<std::unique_ptr<QuartusRelay>, std::string> start(const std::filesystem::path& quartus_stp,
                                                                    std::string_view script);
    ~QuartusRelay() override;

    // The next protocol line of standard error ("QM_DAP_…" or "QUELLMAR_ERROR=…"), trimmed; the
    // wait covers the whole call, however many other lines arrive.
    Result<std::string, std::string> read_reply(std::chrono::milliseconds wait);
    Result<std::string, std::string> exchange(std::string_view request, std::string_view expected_prefix) override;
    // Never fails; safe to call twice.
    void close();

private:
    struct StdoutLines {
        std::mutex mutex;
        std::vector<std::string> lines;
    };

    QuartusRelay(platform::ChildProcess child, backends::tool_session::TempScript script);
    std::string exit_report();

    platform::ChildProcess child_;
    std::optional<backends::tool_session::TempScript> script_;
    std::optional<platform::Receiver<std::string>> lines_;
    std::shared_ptr<StdoutLines> stdout_lines_ = std::make_shared<StdoutLines>();
    std::vector<std::thread> readers_;
};

// The text for a protocol line that is not the one expected.
std::string check_relay_reply(std::string_view line);

}  // namespace qv::board::hps
