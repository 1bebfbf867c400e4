#include "backends/ftdi_mpsse/mpsse_scan_commands.h"

namespace qv::backends::ftdi_mpsse {
namespace {

constexpr std::uint8_t kBytesOut = 0x19;
constexpr std::uint8_t kBitsOut = 0x1B;
constexpr std::uint8_t kBytesInOut = 0x39;
constexpr std::uint8_t kBitsInOut = 0x3B;
constexpr std::uint8_t kTmsOut = 0x4B;
constexpr std::uint8_t kTmsInOut = 0x6B;
constexpr std::uint8_t kSendImmediate = 0x87;

std::size_t bytes_for(std::uint32_t bits) { return (static_cast<std::size_t>(bits) + 7) / 8; }

void push_length16(std::vector<std::uint8_t>& out, std::size_t count) {
    const std::size_t encoded = count - 1;
    out.push_back(static_cast<std::uint8_t>(encoded & 0xFF));
    out.push_back(static_cast<std::uint8_t>((encoded >> 8) & 0xFF));
}

// TDI level for the final bit, carried in bit 7 of the TMS command operand, with TMS = 1.
std::uint8_t last_bit_operand(std::uint8_t holding_byte, std::uint32_t bit_in_byte) {
    return static_cast<std::uint8_t>((((holding_byte >> bit_in_byte) & 1) << 7) | 0x01);
}

}  // namespace

std::optional<std::string> check_mpsse_scan_data(std::span<const std::uint8_t> ir_bytes,
                                                 std::span<const std::uint8_t> dr_fill,
                                                 const MpsseScanGeometry& geometry) {
    if (geometry.ir_length == 0 || ir_bytes.size() < bytes_for(geometry.ir_length))
        return std::string("Invalid IR data for scan session");
    if (geometry.dr_length == 0 || dr_fill.size() < bytes_for(geometry.dr_length))
        return std::string("Invalid DR data for scan session");
    if (geometry.ir_length > kMaxMpsseShiftBits || geometry.dr_length > kMaxMpsseShiftBits)
        return std::string("IR or DR length is longer than one MPSSE command can shift");
    return std::nullopt;
}

void append_ir_load(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> ir_bytes,
                    std::uint32_t ir_length) {
    const std::size_t q = (ir_length - 1) / 8;
    const std::uint32_t r = (ir_length - 1) % 8;
    out.insert(out.end(), {kTmsOut, 0x04, 0xFF});  // Test-Logic-Reset
    out.insert(out.end(), {kTmsOut, 0x00, 0x00});  // Run-Test/Idle
    out.insert(out.end(), {kTmsOut, 0x03, 0x03});  // Select-DR, Select-IR, Capture-IR, Shift-IR
    if (q > 0) {
        out.push_back(kBytesOut);
        push_length16(out, q);
        out.insert(out.end(), ir_bytes.begin(), ir_bytes.begin() + static_cast<std::ptrdiff_t>(q));
    }
    if (r > 0) out.insert(out.end(), {kBitsOut, static_cast<std::uint8_t>(r - 1), ir_bytes[q]});
    // The byte that holds the instruction's last bit, not whatever the caller put after it.
    out.insert(out.end(), {kTmsOut, 0x00, last_bit_operand(ir_bytes[q], r)});  // Exit1-IR
    out.insert(out.end(), {kTmsOut, 0x01, 0x01});                              // Update-IR, Run-Test/Idle
}

namespace {

// From Shift-xR: the register's bits in while they come out, the last with TMS, then Update and
// Run-Test/Idle.
void append_read_shift(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> fill, std::uint32_t length) {
    const std::size_t n = (length - 1) / 8;
    const std::uint32_t s = (length - 1) % 8;
    if (n > 0) {
        out.push_back(kBytesInOut);
        push_length16(out, n);
        out.insert(out.end(), fill.begin(), fill.begin() + static_cast<std::ptrdiff_t>(n));
    }
    if (s > 0) out.insert(out.end(), {kBitsInOut, static_cast<std::uint8_t>(s - 1), fill[n]});
    out.insert(out.end(), {kTmsInOut, 0x00, last_bit_operand(fill[n], s)});  // Exit1 with a read
    out.insert(out.end(), {kTmsOut, 0x01, 0x01});                             // Update, Run-Test/Idle
}

}  // namespace

void append_dr_scan(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> dr_fill,
                    std::uint32_t dr_length) {
    out.insert(out.end(), {kTmsOut, 0x02, 0x01});  // Select-DR, Capture-DR, Shift-DR
    append_read_shift(out, dr_fill, dr_length);
}

std::vector<std::uint8_t> build_ir_path_read_command(std::span<const std::uint8_t> tdi, std::uint32_t length) {
    std::vector<std::uint8_t> out;
    out.insert(out.end(), {kTmsOut, 0x04, 0xFF});  // Test-Logic-Reset
    out.insert(out.end(), {kTmsOut, 0x00, 0x00});  // Run-Test/Idle
    out.insert(out.end(), {kTmsOut, 0x03, 0x03});  // Select-DR, Select-IR, Capture-IR, Shift-IR
    append_read_shift(out, tdi, length);
    out.push_back(kSendImmediate);
    return out;
}

std::vector<std::uint8_t> build_scan_batch_command(std::span<const std::uint8_t> ir_bytes,
                                                   std::span<const std::uint8_t> dr_fill,
                                                   const MpsseScanGeometry& geometry, std::size_t scans,
                                                   bool first_batch) {
    std::vector<std::uint8_t> out;
    out.reserve(ir_bytes.size() + scans * (dr_fill.size() + 16) + 16);
    if (first_batch) append_ir_load(out, ir_bytes, geometry.ir_length);
    for (std::size_t i = 0; i < scans; ++i) append_dr_scan(out, dr_fill, geometry.dr_length);
    out.push_back(kSendImmediate);
    return out;
}

std::vector<std::uint8_t> rebuild_dr_bytes(std::span<const std::uint8_t> chunk, std::uint32_t dr_length) {
    const std::size_t n = (dr_length - 1) / 8;
    const std::uint32_t s = (dr_length - 1) % 8;
    std::vector<std::uint8_t> out(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) out[i] = chunk[i];
    if (s == 0) {
        // The last bit, read by the TMS command, arrives in bit 7.
        out[n] = static_cast<std::uint8_t>(chunk[n] >> 7);
    } else {
        // The s bits of the bit command sit in the top of chunk[n]; the last bit follows them.
        const std::uint32_t joined = (static_cast<std::uint32_t>(chunk[n + 1] >> 7) << 8) | chunk[n];
        out[n] = static_cast<std::uint8_t>(((joined << s) >> 8) & 0xFF);
    }
    return out;
}

}  // namespace qv::backends::ftdi_mpsse