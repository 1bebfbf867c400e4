/*
 * Builds the Tcl and SVF text for boundary scan and decodes the replies, without talking to
 * OpenOCD itself. Register bytes hold the first-shifted bit lowest, while the hex text puts the
 * most significant digit first, so the conversions walk the digits from the right. Readers accept
 * a reply only when its shape fits and otherwise return an error or nothing. boundary_batch_proc
 * and parse_boundary_batch form a pair and must be given the same register length.
 */
#include "backends/openocd_jtag/jtag_tcl.h"

#include <cmath>

#include "backends/openocd_tcl/tcl_messages.h"
#include "backends/openocd_tcl/tcl_words.h"
#include "backends/tap_chain/ir_path_check.h"
#include "backends/tool_session/stream_script.h"
#include "base/text_lines.h"

namespace qv::backends::openocd_jtag {
namespace {

using K = JtagLinkErrorKind;

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<JtagLinkError> check_register(const std::vector<std::uint8_t>& bytes, std::uint32_t bits,
                                            std::string_view what) {
    // Rounds up to whole bytes, so 9 bits need 2 bytes; longer data passes. Widening before adding
    // 7 keeps a length near the 32-bit limit from wrapping to a tiny byte count where size_t is 64
    // bits.
    if (bits == 0 || bytes.size() < (static_cast<std::size_t>(bits) + 7) / 8)
        return JtagLinkError(K::BadScanData, "the " + std::string(what) + " data is shorter than its length");
    return std::nullopt;
}

}  // namespace

std::string hex32(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

Result<std::string, JtagLinkError> safe_setting(std::string_view text) {
    if (!openocd_tcl::is_plain_word(text)) return err(JtagLinkError(K::UnsafeSetting, "\"" + openocd_tcl::shown_reply(text) + "\""));
    return std::string(text);
}

// newtap_commands spells the same name in two words, "qvN tap", which OpenOCD joins with a dot.
// Changing one without the other leaves scans addressing a TAP that was not declared.
std::string tap_name(std::size_t position) { return "qv" + std::to_string(position) + ".tap"; }

Result<std::string, JtagLinkError> newtap_commands(const std::vector<TapDeclaration>& chain) {
    std::string text;
    // Counts down because the chain is listed from the TDI end. IR lengths 4 and 10 without
    // IDCODEs give "jtag newtap qv2 tap -irlen 10; jtag newtap qv1 tap -irlen 4". An empty chain
    // gives empty text.
    for (std::size_t i = chain.size(); i-- > 0;) {
        const TapDeclaration& tap = chain[i];
        if (tap.ir_length < kShortestIr || tap.ir_length > kLongestIr)
            return err(JtagLinkError(K::BadScanData, "the IR length " + std::to_string(tap.ir_length) +
                                                         " of device " + std::to_string(i + 1) +
                                                         " is outside 2 to 64 bits"));
        if (!text.empty()) text += "; ";
        text += "jtag newtap qv" + std::to_string(i + 1) + " tap -irlen " + std::to_string(tap.ir_length);
        if (tap.idcode) text += " -expected-id " + hex32(*tap.idcode);
    }
    return text;
}

Result<std::vector<ScanChainRow>, JtagLinkError> parse_scan_chain(std::string_view reply) {
    // " 0 qv2.tap   Y     0x02d120dd 0x02d120dd    10 0x01  0x03", after two heading lines.
    std::vector<ScanChainRow> rows;
    // Tells an empty table from a reply that is no table: headings without rows give an empty
    // list, while a reply without headings is an error.
    bool heading_seen = false;
    for (const std::string_view line : base::text_lines(reply)) {
        const auto words = openocd_tcl::words_of(line);
        if (words.empty()) continue;
        if (words[0] == "TapName" || words[0].starts_with("--")) {
            heading_seen = true;
            continue;
        }
        const auto index = openocd_tcl::reply_number<std::size_t>(words[0], 10);
        // The index must equal the number of rows read so far, so a missing, repeated or reordered
        // row refuses the whole reply.
        if (!heading_seen || words.size() < 8 || !index || *index != rows.size())
            return err(JtagLinkError(K::UnexpectedReply, openocd_tcl::shown_reply(reply)));
        const auto idcode = openocd_tcl::reply_number<std::uint32_t>(words[3], 16);
        const auto expected = openocd_tcl::reply_number<std::uint32_t>(words[4], 16);
        const auto ir_length = openocd_tcl::reply_number<std::uint32_t>(words[5], 10);
        if (!idcode || !expected || !ir_length)
            return err(JtagLinkError(K::UnexpectedReply, openocd_tcl::shown_reply(reply)));
        ScanChainRow row;
        row.tap = std::string(words[1]);
        // A zero in either IDCODE column stands for no value, so it becomes an empty optional
        // rather than an IDCODE of 0.
        if (*idcode != 0) row.idcode = *idcode;
        if (*expected != 0) row.expected = *expected;
        row.ir_length = *ir_length;
        rows.push_back(std::move(row));
    }
    if (!heading_seen) return err(JtagLinkError(K::UnexpectedReply, openocd_tcl::shown_reply(reply)));
    return rows;
}

namespace {

// SVF hex of bits (bit 0 shifted first): most significant digit first.
std::string svf_hex(const std::vector<bool>& bits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::size_t digits = (bits.size() + 3) / 4;
    std::string text(digits, '0');
    // Digit d gathers bits 4d to 4d+3 and is written from the right. Bits 0,1,1,1,1 make two
    // digits: the first four give 14, "e", and the last gives 1, so the text is "1e".
    for (std::size_t d = 0; d < digits; ++d) {
        int value = 0;
        for (std::size_t b = 0; b < 4 && 4 * d + b < bits.size(); ++b)
            if (bits[4 * d + b]) value |= 1 << b;
        text[digits - 1 - d] = kDigits[value];
    }
    return text;
}

}  // namespace

std::string ir_path_check_svf(std::uint32_t total_ir_length) {
    // The scan length is the pattern's size, not the IR length itself, because the pattern has to
    // run past the path for its zero to come out. SVF compares TDO only where MASK has a one.
    const tap_chain::IrPathPattern pattern = tap_chain::ir_path_pattern(total_ir_length);
    return "SIR " + std::to_string(pattern.tdi.size()) + " TDI(" + svf_hex(pattern.tdi) + ") TDO(" + svf_hex(pattern.tdo) +
           ") MASK(" + svf_hex(pattern.mask) + ");\n";
}

Result<std::string, JtagLinkError> svf_command(const std::string& path) {
    auto safe = safe_setting(path);
    if (!safe) return err(std::move(safe).error());
    // Braces make Tcl take the path as one literal word; safe_setting has already refused any
    // brace that could end it early.
    return "svf {" + *safe + "} quiet";
}

std::string adapter_speed_command(std::uint32_t tck_hz) {
    // Rounds to the nearest kHz, so 1,523,400 Hz becomes 1523. A clock below 500 Hz would round to
    // 0, which OpenOCD takes as a request for adaptive clocking, hence the floor of 1.
    const auto khz = static_cast<std::uint32_t>(std::lround(static_cast<double>(tck_hz) / 1000.0));
    return "adapter speed " + std::to_string(khz < 1 ? 1 : khz);
}

std::optional<std::uint32_t> parse_adapter_speed(std::string_view reply) {
    const auto words = openocd_tcl::words_of(reply);
    if (words.size() != 4 || words[0] != "adapter" || words[1] != "speed:" || words[3] != "kHz") return std::nullopt;
    const auto khz = openocd_tcl::reply_number<std::uint32_t>(words[2], 10);
    // The upper limit keeps the conversion to hertz within 32 bits: 4,000,000 kHz is 4,000,000,000
    // Hz, below 4,294,967,295.
    if (!khz || *khz == 0 || *khz > 4'000'000) return std::nullopt;
    return *khz * 1000u;
}

Result<std::string, JtagLinkError> irscan_command(std::size_t position, const std::vector<std::uint8_t>& ir_bytes,
                                                  std::uint32_t ir_length) {
    if (auto bad = check_register(ir_bytes, ir_length, "IR")) return err(std::move(*bad));
    if (ir_length > kLongestIr) return err(JtagLinkError(K::BadScanData, "the IR is longer than 64 bits"));
    return "irscan " + tap_name(position) + " 0x" + tool_session::format_register_hex(ir_bytes, ir_length);
}

Result<std::string, JtagLinkError> boundary_batch_proc(std::size_t position, const std::vector<std::uint8_t>& dr_fill,
                                                       std::uint32_t dr_length) {
    if (auto bad = check_register(dr_fill, dr_length, "boundary")) return err(std::move(*bad));
    // Position, length and fill are fixed in the procedure's text and only the count is given per
    // call, so changing any of the three means defining the procedure again.
    return "proc " + std::string(kBatchProc) + " {count} { set scans {}; for {set i 0} {$i < $count} {incr i} " +
           "{ lappend scans [drscan " + tap_name(position) + " " + std::to_string(dr_length) + " 0x" +
           tool_session::format_register_hex(dr_fill, dr_length) + "] }; return $scans }";
}

std::optional<std::vector<std::uint8_t>> decode_drscan_hex(std::string_view hex, std::uint32_t bits) {
    const std::size_t byte_count = (static_cast<std::size_t>(bits) + 7) / 8;
    // OpenOCD prints whole bytes (409 bits as 104 digits); the digits of the bits alone are
    // taken too.
    const std::size_t digits = hex.size();
    // For 409 bits this accepts 104 digits (52 whole bytes) or 103 (the bits alone).
    if (bits == 0 || (digits != 2 * byte_count && digits != (static_cast<std::size_t>(bits) + 3) / 4)) return std::nullopt;
    std::vector<std::uint8_t> bytes(byte_count, 0);
    for (std::size_t d = 0; d < digits; ++d) {
        const int value = hex_value(hex[digits - 1 - d]);  // digit d holds bits 4d to 4d+3
        if (value < 0) return std::nullopt;
        const std::size_t first_bit = 4 * d;
        // A digit wholly past the register is padding and must be zero. With 409 bits, digit 103
        // starts at bit 412 and lands here.
        if (first_bit >= bits) {
            if (value != 0) return std::nullopt;
            continue;
        }
        // The top digit may be only partly used: with 409 bits, digit 102 starts at bit 408, so
        // anything left after shifting out one bit is refused.
        if (first_bit + 4 > bits && (value >> (bits - first_bit)) != 0) return std::nullopt;
        // The shift is 0 for even digits and 4 for odd ones, so two digits fill one byte, low half
        // first.
        bytes[first_bit / 8] |= static_cast<std::uint8_t>(value << (first_bit % 8));
    }
    return bytes;
}

Result<std::vector<std::vector<std::uint8_t>>, JtagLinkError> parse_boundary_batch(std::string_view reply,
                                                                                   std::size_t count,
                                                                                   std::uint32_t bits) {
    const auto words = openocd_tcl::words_of(reply);
    if (words.size() != count) return err(JtagLinkError(K::UnexpectedReply, openocd_tcl::shown_reply(reply)));
    std::vector<std::vector<std::uint8_t>> registers;
    registers.reserve(count);
    for (std::string_view word : words) {
        auto bytes = decode_drscan_hex(word, bits);
        // One unreadable value refuses the whole batch, and the error shows that word alone rather
        // than the full reply.
        if (!bytes) return err(JtagLinkError(K::UnexpectedReply, openocd_tcl::shown_reply(word)));
        registers.push_back(std::move(*bytes));
    }
    return registers;
}

}  // namespace qv::backends::openocd_jtag
