/*
 * Draws the status row from both ends. capture_state_label puts the dot, the state and its detail
 * at the cursor, then hands over to capture_status_bar, which fills the rest from the right edge
 * inwards. The helpers of that part share one RightToLeft, so the order of their calls is the
 * order on screen from right to left, and an item's width must be known before it is drawn.
 * progress_part comes last because it takes the room the others left. The values are read from the
 * controllers anew each frame, and clicks reach the application through the window controller.
 */
#include "ui/pages/waveform_view/capture_status_row.h"

#include "app/view/icon_text.h"
#include "ui/pages/waveform_view/capture_quality_panel.h"
#include "ui/pages/waveform_view/im_colour.h"
#include "ui/pages/waveform_view/area_text.h"
#include "app/view/system_log.h"
#include "ui/widgets/button_width.h"
#include "ui/widgets/clipped_text.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "waveform/capture_status.h"

#include <imgui_internal.h>

#include <algorithm>

namespace qv::ui::pages::waveform_view {
namespace {

namespace wf = qv::waveform;

constexpr float kGap = 8.0f;
constexpr float kProgressWidth = 160.0f;
const ImU32 kLight = im_colour(wf::kLightText);
const ImU32 kDetailGrey = IM_COL32(151, 151, 151, 255);
const ImU32 kFailureRed = IM_COL32(248, 113, 113, 255);

// Items placed from the right edge leftwards: each call takes the next width off the row.
class RightToLeft {
public:
    RightToLeft(float right, float top, float height) : x_(right), top_(top), height_(height) {}
    // Moves the cursor to where an item `width` wide ends at the current right edge, centred.
    void place(float width, float item_height) {
        // With the edge at 800, an item 100 wide starts at 700 and the edge moves on to 692, which
        // leaves the gap for the next item. Nothing stops the edge from passing the row's left
        // end, so a caller with optional content compares right() first.
        x_ -= width;
        ImGui::SetCursorScreenPos(ImVec2(x_, top_ + (height_ - item_height) * 0.5f));
        x_ -= kGap;
    }
    // The gap after the last item is already taken off, so the next item may end exactly here.
    float right() const { return x_; }

private:
    float x_;
    float top_;
    float height_;
};

// The label mixes an icon font with the text font, which one ImGui button label cannot do here.
// The size is therefore measured by hand, an invisible button takes the clicks, and the frame,
// icon and text are painted over its rectangle.
void log_toggle(const CaptureStatusParts& parts, RightToLeft& row, const shell::UiFonts& fonts) {
    const std::size_t unseen = wf::unseen_log_alerts(parts.services.activity().activity_log, parts.services.activity().log_seen_sequence);
    const wf::LogToggleLook look = wf::log_toggle_look(parts.window.system_log_open(), unseen, parts.services.chinese());
    const auto icon = app::view::icon_text(look.glyph, 12);
    ImFont* icon_font = fonts.icon_font(icon.size);
    const ImVec2 icon_size = text_size(icon_font, icon.size, icon.glyph);
    const ImVec2 label_size = ImGui::CalcTextSize(look.text.c_str());
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    // The 4 between icon and text appears again where the text is drawn; change both together, or
    // the text no longer fits its frame.
    const ImVec2 size(padding.x * 2 + icon_size.x + 4 + label_size.x, ImGui::GetFrameHeight());
    row.place(size.x, size.y);
    const bool clicked = ImGui::InvisibleButton("##status-log-toggle", size);
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    auto* draw = ImGui::GetWindowDrawList();
    // A held button is normally hovered as well, so the active state is tested first; the other
    // way round the pressed colour would not show.
    const ImU32 frame = ImGui::GetColorU32(ImGui::IsItemActive() ? ImGuiCol_ButtonActive
                                           : ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered
                                                                    : ImGuiCol_Button);
    draw->AddRectFilled(min, max, frame, ImGui::GetStyle().FrameRounding);
    const ImU32 colour = im_colour(look.colour);
    const float cy = (min.y + max.y) * 0.5f;
    // Both parts hang on the middle line cy, so the icon and the text line up although their fonts
    // differ in height.
    anchored_text(draw, icon_font, icon.size, ImVec2(min.x + padding.x, cy), TextAnchor::LeftCentre, colour, icon.glyph);
    anchored_text(draw, ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(min.x + padding.x + icon_size.x + 4, cy),
                  TextAnchor::LeftCentre, colour, look.text);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", widgets::tr(look.tooltip).c_str());
    widgets::name_last_item("status.log_toggle");
    // The new state is set after the drawing, so the look computed above holds for the whole of
    // this frame.
    if (clicked) parts.window.set_system_log_open(!parts.window.system_log_open());
}

// The click only marks the popup as open; BeginPopup then draws it in this and later frames until
// ImGui closes it. Both calls must use the same id at the same level of the id stack, and EndPopup
// belongs only to a BeginPopup that returned true.
void capture_quality_menu(const CaptureStatusParts& parts, RightToLeft& row) {
    const std::string label = widgets::tr("Capture Quality");
    row.place(widgets::button_width(label), ImGui::GetFrameHeight());
    if (ImGui::Button((label + "##status-quality").c_str())) ImGui::OpenPopup("status-quality-menu");
    widgets::name_last_item("status.quality");
    if (ImGui::BeginPopup("status-quality-menu")) {
        capture_quality_panel(parts.capture, parts.services.chinese());
        ImGui::EndPopup();
    }
}

// The font is pushed before the text is measured, since a width taken in another font would put
// the label in the wrong place.
void mono_label(RightToLeft& row, const shell::UiFonts& fonts, ImU32 colour, const std::string& text) {
    ImGui::PushFont(fonts.monospace);
    row.place(ImGui::CalcTextSize(text.c_str()).x, ImGui::GetTextLineHeight());
    widgets::coloured_text(colour, text);
    ImGui::PopFont();
}

// Takes the next place in the row, so calling it before the message puts the button to the right
// of the message.
void jtag_details_button(app::WindowController& window, RightToLeft& row, const std::string& fault) {
    const std::string label = widgets::tr("JTAG details");
    row.place(widgets::button_width(label), ImGui::GetFrameHeight());
    ImGui::PushStyleColor(ImGuiCol_Text, kFailureRed);
    const bool clicked = ImGui::Button((label + "##jtag-details").c_str());
    // Popped before the tooltip, which would otherwise be red too.
    ImGui::PopStyleColor();
    widgets::name_last_item("status.jtag_details");
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(i18n::translate_current(fault)).c_str());
    if (clicked) window.set_system_log_open(true);  // the JTAG details are the log's lines
}

// A recording save or load shows its progress; otherwise the status message, cut to the room left.
void progress_part(const CaptureStatusParts& parts, RightToLeft& row, float left) {
    // A save is looked at first, so it is the one shown if a load is present at the same time.
    std::optional<wf::FileJobProgress> job;
    if (const auto save = parts.recording.save_job()) job = wf::FileJobProgress{true, save->percent, save->path.string()};
    else if (const auto load = parts.recording.load_job()) job = wf::FileJobProgress{false, load->percent, load->path.string()};
    if (job) {
        const wf::ProgressLine line = wf::progress_line(*job, parts.services.chinese());
        row.place(kProgressWidth, ImGui::GetFrameHeight());
        ImGui::ProgressBar(line.fraction, ImVec2(kProgressWidth, 0), line.text.c_str());
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", job->path.c_str());
        // While a file job runs, neither the status message nor the JTAG button is drawn.
        return;
    }
    const std::string text(i18n::translate_current(parts.services.status_text()));
    // With a JTAG fault the message turns red and the "JTAG details" button leads to the log
    // and the error guidance.
    const std::optional<std::string>& fault = parts.adapters.state().chain_result;
    // Placed before the room is measured, so the message gets only what the button leaves. It also
    // comes before the check for an empty text, so a fault keeps its button even without a
    // message.
    if (fault) jtag_details_button(parts.window, row, *fault);
    const float room = row.right() - left;
    if (text.empty() || room <= 0.0f) return;
    // A message 300 wide with 200 of room gets 200; one 120 wide keeps 120 and ends at the row's
    // current edge.
    const float width = std::min(ImGui::CalcTextSize(text.c_str()).x, room);
    row.place(width, ImGui::GetTextLineHeight());
    // Cut to its room, whole on hover; a click opens the log at the message's line.
    const std::string hint = widgets::tr("Click to show this line in the log.");
    if (widgets::clipped_text("status.message", text, width, {fault ? kFailureRed : kDetailGrey, hint})) {
        const auto& log = parts.services.activity().activity_log;
        // The message is looked up by its text and its sequence number together, and the log opens
        // at the line found.
        parts.window.open_system_log_at(
            app::view::status_log_line(log.entries, parts.services.status_text(), parts.services.status_log_sequence()));
    }
}

}  // namespace

