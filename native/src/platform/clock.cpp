/*
 * Reads the monotonic clock against an instant captured during static initialisation, and formats
 * local time by cutting the pattern at each "%:z". The text between those marks goes through
 * strftime piece by piece, while the offset is written by hand from the same broken-down time, so
 * all parts of one result describe the same moment.
 */
#include "platform/clock.h"

#include <cstdio>
#include <ctime>
#include <cstdlib>

namespace qv::platform {
namespace {

const MonotonicInstant start_instant = MonotonicClock::now();

// The sign is taken first so that the divisions work on a positive number: -12600 gives '-', then
// 12600 / 3600 = 3 and 1800 / 60 = 30, hence "-03:30". Leftover seconds are dropped.
std::string colon_offset(const std::tm& local) {
    long offset = local.tm_gmtoff;  // seconds east of UTC
    const char sign = offset < 0 ? '-' : '+';
    offset = std::labs(offset);
    const long hours = offset / 3600;
    const long minutes = (offset % 3600) / 60;
    char text[48];
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", sign, hours, minutes);
    return text;
}

// strftime on one pattern piece that holds no "%:z".
std::string strftime_piece(const std::string& piece, const std::tm& local) {
    if (piece.empty()) return {};
    // strftime returns 0 both when the text does not fit and when it is empty, so a zero is
    // retried with four times the room, for four attempts in total. The 8-byte pattern "%Y-%m-%d"
    // starts at 64 + 64 = 128 bytes and could grow to 8192.
    std::string out(64 + piece.size() * 8, '\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::size_t written = std::strftime(out.data(), out.size(), piece.c_str(), &local);
        if (written > 0) {
            out.resize(written);
            return out;
        }
        out.resize(out.size() * 4);
    }
    return {};  // patterns such as "%p" in some locales can legitimately produce nothing
}

}  // namespace

MonotonicInstant monotonic_now() { return MonotonicClock::now(); }

MonotonicInstant process_start_instant() { return start_instant; }

std::chrono::nanoseconds time_since_start() {
    const auto now = MonotonicClock::now();
    // A reading that is not later than the start gives zero, so the result cannot be negative.
    return now > start_instant ? now - start_instant : std::chrono::nanoseconds::zero();
}

std::string format_local_time(std::string_view pattern, std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);

    std::string out;
    std::string piece;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            // Tested before the general pair below, which would otherwise take "%:" and leave the
            // z as plain text. The piece so far is formatted first to keep the output in pattern
            // order.
            if (pattern.compare(i, 3, "%:z") == 0) {
                out += strftime_piece(piece, local);
                piece.clear();
                out += colon_offset(local);
                i += 2;
                continue;
            }
            piece += pattern[i];
            piece += pattern[i + 1];  // keeps "%%" together so it is not read as "%:z"
            ++i;
            continue;
        }
        piece += pattern[i];
    }
    out += strftime_piece(piece, local);
    return out;
}

std::string format_local_now(std::string_view pattern) {
    return format_local_time(pattern, std::chrono::system_clock::now());
}

}  // namespace qv::platform
