#include "backends/debug_probe/tcl_replies.h"

#include <charconv>

namespace qv::backends::debug_probe {
namespace {

// DHCSR status bits of an ARMv6-M/ARMv7-M/ARMv8-M core.
constexpr std::uint32_t kSleep = 1u << 18;
constexpr std::uint32_t kLockup = 1u << 19;

std::string_view trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

template <typename T>
std::optional<T> number(std::string_view text, int base) {
    if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

ProbeError unreadable(std::string_view reply) {
    constexpr std::size_t kShown = 120;
    std::string shown(trim(reply).substr(0, kShown));
    return ProbeError(ProbeErrorKind::UnexpectedReply, shown.empty() ? "(empty)" : shown);
}

// Splits on blanks and line ends.
std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t\r\n", i);
        if (start == std::string_view::npos) break;
        std::size_t end = text.find_first_of(" \t\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        words.push_back(text.substr(start, end - start));
        i = end;
    }
    return words;
}

}  // namespace

Result<std::vector<std::uint32_t>, ProbeError> parse_memory_words(std::string_view reply, std::uint64_t address,
                                                                  std::size_t count) {
    std::vector<std::uint32_t> words;
    words.reserve(count);
    std::size_t line_start = 0;
    while (line_start < reply.size()) {
        std::size_t line_end = reply.find('\n', line_start);
        if (line_end == std::string_view::npos) line_end = reply.size();
        const std::string_view line = trim(reply.substr(line_start, line_end - line_start));
        line_start = line_end + 1;
        if (line.empty()) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return err(unreadable(reply));
        // Each line must continue where the last one stopped, so no word is read twice or lost.
        const auto line_address = number<std::uint64_t>(line.substr(0, colon), 16);
        if (!line_address || *line_address != address + 4 * words.size()) return err(unreadable(reply));
        for (std::string_view word : words_of(line.substr(colon + 1))) {
            const auto value = number<std::uint32_t>(word, 16);
            if (!value || word.size() != 8) return err(unreadable(reply));
            words.push_back(*value);
        }
    }
    if (words.size() != count) return err(unreadable(reply));
    return words;
}

std::string core_state_command(std::size_t core) {
    const std::string target = "[lindex [target names] " + std::to_string(core) + "]";
    return "set qv_state [" + target + " curstate]; if {$qv_state eq \"running\" && [" + target +
           " cget -type] eq \"cortex_m\"} {append qv_state \" \" [" + target + " mdw 0xe000edf0]}; set qv_state";
}

Result<CoreState, ProbeError> parse_core_state(std::string_view reply) {
    const std::string_view text = trim(reply);
    const std::size_t blank = text.find(' ');
    const std::string_view state = text.substr(0, blank);
    if (state == "halted") return CoreState::Halted;
    if (state == "unknown" || state == "reset") return CoreState::Unknown;
    if (state != "running" && state != "debug-running") return err(unreadable(reply));
    if (blank == std::string_view::npos) return CoreState::Running;
    auto dhcsr = parse_memory_words(text.substr(blank + 1), 0xE000EDF0u, 1);
    if (!dhcsr) return err(std::move(dhcsr).error());
    if (dhcsr->front() & kLockup) return CoreState::LockedUp;
    if (dhcsr->front() & kSleep) return CoreState::Sleeping;
    return CoreState::Running;
}

Result<std::size_t, ProbeError> parse_count(std::string_view reply) {
    const auto value = number<std::size_t>(trim(reply), 10);
    if (!value) return err(unreadable(reply));
    return *value;
}

}  // namespace qv::backends::debug_probe
