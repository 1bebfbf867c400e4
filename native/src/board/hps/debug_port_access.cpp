/*
 * Turns debug port scans into text requests on a DapLink and decodes the hexadecimal replies. A
 * snapshot checks the IDCODE, makes two posted reads through DPACC, then reads the IDCODE again.
 * The link's `selected_ir` is the only state kept between calls, and it lets consecutive DPACC
 * reads share one IR scan. A failure at any step ends the snapshot and reaches the caller as a
 * DebugPortError.
 */
#include "board/hps/debug_port_access.h"

#include <cstdio>

#include "base/ascii_text.h"
#include "base/integer_text.h"

namespace qv::board::hps {
namespace {

constexpr std::uint64_t kAckOk = 0b010;
constexpr std::uint64_t kAckWait = 0b001;
// Bit 0 marks a read and bits 2:1 hold address bits 3:2, so 0x7 reads address 0xC, RDBUFF.
constexpr std::uint64_t kReadRdbuff = 0x7;

// One phase of a posted read: the same scan while the port answers WAIT.
Result<std::uint64_t, DebugPortError> scan_until_answered(DapLink& link, std::uint64_t request) {
    // A WAIT means the port did not take the request, so the identical scan is sent again; 65
    // WAITs in a row give the Wait error.
    for (int scan = 0; scan < kMaxDapScans; ++scan) {
        auto reply = relay_dr_request(link, 35, request);
        if (!reply) return err(DebugPortError(debug_port_errors::Relay{std::move(reply.error())}));
        // A 35-bit reply holds the ACK in its low three bits and the 32 data bits above it.
        const std::uint64_t ack = *reply & 0b111;
        if (ack == kAckWait) continue;
        if (ack != kAckOk) return err(DebugPortError(debug_port_errors::NoAck{static_cast<std::uint8_t>(ack)}));
        return *reply;
    }
    return err(DebugPortError(debug_port_errors::Wait{}));
}

Result<std::uint32_t, DebugPortError> read_idcode(DapLink& link) {
    if (auto selected = relay_dap_ir_scan(link, kIrIdcode); !selected) return err(std::move(selected.error()));
    auto idcode = relay_dr_request(link, 32, 0);
    if (!idcode) return err(DebugPortError(debug_port_errors::Relay{std::move(idcode.error())}));
    return static_cast<std::uint32_t>(*idcode);
}

}  // namespace

std::string dap_error_text(const DebugPortError& error) {
    if (const auto* mismatch = std::get_if<debug_port_errors::IdcodeMismatch>(&error))
        return "IDCODE read back " + base::upper_hex8(mismatch->actual) + " instead of " + base::upper_hex8(mismatch->expected) +
               ": the instruction did not reach this TAP";
    if (const auto* no_ack = std::get_if<debug_port_errors::NoAck>(&error)) {
        std::string bits;
        // Highest bit first, so an ACK of 4 prints as "100".
        for (int bit = 2; bit >= 0; --bit) bits.push_back(((no_ack->ack >> bit) & 1) ? '1' : '0');
        return "The debug port did not acknowledge (ACK " + bits + ")";
    }
    if (std::holds_alternative<debug_port_errors::Wait>(error))
        return "The debug port stayed busy (WAIT); another debugger may be using it";
    return std::get<debug_port_errors::Relay>(error).text;
}

Status<DebugPortError> relay_dap_ir_scan(DapLink& link, std::uint8_t instruction) {
    // The port keeps its instruction between DR scans, so a repeated selection needs no exchange.
    if (link.selected_ir == instruction) return ok_unit();
    // Forgotten before the exchange: after a failure the IR's content is unknown, and a remembered
    // value would make the next call skip a scan it needs.
    link.selected_ir.reset();
    const std::string request = std::string("IR ") + (instruction == kIrDpacc ? "A" : "E");
    auto reply = link.exchange(request, "QM_DAP_IR=");
    if (!reply) return err(DebugPortError(debug_port_errors::Relay{std::move(reply.error())}));
    if (*reply != "OK")
        return err(DebugPortError(debug_port_errors::Relay{"Unexpected relay reply to an IR scan: " + *reply}));
    link.selected_ir = instruction;
    return ok_unit();
}

Result<std::uint64_t, std::string> relay_dr_request(DapLink& link, std::uint32_t length, std::uint64_t value) {
    // For the two lengths used here, 32 bits take 8 digits and 35 bits take 9; the script matches
    // requests on exactly these widths.
    const int digits = length % 4 == 0 ? 8 : 9;
    char hex[24];
    std::snprintf(hex, sizeof hex, "%0*llX", digits, static_cast<unsigned long long>(value));
    auto reply = link.exchange("DR " + std::to_string(length) + " " + hex, "QM_DAP_DR=");
    if (!reply) return err(std::move(reply.error()));
    bool well_formed = reply->size() == static_cast<std::size_t>(digits);
    std::uint64_t read = 0;
    for (char c : *reply) {
        const int digit = base::hex_digit_value(c);
        if (digit < 0) well_formed = false;
        // A bad character is shifted in as 0 only to keep the loop going; the flag rejects the
        // whole reply afterwards.
        read = (read << 4) | static_cast<std::uint64_t>(digit < 0 ? 0 : digit);
    }
    if (!well_formed) return err("Malformed relay data: " + *reply);
    // Nine digits carry 36 bits, so a 35-bit read drops the top one. A shift by 64 would be
    // undefined, hence the separate case.
    return length >= 64 ? read : read & ((std::uint64_t{1} << length) - 1);
}

Result<std::uint32_t, DebugPortError> relay_dap_transfer(DapLink& link, DpRegister which) {
    if (auto selected = relay_dap_ir_scan(link, kIrDpacc); !selected) return err(std::move(selected.error()));
    // Encoded like the RDBUFF request: 0x3 reads address 4 (CTRL/STAT) and 0x5 reads address 8
    // (SELECT).
    const std::uint64_t request = which == DpRegister::CtrlStat ? 0x3 : 0x5;
    // Reads are posted: the data of this scan does not belong to this request, so only its ACK
    // matters. The next scan, of RDBUFF, brings the value.
    if (auto requested = scan_until_answered(link, request); !requested) return err(std::move(requested.error()));
    auto result = scan_until_answered(link, kReadRdbuff);
    if (!result) return err(std::move(result.error()));
    // Drops the ACK and leaves 32 bits: 0x780000002 has ACK 010 and yields 0xF0000000.
    return static_cast<std::uint32_t>(*result >> 3);
}

Result<HpsDebugPortSnapshot, DebugPortError> read_dap_snapshot(DapLink& link) {
    auto first = read_idcode(link);
    if (!first) return err(std::move(first.error()));
    // Checked before any DPACC scan, so register values are read only once the expected TAP has
    // answered.
    if (*first != kHpsDebugPortIdcode)
        return err(DebugPortError(debug_port_errors::IdcodeMismatch{kHpsDebugPortIdcode, *first}));
    auto ctrl_stat = relay_dap_transfer(link, DpRegister::CtrlStat);
    if (!ctrl_stat) return err(std::move(ctrl_stat.error()));
    auto select = relay_dap_transfer(link, DpRegister::Select);
    if (!select) return err(std::move(select.error()));
    // The IR now holds DPACC, so this selects IDCODE afresh; the snapshot carries this second
    // reading, not the first.
    auto idcode = read_idcode(link);
    if (!idcode) return err(std::move(idcode.error()));
    return HpsDebugPortSnapshot{*idcode, *ctrl_stat, *select};
}

}  // namespace qv::board::hps
