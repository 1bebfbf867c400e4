/*
 * Keeps the next item on the current line if the last item's right edge, the gap and the new width
 * fit; otherwise ImGui's normal line break stands.
 */
#include "ui/widgets/wrap_row.h"

namespace qv::ui::widgets {

void WrapRow::next(float width) {
    if (first_) {
        first_ = false;
        return;
    }
    const float after_last = ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + ImGui::GetScrollX() + gap_;
    if (after_last + width <= ImGui::GetWindowContentRegionMax().x) ImGui::SameLine(0, gap_);
}

}  // namespace qv::ui::widgets
