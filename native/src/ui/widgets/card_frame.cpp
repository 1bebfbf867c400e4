/*
 * Draws the content before the frame yet shows it on top. The constructor splits the window's draw
 * list and opens a group on the front channel; end() measures that group, paints the frame on the
 * back channel and merges. Both must run in the same window, with nested groups closed in between.
 */
#include "ui/widgets/card_frame.h"

#include "ui/widgets/widget_names.h"

namespace qv::ui::widgets {

CardFrame::CardFrame(const CardStyle& style, float width) : style_(style), width_(width) {
    start_ = ImGui::GetCursorScreenPos();
    layers_.Split(ImGui::GetWindowDrawList(), 2);
    layers_.SetCurrentChannel(ImGui::GetWindowDrawList(), 1);
    ImGui::SetCursorScreenPos(ImVec2(start_.x + style_.padding.x, start_.y + style_.padding.y));
    ImGui::BeginGroup();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + inner_width());
}

void CardFrame::end(std::string_view name) {
    // The destructor calls end() as well; this flag stops a second pop and merge.
    if (ended_) return;
    ended_ = true;
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    const ImVec2 end(start_.x + width_, ImGui::GetItemRectMax().y + style_.padding.y);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    layers_.SetCurrentChannel(draw, 0);
    draw->AddRectFilled(start_, end, style_.fill, style_.rounding);
    if (style_.stroke != 0) draw->AddRect(start_, end, style_.stroke, style_.rounding, 0, 1.0f);
    layers_.Merge(draw);
    // Going back to the start lets one Dummy cover the whole card, so layout sees a single item
    // with its padding included.
    ImGui::SetCursorScreenPos(start_);
    ImGui::Dummy(ImVec2(width_, end.y - start_.y));
    if (!name.empty()) name_rect(name, start_, end);
}

CardFrame::~CardFrame() { end({}); }

}  // namespace qv::ui::widgets
