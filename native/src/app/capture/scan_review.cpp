#include "app/capture/scan_review.h"

#include "app/capture/capture_operations.h"
#include "app/main_app.h"
#include "app/view/device_manager.h"

namespace qv::app {

std::optional<ScanReview> scan_review_of(const model::JtagDevice& device) {
    if (!device.sample_instruction || !device.sample_needs_review) return std::nullopt;
    const auto& sample = *device.sample_instruction;
    return ScanReview{sample.name, view::instruction_bits(sample.value, device.ir_length), device.name};
}

void answer_scan_review(MainApp& app, ScanReviewAnswer answer) {
    if (!app.window().workspace_trust_prompt()) return;
    if (!scan_review_of(app.model().selected_device()) || answer == ScanReviewAnswer::Cancel) {
        app.window().set_workspace_trust_prompt(false);
        return;
    }
    if (answer != ScanReviewAnswer::Continue) return;
    app.window().set_workspace_trust_prompt(false);
    app.model().selected_device().sample_needs_review = false;
    start_scan(app);
}

}  // namespace qv::app
