#pragma once
// The view's premultiplied colours as ImGui's straight-alpha ones.

#include "waveform/palette.h"

#include <imgui.h>

#include <algorithm>

namespace qv::ui::pages::waveform_view {

inline ImU32 straight_colour(qv::waveform::Rgba c) {
    if (c.a == 0) return IM_COL32(0, 0, 0, 0);
    auto channel = [&](std::uint8_t v) { return static_cast<unsigned>(std::min(255, v * 255 / c.a)); };
    return IM_COL32(channel(c.r), channel(c.g), channel(c.b), c.a);
}

}  // namespace qv::ui::pages::waveform_view
