#pragma once
// The MCU session as agents read its memory without waiting for a frame: a clone of the worker's
// request channel, taken while the session is Connected, and an inbox that the tab empties in its
// poll, so the tab shows what an agent read. The worker serves the reads in arrival order
// whichever thread sent them.

#include "base/result.h"
#include "debug/mcu_protocol.h"
#include "platform/channel.h"

#include <cstdint>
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

// The newest read an agent made, until the tab takes it.
class McuReadInbox {
public:
    void put(McuReadResult result);
    std::optional<McuReadResult> take();

private:
    std::mutex mutex_;
    std::optional<McuReadResult> latest_;
};

struct McuAgentReader {
    bool chinese = false;  // the window's language, for the address error
    std::optional<platform::Sender<debug::McuRequestEnvelope>> requests;  // present while Connected
    std::shared_ptr<McuReadInbox> inbox;

    bool connected() const { return requests.has_value(); }
    // Checks the range, reads the words and leaves them in the inbox; the error is the text to show.
    Result<std::vector<std::uint32_t>, std::string> read_words(std::uint64_t address, std::uint64_t count) const;
};

// "Not an address: {text}" in the window's language on failure.
Result<std::uint64_t, std::string> parse_mcu_address_text(bool chinese, std::string_view text);

}  // namespace qv::app
