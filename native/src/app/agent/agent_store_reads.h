#pragma once
// The main waveform's retained samples as the agent's edge and timing requests read them without
// waiting for a frame. Nothing changes the store between two frames, so the frame leaves a pinned
// view of it here as it ends (capture/retained_snapshot.h: the shared chunks of sample addresses,
// nothing copied) and takes it back as the next one starts, before anything may move a sample. A
// request that comes while a frame runs waits for its end.

#include "base/result.h"
#include "capture/retained_snapshot.h"
#include "model/history_sample.h"
#include "model/jtag_device.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

// What an edge or timing request reads, all from the same moment: the retained samples as
// WaveformHistory::collect_complete gives them, the selected device's pins and the source.
struct StoreReading {
    Result<std::vector<model::HistorySample>, std::string> samples = std::vector<model::HistorySample>{};
    std::vector<model::Pin> pins;
    std::string source;
    std::vector<model::CaptureSegment> segments;  // the captures the samples come from
};

class AgentStoreReads {
public:
    // UI thread, as a frame ends: readers take this view until close().
    void open(Result<capture::RetainedSnapshot, std::string> retained, std::vector<model::Pin> pins, std::string source,
              std::vector<model::CaptureSegment> segments);
    // UI thread, before anything may change the store: waits for the readers still copying
    // memory samples, then lets the store's memory go. A reader never waits on the UI thread.
    void close();
    // Any thread: waits up to `wait` for a frame to end; none when no view was left in time, or
    // when no frame ever left one (the caller then asks the frame).
    std::optional<StoreReading> read(std::chrono::milliseconds wait) const;

private:
    struct Left {
        Result<capture::RetainedSnapshot, std::string> retained;
        std::vector<model::Pin> pins;
        std::string source;
        std::vector<model::CaptureSegment> segments;
    };
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::optional<Left> left_;
    mutable std::uint32_t copying_ = 0;
    bool ever_opened_ = false;
};

}  // namespace qv::app
