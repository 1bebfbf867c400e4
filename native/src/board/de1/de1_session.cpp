/*
 * Draws random 64-bit tags and records each one in the session's used set, whose size is also the
 * count held against the budget.
 */
#include "board/de1/de1_session.h"

#include "platform/private_file.h"

#include <array>

namespace qv::board::de1 {

Result<std::uint64_t, std::string> new_de1_session_tag(De1Session& session) {
    return new_de1_session_tag(session, platform::fill_secure_random);
}

Result<std::uint64_t, std::string> new_de1_session_tag(De1Session& session, RandomFill random) {
    if (session.used_tags.size() >= kTagBudget) return err(std::string("DE1 session tag budget exhausted; no tags reused."));
    for (int draw = 0; draw < 8; ++draw) {
        std::array<unsigned char, 8> bytes{};
        if (!random(bytes)) return err(std::string("DE1 OS randomness unavailable."));
        std::uint64_t tag = 0;
        for (unsigned char byte : bytes) tag = tag << 8 | byte;
        // Zero and repeats each cost one of the eight draws. The insert tests and records in one
        // step: its second member is false for a repeat.
        if (tag != 0 && session.used_tags.insert(tag).second) return tag;
    }
    return err(std::string("DE1 random tag collision budget exhausted."));
}

}  // namespace qv::board::de1
