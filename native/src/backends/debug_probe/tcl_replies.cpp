/*
 * Builds the Tcl command that asks for a core's state and turns text replies into typed values.
 * parse_core_state reads what core_state_command makes the server print and passes a trailing
 * memory line to parse_memory_words, so both must use the same DHCSR address. A reply that does
 * not fit becomes an UnexpectedReply error made from the reply text.
 */
#include "backends/debug_probe/tcl_replies.h"

#include "backends/openocd_tcl/tcl_messages.h"
#include "backends/openocd_tcl/tcl_words.h"
#include "base/text_lines.h"

namespace qv::backends::debug_probe {
namespace {

// DHCSR status bits of an ARMv6-M/ARMv7-M/ARMv8-M core.
constexpr std::uint32_t kSleep = 1u << 18;
constexpr std::uint32_t kLockup = 1u << 19;

ProbeError unreadable(std::string_view reply) {
    return ProbeError(ProbeErrorKind::UnexpectedReply, openocd_tcl::shown_reply(reply));
}

}  // namespace

Result<std::vector<std::uint32_t>, ProbeError> parse_memory_words(std::string_view reply, std::uint64_t address,
                                                                  std::size_t count) {
    std::vector<std::uint32_t> words;
    words.reserve(count);
    for (const std::string_view raw : base::text_lines(reply)) {
        const std::string_view line = openocd_tcl::trimmed(raw);
        if (line.empty()) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return err(unreadable(reply));
        // Each line must continue where the last one stopped, so no word is read twice or lost.
        const auto line_address = openocd_tcl::reply_number<std::uint64_t>(line.substr(0, colon), 16);
        // With address 0x20000000 and eight words already read, the next line must start at
        // 0x20000020.
        if (!line_address || *line_address != address + 4 * words.size()) return err(unreadable(reply));
        for (std::string_view word : openocd_tcl::words_of(line.substr(colon + 1))) {
            const auto value = openocd_tcl::reply_number<std::uint32_t>(word, 16);
            // A 32-bit word is printed as eight hex digits, so any other width means the text is
            // not a full word.
            if (!value || word.size() != 8) return err(unreadable(reply));
            words.push_back(*value);
        }
    }
    // Catches a reply that ends early or runs on, and an empty one when count is not zero.
    if (words.size() != count) return err(unreadable(reply));
    return words;
}

// The register is read only for a running cortex_m target, since other core types do not have it.
// qv_state collects both parts, and the closing one-argument set returns it as the reply.
std::string core_state_command(std::size_t core) {
    const std::string target = "[lindex [target names] " + std::to_string(core) + "]";
    return "set qv_state [" + target + " curstate]; if {$qv_state eq \"running\" && [" + target +
           " cget -type] eq \"cortex_m\"} {append qv_state \" \" [" + target + " mdw 0xe000edf0]}; set qv_state";
}

Result<CoreState, ProbeError> parse_core_state(std::string_view reply) {
    const std::string_view text = openocd_tcl::trimmed(reply);
    const std::size_t blank = text.find(' ');
    const std::string_view state = text.substr(0, blank);
    if (state == "halted") return CoreState::Halted;
    if (state == "unknown" || state == "reset") return CoreState::Unknown;
    if (state != "running" && state != "debug-running") return err(unreadable(reply));
    // Without a blank no register line was appended, so the state word is all there is to go by.
    if (blank == std::string_view::npos) return CoreState::Running;
    auto dhcsr = parse_memory_words(text.substr(blank + 1), 0xE000EDF0u, 1);
    if (!dhcsr) return err(std::move(dhcsr).error());
    // Lockup is tested first, so a value with both bits set, such as 0x000C0000, reports LockedUp
    // and not Sleeping.
    if (dhcsr->front() & kLockup) return CoreState::LockedUp;
    if (dhcsr->front() & kSleep) return CoreState::Sleeping;
    return CoreState::Running;
}

Result<std::size_t, ProbeError> parse_count(std::string_view reply) {
    const auto value = openocd_tcl::reply_number<std::size_t>(openocd_tcl::trimmed(reply), 10);
    if (!value) return err(unreadable(reply));
    return *value;
}

}  // namespace qv::backends::debug_probe