void capture_state_label(const CaptureStatusParts& parts, const shell::UiFonts& fonts) {
    // The state follows from three facts: whether a scan is running, where the waveform came from,
    // and how many samples are retained.
    const wf::CaptureState state = wf::capture_state(
        {parts.capture.state().scan_running, parts.capture.waveform().source(), wf::retained_sample_count(parts.capture.waveform().history())});
    wf::CaptureStateDetailInputs detail_in;
    // Without a connected adapter the name and serial keep their defaults, and
    // capture_state_detail decides whether there is a detail to show at all.
    if (const auto& adapter = parts.adapters.state().connected_adapter) {
        detail_in.adapter_name = adapter->name;
        detail_in.adapter_serial = adapter->serial_number;
    }
    detail_in.replay_file_name = parts.recording.replay_file_name();
    const std::optional<std::string> detail = wf::capture_state_detail(state, detail_in);

    // Taken before the text is aligned, because that call shifts the baseline and the dot and the
    // named rectangle need the row's true top.
    const ImVec2 row_min = ImGui::GetCursorScreenPos();
    const float row_height = ImGui::GetFrameHeight();
    ImGui::AlignTextToFramePadding();
    // The 8-point dot, centred on the row's middle line.
    ImGui::Dummy(ImVec2(8, row_height));
    const ImVec2 dot_min = ImGui::GetItemRectMin();
    ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(dot_min.x + 4, row_min.y + row_height * 0.5f), 4.0f,
                                                im_colour(wf::capture_state_dot(state)));
    ImGui::SameLine();
    widgets::coloured_text(kLight, widgets::tr(wf::capture_state_label(state)));
    if (detail) {
        ImGui::SameLine();
        ImGui::PushFont(fonts.monospace);
        widgets::coloured_text(kDetailGrey, *detail);
        ImGui::PopFont();
    }
    // Reaches from the dot to the end of the last text drawn, which is the detail if there is one
    // and otherwise the state. It has to be read before the separator becomes the last item.
    const ImVec2 state_min(dot_min.x, row_min.y), state_max(ImGui::GetItemRectMax().x, row_min.y + row_height);
    widgets::name_rect("status.state", state_min, state_max);
    // The same area gets a second name that carries the untranslated state, so the name reads
    // alike in every language.
    widgets::name_rect("status.state=" + std::string(wf::capture_state_label(state)), state_min, state_max);
    ImGui::SameLine();
    ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    ImGui::SameLine();
    // Continues on the same line, so the right-hand part measures its room from after the
    // separator.
    capture_status_bar(parts, fonts);
}

