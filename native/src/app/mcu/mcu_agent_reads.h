#pragma once
// The MCU session as agents read it without waiting for a frame: the probe listing, a clone of
// the worker's request channel, taken while the session is Connected, and an inbox that the tab
// empties in its poll, so the tab shows what an agent listed and read. The worker serves the
// reads in arrival order whichever thread sent them.

#include "base/result.h"
#include "debug/mcu_probe_library.h"
#include "debug/mcu_protocol.h"
#include "debug/mcu_session.h"
#include "platform/channel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app {

struct McuReadResult {
    std::uint64_t address = 0;
    std::vector<std::uint32_t> words;
};

// What agents listed and read since the tab last looked; the newest of each kind.
struct McuAgentResults {
    std::optional<McuReadResult> memory;
    std::optional<std::vector<debug::DebugProbeEntry>> probes;
    std::optional<debug::McuCoreState> core_state;
};

class McuReadInbox {
public:
    void put_memory(McuReadResult result);
    void put_probes(std::vector<debug::DebugProbeEntry> probes);
    void put_core_state(debug::McuCoreState state);
    McuAgentResults take();

private:
    std::mutex mutex_;
    McuAgentResults latest_;
};

// The session as the tab held it when the reader was made.
struct McuSessionView {
    std::string core_type;
    std::string probe_label;
    debug::McuSessionStatus status;
};

struct McuAgentReader {
    bool chinese = false;  // the window's language, for the address error
    std::function<std::vector<debug::DebugProbeEntry>()> list_probes;
    std::optional<McuSessionView> session;
    std::optional<platform::Sender<debug::McuRequestEnvelope>> requests;  // present while Connected
    std::shared_ptr<McuReadInbox> inbox;

    // False once the session's worker has gone, even in a reader taken before the disconnect.
    bool connected() const { return requests.has_value() && requests->receiver_alive(); }
    // Lists the probes now and leaves the list in the inbox.
    std::vector<debug::DebugProbeEntry> list() const;
    // Reads core 0's state and leaves it in the inbox; the error is the text to show.
    Result<debug::McuCoreState, std::string> read_core_state() const;
    // Checks the range, reads the words and leaves them in the inbox; the error is the text to show.
    Result<std::vector<std::uint32_t>, std::string> read_words(std::uint64_t address, std::uint64_t count) const;
};

// "Not an address: {text}" in the window's language on failure.
Result<std::uint64_t, std::string> parse_mcu_address_text(bool chinese, std::string_view text);

}  // namespace qv::app
