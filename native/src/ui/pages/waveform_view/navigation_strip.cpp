/*
 * Draws the time navigation under the waveform, and separately the caption beside the time ruler.
 * The strip runs from left to right: left edge time, step back, track, step forward, right edge
 * time and, if there is room, the storage meters. Steps and drags write the view's start time, and
 * the items drawn after them read it again, so they show the new position in the same frame. The
 * width of the track is settled before it is drawn, because the items to its right need their
 * share of the row.
 */
#include "ui/pages/waveform_view/navigation_strip.h"

#include "app/view/icon_text.h"
#include "ui/pages/waveform_view/im_colour.h"
#include "ui/pages/waveform_view/area_text.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "waveform/navigation.h"
#include "waveform/ruler_caption.h"
#include "waveform/storage_meters.h"
#include "waveform/text_format.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace qv::ui::pages::waveform_view {
namespace {

namespace wf = qv::waveform;

constexpr float kItemGap = 5.0f;
constexpr float kTrackHeight = 18.0f;
constexpr float kMeterAreaWidth = 176.0f;
constexpr float kMeterAreaHeight = 18.0f;
constexpr char32_t kStepBackGlyph = 0xE06E;
constexpr char32_t kStepForwardGlyph = 0xE06F;

const ImU32 kStripGrey = im_colour(wf::kGreyText);
const ImU32 kStripLight = im_colour(wf::kLightText);

// Refers to the item drawn last, so it must directly follow that item.
void tooltip(std::string_view english) {
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", widgets::tr(english).c_str());
}

// A primary release over the item counts as a click even when ImGui saw no press on it.
bool released_over_item() { return ImGui::IsItemHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Left); }

// The id follows the glyph in the label and keeps the two step buttons apart. An ordinary click
// satisfies both tests in the same frame, and joining them with "or" makes it a single step.
bool icon_button(const char* id, char32_t code_point, const shell::UiFonts& fonts) {
    const auto icon = app::view::icon_text(code_point, 14);
    ImGui::PushFont(fonts.icon_font(icon.size));
    const bool clicked = ImGui::Button((icon.glyph + id).c_str());
    ImGui::PopFont();
    return clicked || released_over_item();
}

void mono_label(const shell::UiFonts& fonts, const std::string& text) {
    ImGui::PushFont(fonts.monospace);
    widgets::coloured_text(kStripGrey, text);
    ImGui::PopFont();
}

void paint_track(ImDrawList* draw, ImVec2 min, float width, float cy, const wf::TrackGeometry& g, double start,
                 double max_start) {
    const float x0 = min.x, x1 = min.x + width;
    // The start as a share of its range: 250 of 1000 gives 0.25, and with a travel of 300 the
    // thumb begins 75 along. The divisor is at least 1, so a recording that fits in the window,
    // with a range of 0, does not divide by zero.
    const double s = std::clamp(start / std::max(max_start, 1.0), 0.0, 1.0);
    const float thumb_left = x0 + static_cast<float>(s * g.travel);
    const float thumb_right = thumb_left + static_cast<float>(g.thumb);
    const float thumb_centre = (thumb_left + thumb_right) * 0.5f;
    draw->AddRectFilled(ImVec2(x0, cy - 3), ImVec2(x1, cy + 3), IM_COL32(34, 34, 34, 255), 2.0f);
    // The lighter part ends under the middle of the thumb. The thumb is painted after it and hides
    // the end.
    draw->AddRectFilled(ImVec2(x0, cy - 3), ImVec2(thumb_centre, cy + 3), IM_COL32(50, 50, 50, 255), 2.0f);
    draw->AddRectFilled(ImVec2(thumb_left, cy - 5), ImVec2(thumb_right, cy + 5), IM_COL32(151, 151, 151, 255), 2.0f);
    draw->AddRect(ImVec2(thumb_left, cy - 5), ImVec2(thumb_right, cy + 5), kStripLight, 2.0f, 0, 1.0f);
}

