/*
 * Decodes one printed sample line into a ScanRecord. The text after the marker is split at commas
 * into index, timestamp and register hex; the two numbers are parsed strictly, while the hex field
 * is read leniently and fitted to the register length.
 */
#include "backends/tool_session/tool_sample_line.h"

#include "base/ascii_text.h"
#include "base/decimal.h"

#include <limits>
#include <vector>

namespace qv::backends::tool_session {

Result<std::uint64_t, std::string> parse_sample_number(std::string_view text) {
    auto parsed = base::parse_decimal(text);
    if (!parsed) return err(std::string(base::decimal_error_text(parsed.error())));
    return *parsed;
}

std::vector<std::uint8_t> register_bytes_from_hex(std::string_view field, std::uint32_t dr_length) {
    std::string digits;
    digits.reserve(field.size() + 1);
    for (const char c : field)
        if (base::hex_digit_value(c) >= 0) digits += c;
    // A field without hex digits reads as zero, and an odd count gets a leading zero so that
    // digits pair up from the right.
    if (digits.empty()) digits = "0";
    if (digits.size() % 2) digits.insert(digits.begin(), '0');

    const std::size_t wanted = (static_cast<std::size_t>(dr_length) + 7) / 8;
    std::vector<std::uint8_t> bytes(wanted, 0);
    const std::size_t pairs = digits.size() / 2;
    // For "1A3" and a length of 10, the digits become "01A3" and two bytes are wanted: byte 0 is
    // A3, byte 1 is 01, and the mask 0x03 keeps bits 8 and 9. Surplus pairs on the left are
    // ignored; missing ones stay zero.
    for (std::size_t k = 0; k < pairs && k < wanted; ++k) {
        const std::size_t at = digits.size() - 2 * (k + 1);
        bytes[k] = static_cast<std::uint8_t>(base::hex_digit_value(digits[at]) << 4 | base::hex_digit_value(digits[at + 1]));
    }
    if (dr_length % 8 != 0 && !bytes.empty())
        bytes.back() &= static_cast<std::uint8_t>((1u << (dr_length % 8)) - 1);
    return bytes;
}

Result<ScanRecord, std::string> parse_sample_line(std::string_view line, std::uint32_t dr_length) {
    // The min keeps substr from throwing when the line is shorter than the marker.
    std::string_view rest = line.substr(std::min(line.size(), kSampleMarker.size()));
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t comma = rest.find(',');
        fields.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // A trailing comma adds an empty fourth field, so such a line is rejected too.
    if (fields.size() != 3) return err("Invalid Quartus sample line: " + std::string(line));
    auto index = parse_sample_number(fields[0]);
    if (!index) return err("Invalid Quartus sample index '" + std::string(fields[0]) + "': " + index.error());
    auto time = parse_sample_number(fields[1]);
    if (!time) return err("Invalid Quartus sample timestamp '" + std::string(fields[1]) + "': " + time.error());
    return ScanRecord{register_bytes_from_hex(fields[2], dr_length), *index, *time};
}

}  // namespace qv::backends::tool_session
