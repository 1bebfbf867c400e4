/*
 * Records instruction-register updates, data-register shifts and notes as JSON lines in an
 * optional file, and the first two also as counters and in-memory copies. A recording call takes
 * the mutex, passes its line to write_line and moves the event into its vector last. Queries take
 * the same mutex and return copies, so a caller's snapshot stays unchanged while recording goes
 * on.
 */
#include "event_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <nlohmann/json.hpp>

namespace qv::sim {

EventLog::~EventLog() {
    if (fd_ >= 0) ::close(fd_);
}

void EventLog::open_file(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    // A failed open also leaves -1 here, which write_line treats like having no file.
    fd_ = path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

// Callers already hold mutex_, which is not recursive, so locking it here would deadlock.
void EventLog::write_line(const std::string& line) {
    if (fd_ < 0) return;
    // One write per line on an append-only descriptor: lines from several processes that share
    // the file interleave whole, and each is on disk before the call that caused it returns.
    const std::string out = line + "\n";
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(fd_, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Failures other than an interrupting signal drop the rest of the line, and the caller is
        // not told.
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void EventLog::ir_update(IrUpdate event) {
    std::lock_guard lock(mutex_);
    ++ir_count_;
    nlohmann::json j = {{"event", "ir_update"}, {"tap", event.tap},           {"tap_name", event.tap_name},
                        {"value", event.value}, {"instruction", event.instruction}};
    write_line(j.dump());
    // Moving comes last because the JSON above still reads the event's strings.
    if (keep_in_memory_) irs_.push_back(std::move(event));
}

void EventLog::dr_shift(DrShift event) {
    std::lock_guard lock(mutex_);
    ++dr_count_;
    // Without a file the JSON, including a copy of the hex text, is not built at all; the count
    // above still rises.
    if (fd_ >= 0) {
        nlohmann::json j = {{"event", "dr_shift"},
                            {"tap", event.tap},
                            {"tap_name", event.tap_name},
                            {"register", event.register_name},
                            {"instruction", event.instruction},
                            {"bits", event.bit_count},
                            {"all_zero", event.all_zero},
                            {"tdi", event.tdi_hex}};
        write_line(j.dump());
    }
    if (keep_in_memory_) drs_.push_back(std::move(event));
}

void EventLog::note(const std::string& source, const std::string& what) {
    std::lock_guard lock(mutex_);
    nlohmann::json j = {{"event", "note"}, {"source", source}, {"what", what}};
    write_line(j.dump());
}

std::vector<IrUpdate> EventLog::ir_updates() const {
    std::lock_guard lock(mutex_);
    return irs_;
}

std::vector<DrShift> EventLog::dr_shifts() const {
    std::lock_guard lock(mutex_);
    return drs_;
}

std::uint64_t EventLog::ir_update_count() const {
    std::lock_guard lock(mutex_);
    return ir_count_;
}

std::uint64_t EventLog::dr_shift_count() const {
    std::lock_guard lock(mutex_);
    return dr_count_;
}

std::string bits_to_hex(const std::vector<std::uint8_t>& bits) {
    if (bits.empty()) return "0";
    const std::size_t digits = (bits.size() + 3) / 4;
    std::string out(digits, '0');
    static const char* kHex = "0123456789ABCDEF";
    // Digit d takes bits 4d to 4d+3 and is stored from the right. Bits 1,0,1,1,0,1 need two
    // digits: the first four give D, the last two give 2, so the text is "2D".
    for (std::size_t d = 0; d < digits; ++d) {
        int v = 0;
        for (int b = 0; b < 4; ++b) {
            std::size_t i = d * 4 + static_cast<std::size_t>(b);
            if (i < bits.size() && bits[i]) v |= 1 << b;
        }
        out[digits - 1 - d] = kHex[v];
    }
    return out;
}

}  // namespace qv::sim
