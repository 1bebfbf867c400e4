/*
 * Supplies the frame clock: a fixed time repeats on every call, otherwise the system clock is read
 * afresh.
 */
#include "testing/headless_window.h"

namespace qv::testing {

std::optional<std::uint64_t> HeadlessWindow::now_unix_ms() const {
    if (fixed_now_unix_ms_) return fixed_now_unix_ms_;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

}  // namespace qv::testing