void capture_status_bar(const CaptureStatusParts& parts, const shell::UiFonts& fonts) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    // Measured before anything is placed, because the helpers move the cursor about and the
    // available width changes with it.
    const float right = start.x + ImGui::GetContentRegionAvail().x;
    RightToLeft row(right, start.y, ImGui::GetFrameHeight());
    log_toggle(parts, row, fonts);

    // The Waveform tab shows capture statistics, and every other tab shows the event counts
    // instead.
    if (parts.window.central_tab() == app::CentralTab::Waveform) {
        const auto& counters = parts.capture.state().capture_counters;
        const wf::CaptureStatistics stats{counters.scans_per_second, counters.effective_samples_per_second,
                                          counters.buffered_samples, counters.capacity,
                                          counters.dropped_samples, counters.paused};
        const wf::StatisticsLine line = wf::statistics_line(stats, wf::retained_sample_count(parts.capture.waveform().history()),
                                                            parts.capture.waveform().view().render_fps, parts.services.chinese());
        mono_label(row, fonts, im_colour(line.colour), line.text);
        // Comes after the statistics in code and so stands to their left. Other sources get no
        // button, and the message can use its room.
        if (wf::is_hardware_timestamp_source(parts.capture.waveform().source())) capture_quality_menu(parts, row);
    } else {
        // No CPU JTAG events are kept on this build yet: the count reads 0.
        mono_label(row, fonts, kDetailGrey,
                   "CPU 0 / App " + std::to_string(parts.services.activity().activity_log.entries.size()));
    }
    // The row's start is the left limit: the message may grow up to it but not over the state
    // label.
    progress_part(parts, row, start.x);
    // Keep the layout's cursor below the row.
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y));
    // The items were placed by absolute position, so one plain item from the start tells ImGui how
    // much the row took up. The width is held at zero or more, since the edge lies left of the
    // start when the items overfill the row.
    ImGui::Dummy(ImVec2(std::max(0.0f, row.right() - start.x), ImGui::GetFrameHeight()));
}

}  // namespace qv::ui::pages::waveform_view
