#pragma once
// The board-control design inside the simulated DE1-SoC FPGA, behind virtual JTAG instance 0:
// it answers the 256-bit frames of "qm.session.v2" (session tags, a control register that drives
// the LEDs, a status word, a last-result register). Each quartus_stp run is a new process, so the
// design lives in a JSON file between runs (QV_SIM_FPGA_DESIGN); that file also holds the fault
// knobs a test sets: a design that does not answer, a stale or wrong tag or session, a reply with
// a bad check, and what the tool does just after a command lands (killed, hangs, cut short).
//
//   {"state": {"session": "0x…", "sequence": 3, "control": 227, "error": false, "busy": false},
//    "faults": {"no_answer": false, "stale_tag_on": "result", "wrong_session_on": "state",
//               "bad_check_on": "result", "after_command": "kill" | "hang" | "cut", "hang_ms": 20000,
//               "error_after_command": false}}

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv::sim {

struct ControlDesignState {
    std::uint64_t session = 0;  // 0: unbound (freshly configured)
    std::uint32_t sequence = 0;
    std::uint8_t control = 0;
    bool error = false;
    bool busy = false;
    std::uint8_t core_status = 0x5A;
    std::uint8_t inputs = 0x01;  // status bits 10-15: KEY reset released, switch, GPIO
    std::optional<std::uint8_t> last_opcode;  // the last completed command
    std::uint32_t last_sequence = 0;
    std::uint32_t last_value = 0;
    std::uint64_t previous_tag = 0;  // the tag of the frame before the last one
    std::uint64_t commands = 0;      // commands executed, for tests
};

struct ControlDesignFaults {
    bool no_answer = false;
    std::string stale_tag_on;      // "discover", "state", "result", "initialize"
    std::string wrong_session_on;
    std::string bad_check_on;
    std::string after_command;     // "kill", "hang", "cut"
    bool error_after_command = false;  // the design raises its error flag as it executes a command
    std::uint64_t hang_ms = 20'000;
};

class ControlDesign {
public:
    // A fresh design when the file is missing; an error text when it cannot be read.
    static std::optional<ControlDesign> load(const std::filesystem::path& path, std::string& error);
    bool save(const std::filesystem::path& path) const;

    void shift_ir(std::uint32_t value) { ir_ = value; }
    // One 256-bit data shift: the capture (the reply register, old data) as 64 hex digits; the
    // frame shifted in is then taken by the design unless the instruction reads the reply.
    std::string shift_dr(std::string_view hex_in);
    // Whether the last data shift executed a command (WRITE_CONTROL, READ_STATUS, CLEAR_ERRORS).
    bool command_landed() const { return command_landed_; }

    const ControlDesignState& state() const { return state_; }
    const ControlDesignFaults& faults() const { return faults_; }

private:
    void take(std::string_view hex_in);

    ControlDesignState state_;
    ControlDesignFaults faults_;
    std::uint32_t ir_ = 15;
    std::string reply_ = std::string(64, '0');
    bool command_landed_ = false;
};

}  // namespace qv::sim
