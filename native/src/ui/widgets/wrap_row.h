#pragma once
// A horizontal row whose items flow onto a new line when the next one would pass the right
// edge of the window's content region (ImGui has no flow layout of its own).

#include <imgui.h>

namespace qv::ui::widgets {

class WrapRow {
public:
    explicit WrapRow(float gap = 8.0f) : gap_(gap) {}
    // Call before each item with the width it will take.
    void next(float width);

private:
    float gap_;
    bool first_ = true;
};

}  // namespace qv::ui::widgets
