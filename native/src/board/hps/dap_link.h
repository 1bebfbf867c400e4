#pragma once
// One line exchange with something that shifts the HPS debug port's IR and DR: the Quartus relay
// in the program, a scripted port in tests. It also remembers the instruction last shifted.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace qv::board::hps {

class DapLink {
public:
    virtual ~DapLink() = default;
    // Sends `request` as one line and gives the reply without its 10-character prefix, or the
    // text of what went wrong.
    virtual Result<std::string, std::string> exchange(std::string_view request, std::string_view expected_prefix) = 0;

    // The instruction (0xA or 0xE) last shifted into the port's IR; none at first.
    std::optional<std::uint8_t> selected_ir;
};

}  // namespace qv::board::hps
