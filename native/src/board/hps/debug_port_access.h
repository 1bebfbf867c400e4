#pragma once
// Reading the HPS's ARM JTAG debug port over a line link: IDCODE and DPACC scans, posted reads
// of CTRL/STAT and SELECT with WAIT repeated, and the snapshot a read returns. Every DPACC
// request is a read; nothing is written to the port.

#include <cstdint>
#include <string>
#include <variant>

#include "base/result.h"
#include "board/hps/dap_link.h"

namespace qv::board::hps {

inline constexpr std::uint32_t kHpsDebugPortIdcode = 0x4BA00477;
inline constexpr std::uint8_t kIrDpacc = 0xA;
inline constexpr std::uint8_t kIrIdcode = 0xE;
// Scans of one phase of a posted read before the port counts as busy.
inline constexpr int kMaxDapScans = 65;

struct HpsDebugPortSnapshot {
    std::uint32_t idcode = 0;
    std::uint32_t ctrl_stat = 0;
    std::uint32_t select = 0;
    bool operator==(const HpsDebugPortSnapshot&) const = default;
};

namespace debug_port_errors {
struct IdcodeMismatch {
    std::uint32_t expected = 0;
    std::uint32_t actual = 0;
};
struct NoAck {
    std::uint8_t ack = 0;
};
struct Wait {};
struct Relay {
    std::string text;
};
}  // namespace debug_port_errors

using DebugPortError = std::variant<debug_port_errors::IdcodeMismatch, debug_port_errors::NoAck,
                                    debug_port_errors::Wait, debug_port_errors::Relay>;

std::string dap_error_text(const DebugPortError& error);

enum class DpRegister : std::uint8_t { CtrlStat, Select };

Status<DebugPortError> relay_dap_ir_scan(DapLink& link, std::uint8_t instruction);
Result<std::uint64_t, std::string> relay_dr_request(DapLink& link, std::uint32_t length, std::uint64_t value);
Result<std::uint32_t, DebugPortError> relay_dap_transfer(DapLink& link, DpRegister which);
Result<HpsDebugPortSnapshot, DebugPortError> read_dap_snapshot(DapLink& link);

}  // namespace qv::board::hps
