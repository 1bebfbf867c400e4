#include "event_log.h"

#include <nlohmann/json.hpp>

namespace qv::sim {

EventLog::~EventLog() {
    if (file_) std::fclose(file_);
}

void EventLog::open_file(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = path.empty() ? nullptr : std::fopen(path.c_str(), "ae");
}

void EventLog::write_line(const std::string& line) {
    if (!file_) return;
    // One fwrite and a flush per line keeps lines whole when several processes append.
    std::string out = line + "\n";
    std::fwrite(out.data(), 1, out.size(), file_);
    std::fflush(file_);
}

void EventLog::ir_update(IrUpdate event) {
    std::lock_guard lock(mutex_);
    ++ir_count_;
    nlohmann::json j = {{"event", "ir_update"}, {"tap", event.tap},           {"tap_name", event.tap_name},
                        {"value", event.value}, {"instruction", event.instruction}};
    write_line(j.dump());
    if (keep_in_memory_) irs_.push_back(std::move(event));
}

void EventLog::dr_shift(DrShift event) {
    std::lock_guard lock(mutex_);
    ++dr_count_;
    if (file_) {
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