// The caption starts at x0 and the bar at bar_left, so bars line up whatever the caption's width.
// The fill is painted over the full-length background, and its colour alone shows whether the
// ratio counts as amber.
void paint_meter(ImDrawList* draw, const shell::UiFonts& fonts, float x0, float cy, const char* caption, float bar_left,
                 double ratio) {
    anchored_text(draw, fonts.monospace, 11.0f, ImVec2(x0, cy), TextAnchor::LeftCentre, kStripGrey, caption);
    const ImVec2 bar_min(bar_left, cy - 2.5f);
    draw->AddRectFilled(bar_min, ImVec2(bar_left + wf::kMeterBarWidth, cy + 2.5f), IM_COL32(42, 42, 42, 255), 3.0f);
    const ImU32 fill = wf::meter_fill_is_amber(ratio) ? im_colour(wf::kAmber) : kStripGrey;
    draw->AddRectFilled(bar_min, ImVec2(bar_left + wf::meter_fill_width(ratio), cy + 2.5f), fill, 3.0f);
}

void meters(wf::WaveformRecord record, const wf::MeterQuantities& q, const wf::MeterRatios& ratios,
            const shell::UiFonts& fonts) {
    ImGui::SameLine();
    ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    ImGui::SameLine();
    const ImVec2 row = ImGui::GetCursorScreenPos();
    const float row_height = ImGui::GetFrameHeight();
    // The area is lower or higher than the row depending on the font, so it is centred: in a row
    // 24 high it moves down by 3.
    ImGui::SetCursorScreenPos(ImVec2(row.x, row.y + (row_height - kMeterAreaHeight) * 0.5f));
    ImGui::Dummy(ImVec2(kMeterAreaWidth, kMeterAreaHeight));
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    widgets::name_rect("waveform.nav.meters", min, max);
    auto* draw = ImGui::GetWindowDrawList();
    const float cy = (min.y + max.y) * 0.5f;
    // Offsets within the area: RAM at 0 with its bar at 32, and DISK at 90 with its bar at 122,
    // the same 32 after its caption.
    paint_meter(draw, fonts, min.x, cy, "RAM", min.x + 32, ratios.ram);
    paint_meter(draw, fonts, min.x + 90, cy, "DISK", min.x + 122, ratios.disk);
    const auto& notice = record.view.cache_failure_notice;
    // A cache failure puts an amber frame one unit outside the area, and the tooltip below is
    // given the notice as well.
    if (notice) {
        draw->AddRect(ImVec2(min.x - 1, min.y - 1), ImVec2(max.x + 1, max.y + 1), im_colour(wf::kAmber), 2.0f, 0, 1.0f);
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", wf::meter_tooltip(q, notice).c_str());
}

}  // namespace

