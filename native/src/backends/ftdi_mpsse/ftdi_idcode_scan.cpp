#include "backends/ftdi_mpsse/ftdi_idcode_scan.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "backends/ftdi_mpsse/mpsse_link.h"

namespace qv::backends::ftdi_mpsse {
namespace {

constexpr const char* kSingleTapSentence =
    "FTDI waveform capture supports a JTAG chain with one TAP only until multi-device chains get per-device BYPASS "
    "handling. Start Scan was blocked.";

// Writes every byte; the error names the status or the short count.
Status<std::string> write_exact(const D2xxApi& api, FtHandle handle, std::vector<std::uint8_t>& bytes) {
    std::uint32_t written = 0;
    const auto length = static_cast<std::uint32_t>(bytes.size());
    const FtStatus status = api.write(handle, bytes.data(), length, &written);
    if (status != kFtOk) return err(d2xx_status_text(status));
    if (written != length) return err(d2xx_io_timeout_text(written, length));
    return ok_unit();
}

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
    return api.get_queue_status(handle, &waiting) == kFtOk && waiting == 0;
}

std::uint32_t little_endian_word(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::optional<unsigned> parse_hex_byte(std::string_view piece) {
    if (piece.starts_with('+')) piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value, 16);
    if (ec != std::errc() || end != piece.data() + piece.size() || value > 0xFF) return std::nullopt;
    return value;
}

}  // namespace

std::vector<std::uint8_t> idcode_scan_command() {
    std::vector<std::uint8_t> command = {0x4B, 0x04, 0xFF, 0x4B, 0x00, 0x00, 0x4B, 0x02, 0x01, 0x39, 0x1F, 0x00};
    command.insert(command.end(), 32, 0xFF);
    for (std::uint8_t byte : {0x4B, 0x01, 0x03, 0x4B, 0x00, 0x00, 0x87}) command.push_back(byte);
    return command;
}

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

Result<ChainScanReport, std::string> decode_ftdi_idcodes(const IdcodeScanBytes& bytes) {
    ChainScanReport report;
    report.cable = "FTDI MPSSE";
    report.raw_output = format_idcode_scan_bytes(bytes);
    for (std::size_t word = 0; word < 8; ++word) {
        const std::uint32_t value = little_endian_word(bytes.data() + word * 4);
        if (!is_plausible_idcode(value)) break;
        report.devices.push_back(ChainDevice{format_idcode(value), "Unknown FTDI JTAG device", word + 1, false});
    }
    if (report.devices.empty()) {
        return err("No valid JTAG IDCODE was returned by the FTDI chain: " + report.raw_output);
    }
    report.capture_target = 0;
    return report;
}

std::uint32_t read_check_word(const std::array<std::uint8_t, 5>& b) {
    const std::uint32_t top = (b[4] & 0x80u) | (static_cast<std::uint32_t>(b[3]) >> 1);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | top << 24;
}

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
        api.purge(handle, 1);
        return err(std::string("FTDI read check returned an unexpected response length"));
    }
    const std::uint32_t bit_word = read_check_word(answer);
    if (bit_word == byte_read_word) return ok_unit();
    return err("FTDI read check failed: the bit-mode read of the first IDCODE (" + format_idcode_0x(bit_word) +
               ") differs from the byte read (0x" + format_idcode(byte_read_word) +
               "). Captures are blocked so the last boundary cells are not shown wrongly; please report this adapter.");
}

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
    if (auto checked = verify_idcode_bit_read(api, handle, little_endian_word(answer.data())); !checked) {
        return err(checked.error());
    }
    return report;
}

std::optional<std::string> ftdi_single_tap_verdict(const ChainScanReport* report) {
    const std::string tail = kSingleTapSentence;
    if (report == nullptr) return "The FTDI JTAG chain has not been read for this connection; Start Scan was blocked.";
    if (report->cable != std::optional<std::string>("FTDI MPSSE")) {
        return "The JTAG chain was not read through FTDI for this connection. " + tail;
    }
    if (report->devices.size() != 1) {
        return "The FTDI JTAG chain returned " + std::to_string(report->devices.size()) +
               " IDCODEs: with more than one TAP, part of the SAMPLE instruction would land in another TAP and the "
               "selected device would latch an unintended instruction. " +
               tail;
    }
    std::vector<unsigned> bytes;
    std::size_t i = 0;
    const std::string& raw = report->raw_output;
    while (i < raw.size()) {
        while (i < raw.size() && std::isspace(static_cast<unsigned char>(raw[i]))) ++i;
        const std::size_t start = i;
        while (i < raw.size() && !std::isspace(static_cast<unsigned char>(raw[i]))) ++i;
        if (i == start) break;
        const auto value = parse_hex_byte(std::string_view(raw).substr(start, i - start));
        if (!value) return "The FTDI IDCODE stream could not be checked. " + tail;
        bytes.push_back(*value);
    }
    if (bytes.size() <= 4) return "The FTDI IDCODE stream is too short to prove one TAP. " + tail;
    for (std::size_t k = 4; k < bytes.size(); ++k) {
        if (bytes[k] != 0xFF) {
            return "The FTDI JTAG chain has another TAP after the first IDCODE (a TAP without IDCODE returns a 0 bit "
                   "in BYPASS). " +
                   tail;
        }
    }
    return std::nullopt;
}

std::string format_mhz(std::uint32_t hz) {
    char text[32];
    const std::uint32_t khz = hz / 1000u + (hz % 1000u >= 500u ? 1u : 0u);  // three decimals, rounded
    std::snprintf(text, sizeof text, "%u.%03u", khz / 1000u, khz % 1000u);
    return text;
}

FtdiIdcodeCheck ftdi_idcode_check(const D2xxApi& api, FtHandle handle, std::uint32_t tck_hz) {
    constexpr std::uint32_t kRecoveryHz = 3'000'000;
    auto first = ftdi_scan_idcodes(api, handle);
    if (first) return FtdiIdcodeCheck{std::move(first), tck_hz, std::nullopt};
    const std::string e1 = first.error();
    const std::string f = format_mhz(tck_hz);
    if (tck_hz <= kRecoveryHz) {
        return FtdiIdcodeCheck{err("No valid JTAG IDCODE at " + f +
                                   " MHz. Check target power, the selected cable channel, TDO/TMS/TCK wiring, and "
                                   "TAP reset. Scan: " +
                                   e1),
                               tck_hz, std::nullopt};
    }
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
    return FtdiIdcodeCheck{std::move(second), kRecoveryHz,
                           "FTDI IDCODE scan recovered after lowering TCK from " + f + " MHz to " + r + " MHz."};
}

}  // namespace qv::backends::ftdi_mpsse