#pragma once
// A filled, rounded frame around whatever is drawn between begin and end, as tall as that
// content: the content goes on a front layer and the frame is put behind it once its height is
// known.

#include <imgui.h>

#include <string_view>

namespace qv::ui::widgets {

struct CardStyle {
    ImU32 fill = 0;
    ImU32 stroke = 0;  // 0: none
    float rounding = 0;
    ImVec2 padding{0, 0};
};

class CardFrame {
public:
    // `width` includes the padding.
    CardFrame(const CardStyle& style, float width);
    CardFrame(const CardFrame&) = delete;
    CardFrame& operator=(const CardFrame&) = delete;
    // Draws the frame, leaves the cursor below it and names it for the GUI tests.
    void end(std::string_view name);
    ~CardFrame();

    float inner_width() const { return width_ - 2 * style_.padding.x; }

private:
    CardStyle style_;
    float width_;
    ImVec2 start_;
    ImDrawListSplitter layers_;
    bool ended_ = false;
};

}  // namespace qv::ui::widgets
