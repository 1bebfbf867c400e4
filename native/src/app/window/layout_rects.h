#pragma once
// Screen rectangles that the layout notes during a frame, read by the tour, the setup guide and
// the Pins drawer handle.

#include <optional>

namespace qv::app {

struct Size2 {
    float width = 0, height = 0;
};

struct Rect {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;

    float width() const { return max_x - min_x; }
    float height() const { return max_y - min_y; }
    float center_y() const { return (min_y + max_y) * 0.5f; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Geometry of the agreement page's column.
struct AgreementColumn {
    float margin = 16;
    float width = 0;
};

struct LayoutRects {
    std::optional<Rect> guide_target;
    std::optional<Rect> activity_bar;
    std::optional<Rect> pins_drawer;
    std::optional<Rect> resolution_readout;
    std::optional<Rect> details;
    std::optional<Rect> system_log;
    // Room with no controls, for the agent activity rows: the top toolbar between its status
    // line and its right-hand controls, and the tab row after its last tab.
    std::optional<Rect> toolbar_free;
    std::optional<Rect> tab_row_free;

    void clear() { *this = LayoutRects{}; }
};

}  // namespace qv::app