#pragma once
// Time: the monotonic clock measured from process start-up, and local date/time formatting.

#include <chrono>
#include <string>
#include <string_view>

namespace qv::platform {

using MonotonicClock = std::chrono::steady_clock;
using MonotonicInstant = MonotonicClock::time_point;

MonotonicInstant monotonic_now();

// The instant the process started (taken during static initialisation).
MonotonicInstant process_start_instant();

// Time since process start-up.
std::chrono::nanoseconds time_since_start();

// strftime-style formatting in local time. "%:z" becomes the offset from UTC as +HH:MM or
// -HH:MM (glibc's strftime leaves it as written).
std::string format_local_time(std::string_view pattern, std::chrono::system_clock::time_point when);

std::string format_local_now(std::string_view pattern);

}  // namespace qv::platform