#pragma once
// Drawing helpers shared by the plot, the panel and the lanes: the view's premultiplied colours
// in the form ImGui blends, text placed by an anchor, and straight lines batched into one
// reservation of the draw list so that a trace of thousands of pieces costs a few calls.

#include "waveform/palette.h"

#include "ui/pages/waveform_view/area_text.h"
#include "ui/pages/waveform_view/im_colour.h"

#include <imgui.h>

#include <string_view>
#include <vector>

namespace qv::ui::pages::waveform_view {


// Which point of the text's box lands on the given position.
enum class Anchor { LeftTop, LeftCentre, CentreTop, CentreCentre, RightCentre };

// `preferred` when it has a glyph for every character of the text, else `fallback` (the small
// monospace face is Latin only; the view's texts may hold "–" or "…").
ImFont* font_for(std::string_view text, ImFont* preferred, ImFont* fallback);

// Draws the text with the font scaled to `size`; returns the box it took.
ImVec4 text_at(ImDrawList& draw, ImFont* font, float size, ImVec2 pos, Anchor anchor, ImU32 colour,
               std::string_view text);

// Horizontal and vertical strokes collected for one flush. Each is a filled rectangle of the
// stroke's width centred on its line (a vertical one reaching half a width past its ends so
// that it meets the horizontal strokes it joins). Pieces of one colour that continue each other
// or crowd into one pixel column are merged as they come.
class StrokeBatch {
public:
    void horizontal(float x1, float x2, float y, float width, ImU32 colour);
    void vertical(float x, float y1, float y2, float width, ImU32 colour);
    void rect(ImVec2 min, ImVec2 max, ImU32 colour);
    // Emits everything collected, in order, and empties the batch.
    void flush(ImDrawList& draw);
    bool empty() const { return rects_.empty(); }

private:
    struct Piece {
        ImVec2 min, max;
        ImU32 colour;
    };
    void add(ImVec2 min, ImVec2 max, ImU32 colour);
    std::vector<Piece> rects_;
};

}  // namespace qv::ui::pages::waveform_view
