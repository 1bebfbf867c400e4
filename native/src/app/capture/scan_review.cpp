/*
 * Decides whether a device's SAMPLE instruction needs the user's consent, and acts on the answer.
 */
#include "app/capture/scan_review.h"

#include "app/capture/capture_controller.h"
#include "app/view/device_manager.h"

namespace qv::app {

std::optional<ScanReview> scan_review_of(const model::JtagDevice& device) {
    if (!device.sample_instruction || !device.sample_needs_review) return std::nullopt;
    const auto& sample = *device.sample_instruction;
    return ScanReview{sample.name, view::instruction_bits(sample.value, device.ir_length), device.name};
}

void CaptureController::answer_scan_review(const CaptureRoads& roads, ScanReviewAnswer answer) {
    if (!state_.scan_review_prompt) return;
    // The device is looked at afresh: if it no longer needs a review, the prompt closes without a
    // scan.
    if (!scan_review_of(roads.selected_device()) || answer == ScanReviewAnswer::Cancel) {
        state_.scan_review_prompt = false;
        return;
    }
    if (answer != ScanReviewAnswer::Continue) return;
    state_.scan_review_prompt = false;
    // Cleared before start_scan runs, so scan_review_of finds nothing more to ask for this device.
    roads.selected_device().sample_needs_review = false;
    start_scan(roads);
}

}  // namespace qv::app
