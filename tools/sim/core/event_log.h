#pragma once
// What the simulated chain did, for tests to assert on: every instruction-register update with
// the instruction it selected, and every data-register shift with the bits that went in at TDI.
// Kept in memory and, when a path is given, appended to a file as one JSON object per line so
// that tests can read what a child process did (QV_SIM_LOG).

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qv::sim {

struct IrUpdate {
    int tap = 0;
    std::string tap_name;
    std::uint64_t value = 0;
    std::string instruction;  // name from the device's opcodes, "" when unknown
};

struct DrShift {
    int tap = 0;
    std::string tap_name;
    std::string register_name;  // BOUNDARY, IDCODE, BYPASS
    std::string instruction;
    std::uint64_t bit_count = 0;
    bool all_zero = true;    // every TDI bit was 0
    std::string tdi_hex;     // TDI bits, first shifted bit in the lowest position, MSB first text
};

class EventLog {
public:
    EventLog() = default;
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Appends JSON lines to the file as well (opened in append mode, created when missing),
    // closing the file written so far. Empty path: memory only. Opening again re-reads the path,
    // so a file that was removed and created anew since is the one written.
    void open_file(const std::string& path);
    void set_keep_in_memory(bool keep) { keep_in_memory_ = keep; }

    void ir_update(IrUpdate event);
    void dr_shift(DrShift event);
    // A free-form note from the D2XX or tool layer ("d2xx", "FT_Open", "status 0").
    void note(const std::string& source, const std::string& what);

    std::vector<IrUpdate> ir_updates() const;
    std::vector<DrShift> dr_shifts() const;
    std::uint64_t ir_update_count() const;
    std::uint64_t dr_shift_count() const;

private:
    void write_line(const std::string& line);

    mutable std::mutex mutex_;
    bool keep_in_memory_ = true;
    int fd_ = -1;
    std::vector<IrUpdate> irs_;
    std::vector<DrShift> drs_;
    std::uint64_t ir_count_ = 0;
    std::uint64_t dr_count_ = 0;
};

// Bits (one per element, element 0 shifted first) as upper-case hex, most significant digit
// first, exactly ceil(n / 4) digits ("0" for no bits).
std::string bits_to_hex(const std::vector<std::uint8_t>& bits);

}  // namespace qv::sim
