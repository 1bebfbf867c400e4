#pragma once
// Progress of one waveform load: a running maximum, so a load never reports a
// percentage twice or goes backwards.

#include <cstdint>
#include <functional>

namespace qv::formats {

using ProgressSink = std::function<void(std::uint8_t percent)>;

class LoadProgress {
public:
    LoadProgress() = default;
    explicit LoadProgress(ProgressSink sink) : sink_(std::move(sink)) {}

    // Passes `percent` on only when it is larger than the last value passed on.
    void report(std::uint8_t percent) {
        if (percent <= last_) return;
        last_ = percent;
        if (sink_) sink_(percent);
    }
    std::uint8_t last() const { return last_; }

private:
    ProgressSink sink_;
    std::uint8_t last_ = 0;
};

}  // namespace qv::formats