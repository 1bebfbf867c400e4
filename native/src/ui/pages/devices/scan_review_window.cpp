/*
 * Asks the user to confirm a scan instruction before a capture goes on. While the prompt is up,
 * each frame derives the review from the selected device, draws the window and passes one answer
 * to the capture controller. The answer starts as Pending and changes on a button click or when
 * the window is closed.
 */
#include "ui/pages/devices/scan_review_window.h"

#include "app/capture/scan_review.h"
#include "i18n/translate.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::devices {

void scan_review_window(app::CaptureController& capture, const app::CaptureRoads& roads, bool chinese) {
    if (!capture.scan_review_prompt()) return;
    const auto review = app::scan_review_of(roads.selected_device());
    auto answer = app::ScanReviewAnswer::Pending;
    if (review) {
        bool open = true;
        // A height of 0 lets ImGui fit the window to its text, which differs in length between
        // languages.
        ImGui::SetNextWindowSize(ImVec2(520, 0), ImGuiCond_Appearing);
        const std::string title = widgets::tr("Review scan instruction") + "###scan-review-window";
        if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
            ImGui::PushTextWrapPos(0);
            widgets::text_view(widgets::tr("This device came from a workspace file, not from a BSDL you imported."));
            widgets::text_view(i18n::translate_fill(chinese, "Starting a capture will shift {instruction} ({bits}) into {device}.",
                                                    {{"instruction", review->instruction}, {"bits", review->bits}, {"device", review->device}}));
            widgets::coloured_text(IM_COL32(165, 165, 165, 255),
                                   widgets::tr("Continue only if you trust this file. Otherwise cancel and import the device's BSDL."));
            ImGui::PopTextWrapPos();
            if (ImGui::Button((widgets::tr("Cancel") + "##scan-review-cancel").c_str())) answer = app::ScanReviewAnswer::Cancel;
            widgets::name_last_item("review.cancel");
            ImGui::SameLine();
            if (ImGui::Button((widgets::tr("Continue") + "##scan-review-continue").c_str())) answer = app::ScanReviewAnswer::Continue;
            widgets::name_last_item("review.continue");
        }
        ImGui::End();
        // Closing by the title bar counts as Cancel, but a button clicked in the same frame keeps
        // its answer.
        if (!open && answer == app::ScanReviewAnswer::Pending) answer = app::ScanReviewAnswer::Cancel;
    }
    // Also reached with Pending, both while the user has not chosen and when the selected device
    // gives no review.
    capture.answer_scan_review(roads, answer);
}

}  // namespace qv::ui::pages::devices
