#pragma once
// The capture's settings, as the Settings window and a saved workspace hold them.

#include <cstdint>

namespace qv::app {

struct CaptureSettings {
    std::uint32_t tck_hz = 15'000'000;
    std::uint64_t sample_interval_us = 1000;
    std::uint64_t scan_batch_size = 64;
    std::uint64_t scan_buffer_capacity = 32'768;
    bool follow_tail = true;  // the "Follow live capture" preference
};

}  // namespace qv::app
