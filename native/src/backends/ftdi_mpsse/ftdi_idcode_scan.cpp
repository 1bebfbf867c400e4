/*
 * Reads the JTAG chain's IDCODEs by writing prepared MPSSE commands to a D2XX handle and decoding
 * the bytes that come back. ftdi_idcode_check() drives this: it scans once and, if that fails
 * above 3 MHz, lowers the clock and scans again. A scan clears the receive queue, reads 32 bytes,
 * decodes them into TAPs and then reads the first word a second way to confirm that both ways
 * agree. The IR path check is separate but uses the same exact-length write and read helpers.
 * Failures come back as text.
 */
#include "backends/ftdi_mpsse/ftdi_idcode_scan.h"

#include <cstdio>
#include <tuple>

#include "backends/ftdi_mpsse/mpsse_link.h"
#include "base/ascii_text.h"
#include "backends/ftdi_mpsse/mpsse_scan_commands.h"
#include "backends/tap_chain/ir_path_check.h"
#include "backends/tap_chain/known_taps.h"

namespace qv::backends::ftdi_mpsse {
namespace {

// Writes every byte; the error names the status or the short count.
Status<std::string> write_exact(const D2xxApi& api, FtHandle handle, std::vector<std::uint8_t>& bytes) {
    std::uint32_t written = 0;
    const auto length = static_cast<std::uint32_t>(bytes.size());
    const FtStatus status = api.write(handle, bytes.data(), length, &written);
    if (status != kFtOk) return err(d2xx_status_text(status));
    if (written != length) return err(d2xx_io_timeout_text(written, length));
    return ok_unit();
}

// A timed-out read can report success with fewer bytes than asked for, so the count is checked
// apart from the status; otherwise the untouched rest of the buffer would be decoded as data.
Status<std::string> read_exact(const D2xxApi& api, FtHandle handle, std::uint8_t* buffer, std::uint32_t length) {
    std::uint32_t got = 0;
    const FtStatus status = api.read(handle, buffer, length, &got);
    if (status != kFtOk) return err(d2xx_status_text(status));
    if (got != length) return err(d2xx_io_timeout_text(got, length));
    return ok_unit();
}

// True when the query worked and nothing is left in the receive queue.
bool receive_queue_empty(const D2xxApi& api, FtHandle handle) {
    std::uint32_t waiting = 0;
    // A failed query counts as not empty, so callers treat an unknown queue state like surplus
    // data.
    return api.get_queue_status(handle, &waiting) == kFtOk && waiting == 0;
}

// Byte 0 is the least significant, as the chain's bits arrive lowest first: 78 56 34 12 gives
// 0x12345678.
std::uint32_t little_endian_word(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

std::vector<std::uint8_t> idcode_scan_command() {
    std::vector<std::uint8_t> command = {0x4B, 0x04, 0xFF, 0x4B, 0x00, 0x00, 0x4B, 0x02, 0x01, 0x39, 0x1F, 0x00};
    // The 32 payload bytes match the 32 that ftdi_scan_idcodes() waits for. They must be ones:
    // decode_ftdi_chain() finds the end of the chain by them, while zeros would look like more and
    // more BYPASS TAPs.
    command.insert(command.end(), 32, 0xFF);
    for (std::uint8_t byte : {0x4B, 0x01, 0x03, 0x4B, 0x00, 0x00, 0x87}) command.push_back(byte);
    return command;
}

// The answer is five bytes long, not four, because the bit-mode part comes back in two separate
// bytes; read_check_word() joins them.
std::vector<std::uint8_t> idcode_read_check_command() {
    return {0x4B, 0x04, 0xFF, 0x4B, 0x00, 0x00, 0x4B, 0x02, 0x01, 0x39, 0x02, 0x00, 0xFF,
            0xFF, 0xFF, 0x3B, 0x06, 0xFF, 0x6B, 0x00, 0x81, 0x4B, 0x01, 0x01, 0x87};
}

std::string format_idcode_scan_bytes(const IdcodeScanBytes& bytes) {
    std::string out;
    out.reserve(bytes.size() * 3);
    char piece[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(piece, sizeof piece, "%02X", bytes[i]);
        if (i > 0) out.push_back(' ');
        out += piece;
    }
    return out;
}

std::optional<IdcodeScanBytes> parse_idcode_scan_bytes(std::string_view text) {
    IdcodeScanBytes bytes{};
    // 32 bytes make 32 * 3 - 1 = 95 characters, as no blank follows the last pair.
    if (text.size() != bytes.size() * 3 - 1) return std::nullopt;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = base::hex_digit_value(text[i * 3]);
        const int low = base::hex_digit_value(text[i * 3 + 1]);
        // The blank is tested only between pairs; for the last byte, i = 31, its index would be
        // 95, one past the end of the text.
        if (high < 0 || low < 0 || (i + 1 < bytes.size() && text[i * 3 + 2] != ' ')) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return bytes;
}

// Walks the stream from the TDO end, stepping 1 bit for a BYPASS TAP and 32 for an IDCODE, until a
// word of all ones. With one BYPASS TAP followed by one IDCODE, bit 0 is the first, bits 1 to 32
// the second, and bits 33 to 64 are the end mark.
Result<std::vector<std::optional<std::uint32_t>>, std::string> decode_ftdi_chain(const IdcodeScanBytes& bytes) {
    // After reset a TAP with an IDCODE shifts out 32 bits starting with a 1, one without it a
    // single 0 (BYPASS); the ones shifted in at TDI follow the last TAP.
    constexpr std::size_t kBits = std::tuple_size_v<IdcodeScanBytes> * 8;
    // Stream bit k is bit k % 8 of byte k / 8, lowest first: k = 10 is bit 2 of byte 1.
    const auto bit = [&](std::size_t k) { return ((bytes[k / 8] >> (k % 8)) & 1) != 0; };
    std::vector<std::optional<std::uint32_t>> from_tdo;
    std::size_t at = 0;
    bool ended = false;
    // A full word must remain at each step, so the 256 bits have room for seven IDCODEs (224 bits)
    // plus the end mark. A longer chain runs out with `ended` still false and is refused.
    while (at + 32 <= kBits) {
        if (!bit(at)) {
            from_tdo.push_back(std::nullopt);
            at += 1;
            continue;
        }
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < 32; ++k) value |= static_cast<std::uint32_t>(bit(at + k)) << k;
        // This test has to come before the push, or the end mark would be listed as a device. A
        // TDO line stuck at 1 meets it at bit 0 and leaves the list empty.
        if (value == 0xFFFFFFFFu) {
            ended = true;
            break;
        }
        from_tdo.push_back(value);
        at += 32;
    }
    bool any_idcode = false;
    for (const auto& tap : from_tdo) any_idcode = any_idcode || tap.has_value();
    // Both conditions are needed: a line stuck at 0 yields 225 BYPASS entries and no end, a line
    // stuck at 1 yields an end but no IDCODE.
    if (!ended || !any_idcode) {
        return err("No valid JTAG IDCODE was returned by the FTDI chain: " + format_idcode_scan_bytes(bytes));
    }
    // The TAP nearest TDO shifts out first, so reversing the list makes it start at the TDI end.
    return std::vector<std::optional<std::uint32_t>>(from_tdo.rbegin(), from_tdo.rend());
}

Result<ChainScanReport, std::string> decode_ftdi_idcodes(const IdcodeScanBytes& bytes) {
    auto taps = decode_ftdi_chain(bytes);
    if (!taps) return err(std::move(taps).error());
    ChainScanReport report;
    report.cable = std::string(kFtdiCableName);
    report.raw_output = format_idcode_scan_bytes(bytes);
    // Listed from the TDI end, as Quartus lists the same board; a TAP without IDCODE is left
    // out of the listing as jtagconfig leaves it out.
    for (const auto& tap : *taps) {
        if (!tap) continue;
        const tap_chain::KnownTapKind* kind = tap_chain::known_tap_kind(*tap);
        // Numbers start at 1 and count listed devices only: with IDCODE, BYPASS, IDCODE the third
        // TAP gets number 2. An unknown IDCODE is still listed, under the generic name and without
        // the debug port mark.
        report.devices.push_back(ChainDevice{format_idcode(*tap), kind ? std::string(kind->name) : std::string(kUnknownFtdiTapName),
                                             report.devices.size() + 1, kind && kind->processor_debug_port});
    }
    report.capture_target = first_non_hps(report.devices);
    return report;
}

// The five bytes carry 24 + 7 + 1 bits. The seven bits sit in bits 1 to 7 of b[3], hence the
// shift, and the last one is bit 7 of b[4]. With b[3] = 0x24 and b[4] = 0x80 the top byte is 0x12
// | 0x80 = 0x92.
std::uint32_t read_check_word(const std::array<std::uint8_t, 5>& b) {
    const std::uint32_t top = (b[4] & 0x80u) | (static_cast<std::uint32_t>(b[3]) >> 1);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | top << 24;
}

// Compares raw words, so the first TAP need not have an IDCODE: both reads begin at the chain's
// first bit, and a BYPASS zero in front shifts both alike.
Status<std::string> verify_idcode_bit_read(const D2xxApi& api, FtHandle handle, std::uint32_t byte_read_word) {
    std::vector<std::uint8_t> command = idcode_read_check_command();
    if (auto written = write_exact(api, handle, command); !written) {
        return err("FTDI read check write failed: " + written.error());
    }
    std::array<std::uint8_t, 5> answer{};
    if (auto read = read_exact(api, handle, answer.data(), 5); !read) {
        return err("FTDI read check read failed: " + read.error());
    }
    if (!receive_queue_empty(api, handle)) {
        // Drops the surplus so that it cannot become the start of the next answer; the status is
        // ignored because the check fails either way.
        api.purge(handle, 1);
        return err(std::string("FTDI read check returned an unexpected response length"));
    }
    const std::uint32_t bit_word = read_check_word(answer);
    if (bit_word == byte_read_word) return ok_unit();
    return err("FTDI read check failed: the bit-mode read of the first IDCODE (" + format_idcode_0x(bit_word) +
               ") differs from the byte read (0x" + format_idcode(byte_read_word) +
               "). Captures are blocked so the last boundary cells are not shown wrongly; please report this adapter.");
}

// The order is purge, write, read, then the queue check: a stray byte in front of the answer would
// move every IDCODE boundary by eight bits, and one behind it shows that the lengths do not match.
Result<ChainScanReport, std::string> ftdi_scan_idcodes(const D2xxApi& api, FtHandle handle) {
    if (const FtStatus status = api.purge(handle, 1); status != kFtOk) {
        return err("FTDI IDCODE scan could not clear stale receive data: " + d2xx_status_text(status));
    }
    std::vector<std::uint8_t> command = idcode_scan_command();
    if (auto written = write_exact(api, handle, command); !written) {
        return err("FTDI IDCODE scan write failed: " + written.error());
    }
    IdcodeScanBytes answer{};
    if (auto read = read_exact(api, handle, answer.data(), 32); !read) {
        return err("FTDI IDCODE scan read failed: " + read.error());
    }
    if (!receive_queue_empty(api, handle)) {
        api.purge(handle, 1);
        return err(std::string("FTDI IDCODE scan returned an unexpected response length"));
    }
    auto report = decode_ftdi_idcodes(answer);
    if (!report) return report;
    // Uses the first four raw bytes, not the first listed device, which comes from the other end
    // of the chain after the reversal.
    if (auto checked = verify_idcode_bit_read(api, handle, little_endian_word(answer.data())); !checked) {
        return err(checked.error());
    }
    return report;
}

Result<std::optional<tap_chain::IrPathMismatch>, std::string> ftdi_check_ir_path(const D2xxApi& api, FtHandle handle,
                                                                                std::span<const std::uint32_t> ir_lengths) {
    std::uint32_t total = 0;
    for (std::uint32_t length : ir_lengths) total += length;
    // An empty IR or one too long for a single shift is reported as a Length mismatch rather than
    // a transfer error, and nothing is sent to the cable.
    if (total == 0 || total + tap_chain::kIrPathMargin > kMaxMpsseShiftBits)
        return std::optional<tap_chain::IrPathMismatch>(tap_chain::IrPathMismatch{tap_chain::IrPathMismatch::Kind::Length, std::nullopt, 0});
    const tap_chain::IrPathPattern pattern = tap_chain::ir_path_pattern(total);
    const std::vector<std::uint8_t> tdi = tap_chain::bytes_of(pattern.tdi);
    const auto length = static_cast<std::uint32_t>(pattern.tdi.size());
    if (const FtStatus status = api.purge(handle, 1); status != kFtOk) {
        return err("FTDI IR length check could not clear stale receive data: " + d2xx_status_text(status));
    }
    std::vector<std::uint8_t> command = build_ir_path_read_command(tdi, length);
    if (auto written = write_exact(api, handle, command); !written) return err("FTDI IR length check write failed: " + written.error());
    // Sizes the answer like one capture scan with a data register of `length` bits, so that
    // rebuild_dr_bytes() can unpack it the same way.
    const MpsseScanGeometry geometry{1, length};
    std::vector<std::uint8_t> answer(geometry.readback_bytes_per_scan(), 0);
    if (auto read = read_exact(api, handle, answer.data(), static_cast<std::uint32_t>(answer.size())); !read) {
        return err("FTDI IR length check read failed: " + read.error());
    }
    const std::vector<std::uint8_t> path = rebuild_dr_bytes(answer, length);
    return tap_chain::check_ir_path(tap_chain::bits_of(path, length), ir_lengths);
}

std::string format_mhz(std::uint32_t hz) {
    char text[32];
    // Rounding to whole kHz before the split lets a carry reach the MHz part: 5999600 Hz becomes
    // 6000 kHz and prints as 6.000. Testing the remainder instead of adding 500 to `hz` avoids
    // overflow near the top of the 32-bit range.
    const std::uint32_t khz = hz / 1000u + (hz % 1000u >= 500u ? 1u : 0u);  // three decimals, rounded
    std::snprintf(text, sizeof text, "%u.%03u", khz / 1000u, khz % 1000u);
    return text;
}

// The returned tck_hz is the caller's rate until the recovery bytes have been written and 3 MHz
// from then on, even when the second scan fails too, so the caller must take its rate from the
// result.
FtdiIdcodeCheck ftdi_idcode_check(const D2xxApi& api, FtHandle handle, std::uint32_t tck_hz) {
    constexpr std::uint32_t kRecoveryHz = 3'000'000;
    auto first = ftdi_scan_idcodes(api, handle);
    if (first) return FtdiIdcodeCheck{std::move(first), tck_hz, std::nullopt};
    const std::string e1 = first.error();
    const std::string f = format_mhz(tck_hz);
    // At or below the recovery rate a retry would not be any slower, so the first error is final.
    if (tck_hz <= kRecoveryHz) {
        return FtdiIdcodeCheck{err("No valid JTAG IDCODE at " + f +
                                   " MHz. Check target power, the selected cable channel, TDO/TMS/TCK wiring, and "
                                   "TAP reset. Scan: " +
                                   e1),
                               tck_hz, std::nullopt};
    }
    // These bytes set the clock that kRecoveryHz reports, so the two must change together.
    const std::uint8_t recovery[3] = {0x86, 0x09, 0x00};
    if (!write_all(api, handle, recovery, 3)) {
        return FtdiIdcodeCheck{err("JTAG IDCODE scan failed at " + f +
                                   " MHz, and the recovery clock could not be configured: Unable to set TCK speed. "
                                   "Initial scan: " +
                                   e1),
                               tck_hz, std::nullopt};
    }
    auto second = ftdi_scan_idcodes(api, handle);
    const std::string r = format_mhz(kRecoveryHz);
    if (!second) {
        return FtdiIdcodeCheck{err("No valid JTAG IDCODE at " + f + " MHz or recovery TCK " + r +
                                   " MHz. Check target power, the selected cable channel, TDO/TMS/TCK wiring, and TAP "
                                   "reset. Initial scan: " +
                                   e1 + ". Recovery scan: " + second.error()),
                               kRecoveryHz, std::nullopt};
    }
    // The clock stays at the recovery rate after a successful retry; this is the one path that
    // fills the note.
    return FtdiIdcodeCheck{std::move(second), kRecoveryHz,
                           "FTDI IDCODE scan recovered after lowering TCK from " + f + " MHz to " + r + " MHz."};
}

}  // namespace qv::backends::ftdi_mpsse
