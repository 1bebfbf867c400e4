#pragma once
// Thins the download's progress to about one message per 512 KiB, besides the first, the one at
// the announced size and the final one; those three always go out, the others may be dropped
// when the UI is behind.

#include <cstdint>
#include <functional>
#include <optional>

#include "updater/update_events.h"

namespace qv::updater {

inline constexpr std::uint64_t kProgressStep = 512 * 1024;

class ProgressReporter {
public:
    // `send` delivers one report, waiting for room when `wait` is set; false when not delivered.
    using Send = std::function<bool(const DownloadProgress&, bool wait)>;
    ProgressReporter(Send send, std::function<void()> repaint) : send_(std::move(send)), repaint_(std::move(repaint)) {}

    void report(const DownloadProgress& progress);

private:
    Send send_;
    std::function<void()> repaint_;
    std::optional<bool> last_finished_;
    std::uint64_t last_count_ = 0;
};

}  // namespace qv::updater
