#pragma once
// The capture's settings, as the Settings window and a saved workspace hold them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

struct CaptureSettings {
    std::uint32_t tck_hz = 15'000'000;
    std::uint64_t sample_interval_us = 1000;
    std::uint64_t scan_batch_size = 64;
    std::uint64_t scan_buffer_capacity = 32'768;
    bool follow_tail = true;  // the "Follow live capture" preference
    // Where BSDLs of the chain's other TAPs are looked up by IDCODE; empty: nowhere.
    std::string bsdl_folder;
    // IR lengths the user gave per listed TAP (the Device page, the agent); nothing: not given.
    std::vector<std::optional<std::uint32_t>> given_ir_lengths;
};

}  // namespace qv::app
