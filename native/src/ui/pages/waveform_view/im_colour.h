#pragma once
// The view's premultiplied colours as ImGui's straight-alpha ones.

#include "waveform/palette.h"
#include "waveform/plot_rules.h"

#include <imgui.h>

namespace qv::ui::pages::waveform_view {

inline ImU32 im_colour(qv::waveform::Rgba premultiplied) {
    const auto c = qv::waveform::unpremultiplied(premultiplied);
    return IM_COL32(c.r, c.g, c.b, c.a);
}

}  // namespace qv::ui::pages::waveform_view
