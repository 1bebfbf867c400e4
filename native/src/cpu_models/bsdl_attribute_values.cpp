/*
 * Turns the raw value text of one attribute statement into checked values. The instruction-capture
 * and IDCODE readers both pass their value to concat_bsdl_strings first, then check length and
 * alphabet before they build any bits, while plain decimals take a shorter path of their own.
 * Errors come back as a kind, and partly built text or entries are zero-filled before a refusal.
 */
#include "cpu_models/bsdl_attribute_values.h"

#include <utility>

#include "base/decimal.h"
#include "base/unicode_text.h"
#include "cpu_models/wipe_on_exit.h"
#include "platform/zero_fill.h"

namespace qv::cpu_models {
namespace {

constexpr std::size_t kIdcodeBits = 32;
// Bounds the comma-separated alternatives and the records of a chain alike. 64 patterns with 63
// commas take 64 * 32 + 63 = 2,111 characters, which fits kMaxIdcodeRegisterBytes.
constexpr std::size_t kMaxIdcodePatterns = 64;

bool is_pattern_char(char c) { return c == '0' || c == '1' || c == 'X' || c == 'x'; }

bool all_pattern_chars(std::string_view text) {
    for (char c : text) {
        if (!is_pattern_char(c)) return false;
    }
    return true;
}

// Exactly 32 pattern characters ending in "1", the fixed low bit of every IDCODE.
std::optional<CpuIdcodePattern> idcode_pattern(std::string_view text) {
    if (text.size() != kIdcodeBits || !all_pattern_chars(text) || text.back() != '1') return std::nullopt;
    CpuIdcodePattern pattern;
    for (std::size_t i = 0; i < kIdcodeBits; ++i) {
        // Bit i comes from the i-th character from the right, so text[31] is bit 0. An "X" sets
        // neither word and a "0" only the mask: a text ending in "X01" gives low value bits 001
        // and low mask bits 011.
        const char c = text[kIdcodeBits - 1 - i];
        if (c == '1') pattern.value |= 1u << i;
        if (c == '0' || c == '1') pattern.mask |= 1u << i;
    }
    return pattern;
}

// Keeps empty pieces: "a,,b" gives "a", "" and "b", so idcode_pattern refuses a stray comma by its
// length. The pieces are views into `text`, which must outlive them.
std::vector<std::string_view> split_at_commas(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        pieces.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return pieces;
        start = comma + 1;
    }
}

}  // namespace

Result<std::string, CpuBsdlError> concat_bsdl_strings(std::string_view value, std::size_t max_bytes,
                                                      CpuBsdlError error) {
    std::string joined;
    const auto refuse = [&] {
        platform::zero_fill(joined);
        return err(error);
    };
    std::size_t pos = 0;
    // Each round reads one literal, then either stops at the end of the value or needs a '&' with
    // another literal after it. "01" & "10" gives 0110, while a trailing '&' fails the next quote
    // check.
    for (;;) {
        pos = skip_bsdl_space(value, pos);
        if (pos >= value.size() || value[pos] != '"') return refuse();
        // A doubled quote is no escape here: the literal closes at the first one, and the second
        // is then refused because it is not '&'.
        const std::size_t close = value.find('"', pos + 1);
        if (close == std::string_view::npos) return refuse();
        const std::string_view contents = value.substr(pos + 1, close - pos - 1);
        // Tested before the append, so `joined` never grows past the limit.
        if (joined.size() + contents.size() > max_bytes) return refuse();
        joined.append(contents);
        pos = skip_bsdl_space(value, close + 1);
        if (pos == value.size()) break;
        if (value[pos] != '&') return refuse();
        ++pos;
    }
    // A lone "" is refused too, so callers can count on at least one character.
    if (joined.empty()) return refuse();
    return joined;
}

Result<std::uint32_t, CpuBsdlError> parse_bsdl_decimal(std::string_view value, CpuBsdlError error) {
    const auto number = base::digits_value(base::trim_unicode_space(value), 0xFFFF'FFFFu);
    if (!number) return err(error);
    return static_cast<std::uint32_t>(*number);
}

Result<std::optional<CpuCapturePattern>, CpuBsdlError> parse_instruction_capture(std::optional<std::string_view> value,
                                                                                  std::uint32_t ir_len) {
    if (!value) return std::optional<CpuCapturePattern>{};
    auto joined = concat_bsdl_strings(*value, kMaxCapturePatternBytes, CpuBsdlError::InstructionCaptureInvalid);
    if (!joined) return err(joined.error());
    std::string& pattern = joined.value();
    WipeOnExit wipe(pattern);
    if (pattern.size() != ir_len || !all_pattern_chars(pattern)) return err(CpuBsdlError::InstructionCaptureInvalid);
    // Both vectors come from the same text, so they have equal length; "X01" gives value bits 001
    // and care bits 011.
    CpuCapturePattern capture{pattern_bits(pattern, [](char c) { return c == '1'; }),
                              pattern_bits(pattern, [](char c) { return c == '0' || c == '1'; })};
    return std::optional<CpuCapturePattern>(std::move(capture));
}

Result<CpuIdcodeRule, CpuBsdlError> parse_idcode_rule(std::string_view value) {
    constexpr CpuBsdlError kInvalid = CpuBsdlError::IdcodeRegisterInvalid;
    auto joined = concat_bsdl_strings(value, kMaxIdcodeRegisterBytes, kInvalid);
    if (!joined) return err(joined.error());
    const std::string& text = joined.value();
    WipeOnExit wipe(joined.value());
    CpuIdcodeRule rule;
    const auto refuse = [&] {
        platform::zero_fill(rule.entries);
        return err(kInvalid);
    };
    // One comma is enough to choose the list of alternatives. A single pattern without a comma
    // takes the lower path and still ends as SingleTap.
    if (text.find(',') != std::string::npos) {
        const std::vector<std::string_view> pieces = split_at_commas(text);
        if (pieces.size() > kMaxIdcodePatterns) return refuse();
        for (std::string_view piece : pieces) {
            const auto pattern = idcode_pattern(piece);
            if (!pattern) return refuse();
            rule.entries.push_back(*pattern);
        }
        rule.kind = CpuIdcodeRuleKind::SingleTap;
        return rule;
    }
    // The text is not empty here, so at least one record follows. 96 characters give three records
    // and a Composite rule; 40 are refused because 8 are left over.
    if (text.size() % kIdcodeBits != 0 || text.size() > kIdcodeBits * kMaxIdcodePatterns) return refuse();
    for (std::size_t start = 0; start < text.size(); start += kIdcodeBits) {
        const auto pattern = idcode_pattern(std::string_view(text).substr(start, kIdcodeBits));
        if (!pattern) return refuse();
        rule.entries.push_back(*pattern);
    }
    rule.kind = rule.entries.size() == 1 ? CpuIdcodeRuleKind::SingleTap : CpuIdcodeRuleKind::Composite;
    return rule;
}

}  // namespace qv::cpu_models
