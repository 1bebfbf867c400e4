#pragma once
// A one-line text cut to the room it has: whole characters only, an ellipsis where it was cut,
// and whether it was, so that the drawing shows the whole text on hover.

#include <functional>
#include <string>
#include <string_view>

namespace qv::app::view {

inline constexpr std::string_view CLIP_MARK = "\u2026";

struct FittedText {
    std::string shown;
    bool clipped = false;
    friend bool operator==(const FittedText&, const FittedText&) = default;
};

// `measure` gives the drawn width of a text. A text that fits is shown whole; otherwise the
// longest head that fits with the mark after it (only the mark when no character fits, nothing
// when not even the mark does).
FittedText fit_text(std::string_view text, float width, const std::function<float(std::string_view)>& measure);

}  // namespace qv::app::view
