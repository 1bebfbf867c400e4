#pragma once
// The review that stands between Start Scan and the cable when the selected device's SAMPLE
// instruction came from a workspace file rather than from a BSDL the user imported.

#include "model/jtag_device.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qv::app {

// What the review window names: the instruction, its bits as shifted, and the device.
struct ScanReview {
    std::string instruction, bits, device;
    friend bool operator==(const ScanReview&, const ScanReview&) = default;
};

// The review the device needs, or nothing when its SAMPLE instruction needs none.
std::optional<ScanReview> scan_review_of(const model::JtagDevice& device);

enum class ScanReviewAnswer : std::uint8_t { Pending = 0, Continue = 1, Cancel = 2 };

}  // namespace qv::app
