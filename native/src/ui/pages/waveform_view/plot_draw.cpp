#include "ui/pages/waveform_view/plot_draw.h"

#include "waveform/plot_rules.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace qv::ui::pages::waveform_view {

ImFont* font_for(std::string_view text, ImFont* preferred, ImFont* fallback) {
    if (preferred == nullptr) return fallback;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (at < end) {
        if (static_cast<unsigned char>(*at) < 0x80) {
            ++at;
            continue;
        }
        unsigned int c = 0;
        const int n = ImTextCharFromUtf8(&c, at, end);
        if (n <= 0) break;
        at += n;
        if (c <= IM_UNICODE_CODEPOINT_MAX && preferred->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr)
            return fallback;
    }
    return preferred;
}

ImVec4 text_at(ImDrawList& draw, ImFont* font, float size, ImVec2 pos, Anchor anchor, ImU32 colour,
               std::string_view text) {
    if (font == nullptr) font = ImGui::GetFont();
    const ImVec2 box = text_size(font, size, text);
    ImVec2 at = pos;
    switch (anchor) {
        case Anchor::LeftTop: break;
        case Anchor::LeftCentre: at.y -= box.y * 0.5f; break;
        case Anchor::CentreTop: at.x -= box.x * 0.5f; break;
        case Anchor::CentreCentre: at = ImVec2(pos.x - box.x * 0.5f, pos.y - box.y * 0.5f); break;
        case Anchor::RightCentre: at = ImVec2(pos.x - box.x, pos.y - box.y * 0.5f); break;
    }
    // Whole points keep the glyphs sharp.
    at = ImVec2(static_cast<float>(static_cast<int>(at.x + 0.5f)), static_cast<float>(static_cast<int>(at.y + 0.5f)));
    if (!text.empty()) draw.AddText(font, size, at, colour, text.data(), text.data() + text.size());
    return ImVec4(at.x, at.y, at.x + box.x, at.y + box.y);
}

namespace {

constexpr float kSame = 0.01f;        // points: edges this close count as one
constexpr float kPixelColumn = 2.0f;  // a merged piece no wider than this reads as one column

bool touches(float a_min, float a_max, float b_min, float b_max, float gap) {
    return b_min <= a_max + gap && a_min <= b_max + gap;
}

}  // namespace

// A piece of the same colour that continues the previous one, or that falls into the same
// narrow column with it (a burst of edges closer than a pixel), widens that piece instead of
// adding one: a dense trace then costs about one rectangle per column of pixels.
void StrokeBatch::add(ImVec2 min, ImVec2 max, ImU32 colour) {
    if (!rects_.empty()) {
        Piece& last = rects_.back();
        if (last.colour == colour) {
            const bool same_rows = std::fabs(last.min.y - min.y) < kSame && std::fabs(last.max.y - max.y) < kSame;
            const bool same_columns = std::fabs(last.min.x - min.x) < kSame && std::fabs(last.max.x - max.x) < kSame;
            const float left = std::min(last.min.x, min.x), right = std::max(last.max.x, max.x);
            const bool x_touch = touches(last.min.x, last.max.x, min.x, max.x, kSame);
            const bool y_touch = touches(last.min.y, last.max.y, min.y, max.y, kSame);
            if ((same_rows && x_touch) || (same_columns && y_touch) || (x_touch && right - left <= kPixelColumn)) {
                last.min = ImVec2(left, std::min(last.min.y, min.y));
                last.max = ImVec2(right, std::max(last.max.y, max.y));
                return;
            }
        }
    }
    rects_.push_back({min, max, colour});
}

void StrokeBatch::horizontal(float x1, float x2, float y, float width, ImU32 colour) {
    const float h = width * 0.5f;
    add(ImVec2(std::min(x1, x2), y - h), ImVec2(std::max(x1, x2), y + h), colour);
}

void StrokeBatch::vertical(float x, float y1, float y2, float width, ImU32 colour) {
    const float h = width * 0.5f;
    add(ImVec2(x - h, std::min(y1, y2) - h), ImVec2(x + h, std::max(y1, y2) + h), colour);
}

void StrokeBatch::rect(ImVec2 min, ImVec2 max, ImU32 colour) { add(min, max, colour); }

void StrokeBatch::flush(ImDrawList& draw) {
    // A reservation stays below the 16-bit index range of one draw command.
    constexpr std::size_t kPerReserve = 8192;
    for (std::size_t from = 0; from < rects_.size(); from += kPerReserve) {
        const std::size_t n = std::min(kPerReserve, rects_.size() - from);
        draw.PrimReserve(static_cast<int>(n * 6), static_cast<int>(n * 4));
        for (std::size_t i = from; i < from + n; ++i) draw.PrimRect(rects_[i].min, rects_[i].max, rects_[i].colour);
    }
    rects_.clear();
}

}  // namespace qv::ui::pages::waveform_view