void time_navigation_strip(wf::WaveformRecord record, const shell::UiFonts& fonts) {
    const wf::TimeScaleFields f = record.fields();
    // A reference into the record's live view, so a step made through f shows up in w at once.
    capture::WaveformViewState& w = f.view;
    const double window = f.window_us();
    // An empty history has no last time and counts as zero length.
    const double total = record.history.last_time_us() ? static_cast<double>(*record.history.last_time_us()) : 0.0;
    const double max_start = f.max_start_us();

    // Holds for the entire strip, meters included, and is popped at the end. A return added in
    // between would have to pop it too.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kItemGap, ImGui::GetStyle().ItemSpacing.y));
    ImGui::AlignTextToFramePadding();
    // The range handed to the formatter covers the visible window even where that reaches past the
    // recording. This label is drawn before the controls, so it shows a step or drag one frame
    // later.
    mono_label(fonts, wf::format_time_label(w.view_start_us, std::max(total, w.view_start_us + window), w.micros_per_div));
    tooltip("Left edge of the visible window");
    widgets::name_last_item("waveform.nav.left_edge");

    ImGui::SameLine();
    // The sign gives the direction; the forward button uses the same amount, so one step each way
    // cancels out unless an end of the recording gets in the way.
    if (icon_button("##nav-back", kStepBackGlyph, fonts)) wf::step_view(f, -0.8);
    tooltip("Browse earlier by 8 divisions (Shift + wheel, Shift + ←)");
    widgets::name_last_item("waveform.nav.back");

    ImGui::SameLine();
    const wf::MeterQuantities q = wf::meter_quantities(record.history);
    const wf::MeterRatios ratios = wf::meter_ratios(q);
    // Asked here, after the left-hand items, so the available width is what the track and
    // everything to its right must share. The result also decides whether the meters appear.
    const wf::StripReservation room =
        wf::strip_reservation(ImGui::GetContentRegionAvail().x, ratios, record.view.cache_failure_notice.has_value());
    const ImVec2 row = ImGui::GetCursorScreenPos();
    // The track is lower than the buttons and is centred on their row.
    ImGui::SetCursorScreenPos(ImVec2(row.x, row.y + (ImGui::GetFrameHeight() - kTrackHeight) * 0.5f));
    ImGui::InvisibleButton("##nav-track", ImVec2(room.track_width, kTrackHeight));
    const ImVec2 track_min = ImGui::GetItemRectMin();
    const wf::TrackGeometry g = wf::track_geometry(room.track_width, window, total);
    // An active item stays active when the mouse leaves it, so a drag can go on beyond the ends of
    // the track. The validity check keeps out the placeholder position ImGui holds when there is
    // no mouse.
    if ((ImGui::IsItemActive() || released_over_item()) && ImGui::IsMousePosValid()) {
        // The mouse position is made relative to the track: 350 on screen with the track at 100
        // gives 250.
        w.view_start_us = wf::track_start_at(g, ImGui::GetIO().MousePos.x - track_min.x, max_start);
    }
    // Painted after the input has been handled, so the thumb follows the mouse without a frame's
    // delay.
    paint_track(ImGui::GetWindowDrawList(), track_min, room.track_width, track_min.y + kTrackHeight * 0.5f, g,
                w.view_start_us, max_start);
    tooltip("Click or drag to browse recorded time");
    widgets::name_last_item("waveform.nav.track");

    ImGui::SameLine();
    // Goes back to the row's top, as the track was moved down to centre it.
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, row.y));
    if (icon_button("##nav-forward", kStepForwardGlyph, fonts)) wf::step_view(f, 0.8);
    tooltip("Browse later by 8 divisions (Shift + wheel, Shift + →)");
    widgets::name_last_item("waveform.nav.forward");

    ImGui::SameLine();
    // Never past the recorded end: a start of 900 and a window of 200 in a recording of 1000 read
    // 1000, not 1100.
    const double right_edge = std::min(w.view_start_us + window, std::max(total, 0.0));
    mono_label(fonts, wf::format_toolbar_time(right_edge) + " / " + wf::format_toolbar_time(total));
    tooltip("Right edge of the visible window / total recorded time");
    widgets::name_last_item("waveform.nav.right_edge");

    // Uses the quantities and ratios the reservation was made with, so the room and the content
    // agree.
    if (room.show_meters) meters(record, q, ratios, fonts);
    ImGui::PopStyleVar();
}

void time_ruler_caption(wf::WaveformRecord record, ImDrawList* draw, ImVec2 min, ImVec2 max, const shell::UiFonts& fonts) {
    const auto& slots = record.view.time_slots;
    const std::array<std::optional<std::uint64_t>, 3> cursors{slots[capture::kMarkerA], slots[capture::kMarkerB],
                                                              slots[capture::kMarkerC]};
    // The caption depends on which cursors have a time and on whether anything is recorded at all.
    const wf::RulerCaption caption = wf::ruler_caption(cursors, record.history.last_time_us().has_value());
    const float x = min.x + 10.0f;
    const float cy = (min.y + max.y) * 0.5f;
    // The new clip is cut with the current one, so long text stays inside the caption and its
    // surroundings. Each case must reach the matching pop, so they break rather than return.
    draw->PushClipRect(min, max, true);
    switch (caption.kind) {
        case wf::RulerCaptionKind::Distance:
            // Two lines share the height here, placed from the top and the bottom edge; the other
            // kinds have one line on the middle.
            anchored_text(draw, fonts.monospace, 11.5f, ImVec2(x, min.y + 9), TextAnchor::LeftCentre, kStripLight, caption.text);
            anchored_text(draw, fonts.monospace, 11.0f, ImVec2(x, max.y - 8), TextAnchor::LeftCentre, kStripGrey, caption.frequency);
            break;
        case wf::RulerCaptionKind::Cursor:
            anchored_text(draw, fonts.monospace, 11.5f, ImVec2(x, cy), TextAnchor::LeftCentre, im_colour(caption.colour),
                          caption.text);
            break;
        case wf::RulerCaptionKind::Hint:
            // Only the hint is translated here; the other kinds draw their text as it comes.
            anchored_text(draw, fonts.small, 11.0f, ImVec2(x, cy), TextAnchor::LeftCentre, kStripGrey, widgets::tr(caption.text));
            break;
    }
    draw->PopClipRect();
}

}  // namespace qv::ui::pages::waveform_view
