/*
 * Draws the Waveform Compare window and passes the user's actions to the compare controller, which
 * owns the panes, the markers and the lock. From top to bottom come the header, the alignment row,
 * its status line and the two panes, each with a load row above its waveform. Marker slots and
 * labels are edited in place, while loading, clearing, locking and unlocking go through controller
 * calls. Each pane is watched before it is drawn and followed afterwards, which is how a scroll or
 * zoom in one reaches the other under a lock.
 */
#include "ui/pages/compare/compare_window.h"

#include "app/compare/compare_controller.h"
#include "app/view/compare_window.h"
#include "ui/pages/compare/compare_marker_combo.h"
#include "ui/pages/waveform_view/im_colour.h"
#include "ui/pages/waveform_view/vertical_layout.h"
#include "ui/widgets/button_width.h"
#include "ui/widgets/semibold_label.h"
#include "ui/widgets/text_field.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "ui/widgets/wrap_row.h"
#include "waveform/record.h"

#include <imgui.h>

#include <cfloat>
#include <string>

namespace qv::ui::pages::compare {
namespace {

namespace view = app::view;
using app::CompareSide;
using app::WaveformCompare;
using waveform_view::im_colour;

// Shared by the caption of the alignment row and those of the pane load rows.
constexpr float kSectionLabelSize = 13;

// Measures in ImGui's current font, so a caller drawing in another font has to push that font
// first.
float text_width(std::string_view text) { return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x; }

void compare_header(const shell::UiFonts& fonts) {
    widgets::WrapRow row;
    // The row is told an item's width before the item is drawn, so each width here must be
    // measured from the same text, font and size that follow.
    row.next(widgets::semibold_width(fonts, 15, "Waveform Compare"));
    widgets::semibold_label(fonts, 15, "Waveform Compare");
    const std::string note =
        widgets::tr("Top and bottom are independent by default; they only sync after an alignment target is chosen and locked.");
    row.next(text_width(note));
    ImGui::AlignTextToFramePadding();
    widgets::text_view(note);
}

// One side's target: its marker box and the name the user gives it ("Top" and "Top label").
void alignment_target(widgets::WrapRow& row, std::string_view side, std::string_view side_label, std::size_t& slot,
                      std::string& label) {
    // With side "upper" the widgets are named "compare.upper-marker" and "compare.upper-label".
    // `side` builds these fixed names, while `side_label` is the text to translate.
    const std::string name = "compare." + std::string(side);
    const std::string marker_label = widgets::tr(side_label);
    row.next(compare_marker_combo_width(marker_label, slot));
    compare_marker_combo(name + "-marker", marker_label, slot);
    row.next(view::COMPARE_LABEL_FIELD_WIDTH);
    ImGui::SetNextItemWidth(view::COMPARE_LABEL_FIELD_WIDTH);
    // The phrase is looked up whole, as "Top label", not assembled from the translated side name.
    const std::string hint = widgets::tr(std::string(side_label) + " label");
    widgets::text_field(("##" + name + "-label").c_str(), hint.c_str(), label);
    widgets::name_last_item(name + "-label");
}

// Edits the compare state in place for markers and labels, then shows either the lock or the
// unlock button, and last a badge for the state.
void compare_alignment_panel(app::CompareController& controller, const shell::UiFonts& fonts) {
    WaveformCompare& compare = controller.compare();
    widgets::WrapRow row;
    const std::string target = widgets::tr("Alignment target");
    row.next(widgets::semibold_width(fonts, kSectionLabelSize, target));
    widgets::semibold_label(fonts, kSectionLabelSize, target);
    alignment_target(row, "upper", "Top", compare.upper_marker, compare.upper_label);
    row.next(text_width("↔"));
    ImGui::AlignTextToFramePadding();
    widgets::text_view("↔");
    alignment_target(row, "lower", "Bottom", compare.lower_marker, compare.lower_label);

    if (!compare.locked) {
        const std::string text = widgets::tr("Align and lock");
        row.next(widgets::button_width(text));
        // Locking needs the selected marker placed on both waveforms; until then the button is
        // greyed out and a tooltip says why.
        const bool placed = app::compare_targets_placed(compare);
        ImGui::BeginDisabled(!placed);
        // The click is kept and acted on further down, so the item is named and its hover tested
        // while the button is still the last item.
        const bool clicked = ImGui::Button((text + "##compare-align").c_str());
        ImGui::EndDisabled();
        widgets::name_last_item("compare.align");
        // ImGui reports a disabled item as not hovered unless this flag is given, and the tooltip
        // is wanted exactly then.
        if (!placed && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
            ImGui::SetTooltip("%s", widgets::tr("Place the selected marker on both waveforms first").c_str());
        if (clicked) controller.lock();
    } else {
        const std::string text = widgets::tr("Unlock");
        row.next(widgets::button_width(text));
        const bool clicked = ImGui::Button((text + "##compare-unlock").c_str());
        widgets::name_last_item("compare.unlock");
        if (clicked) controller.unlock();
    }
    // Read after the click was handled, through a reference to the controller's own state, so the
    // badge shows what a lock or unlock just changed although the button above still shows the
    // earlier state.
    const view::CompareBadge badge = view::compare_badge(compare.locked);
    const std::string badge_text = widgets::tr(badge.text);
    row.next(text_width(badge_text));
    ImGui::AlignTextToFramePadding();
    widgets::coloured_text(im_colour(badge.colour), badge_text);
    widgets::name_last_item(compare.locked ? "compare.badge.locked" : "compare.badge.independent");
}

// Draws one pane's caption, its load and clear buttons, the file name if there is one, and the
// status. The pane's widget prefix goes into each button's ID, which keeps the two panes'
// identical captions apart.
void compare_pane_loader(app::CompareController& controller, CompareSide side, app::ComparePane& pane, const shell::UiFonts& fonts) {
    const view::ComparePaneNames names = view::compare_pane_names(side);
    const std::string prefix(names.widget);
    widgets::WrapRow row;
    const std::string caption = widgets::tr(names.caption);
    row.next(widgets::semibold_width(fonts, kSectionLabelSize, caption));
    widgets::semibold_label(fonts, kSectionLabelSize, caption);

    const std::string load = widgets::tr("Load waveform file");
    row.next(widgets::button_width(load));
    const bool load_clicked = ImGui::Button((load + "##" + prefix + ".load").c_str());
    widgets::name_last_item(prefix + ".load");

    const std::string clear = widgets::tr("Clear");
    row.next(widgets::button_width(clear));
    ImGui::BeginDisabled(!view::compare_clear_enabled(pane));
    const bool clear_clicked = ImGui::Button((clear + "##" + prefix + ".clear").c_str());
    ImGui::EndDisabled();
    widgets::name_last_item(prefix + ".clear");

    if (!pane.file_name.empty()) {
        if (fonts.monospace) ImGui::PushFont(fonts.monospace);
        // Measured after the monospace font is pushed, so the width matches the text as drawn.
        row.next(text_width(pane.file_name));
        ImGui::AlignTextToFramePadding();
        widgets::text_view(pane.file_name);
        if (fonts.monospace) ImGui::PopFont();
        widgets::name_last_item(prefix + ".file");
    }
    row.next(text_width(pane.status));
    ImGui::AlignTextToFramePadding();
    widgets::coloured_text(im_colour(view::COMPARE_GREY), pane.status);
    widgets::name_last_item(prefix + ".status");

    // Acted on after the row is drawn, so the row shows one state in this frame.
    if (load_clicked) controller.load_dialog(side);
    if (clear_clicked) controller.clear_pane(side);
}

void compare_pane_view(app::CompareController& controller, app::FrameContext& ctx, CompareSide side, const shell::UiFonts& fonts) {
    app::ComparePane& pane = controller.compare().pane(side);
    const view::ComparePaneNames names = view::compare_pane_names(side);
    compare_pane_loader(controller, side, pane, fonts);
    // Tested after the load row has handled its clicks, so the body shows the pane as those clicks
    // left it.
    if (!pane.loaded()) {
        widgets::coloured_text(im_colour(view::COMPARE_GREY), widgets::tr("No .qm / .vcd loaded (.qmwave and legacy waveform JSON also open)"));
        widgets::name_last_item(std::string(names.widget) + ".empty");
        return;
    }
    // Static, so a reference to this fallback stays valid; both panes share it.
    static const model::JtagDevice kNoDevice;
    const model::JtagDevice& device = pane.waveform.device(kNoDevice);
    // Position and free space are taken before drawing moves the cursor. From (10, 200) with 900
    // by 250 free, the named rectangle ends at (910, 450).
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    waveform_view::scroll_area_with_id(waveform::record_of(pane.waveform), device.pins, names.scroll_id, ctx, fonts);
    widgets::name_rect(std::string(names.widget) + ".waveform", min, ImVec2(min.x + avail.x, min.y + avail.y));
}

// One pane in a block of the full width and the given height; a locked compare carries what
// the drawing changed to the other pane.
void show_pane(app::CompareController& controller, app::FrameContext& ctx, CompareSide side, float height, const shell::UiFonts& fonts) {
    const WaveformCompare& compare = controller.compare();
    // Must be taken before the pane is drawn: `follow_pane` gets it afterwards as the earlier
    // state, and a later snapshot would already contain the user's change.
    const waveform::PaneWatch before = app::watch_pane(compare, side);
    const view::ComparePaneNames names = view::compare_pane_names(side);
    // The block itself never scrolls, by bar or by wheel; that is left to the waveform's own
    // scroll area inside. ImGui reads the ID as a C string, so `scroll_id` has to end in a null.
    ImGui::BeginChild(names.scroll_id.data(), ImVec2(0, height), false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    compare_pane_view(controller, ctx, side, fonts);
    ImGui::EndChild();
    controller.follow_pane(side, before);

    // What the GUI tests compare between the panes.
    const std::string prefix(names.widget);
    const capture::WaveformViewState& v = compare.pane(side).waveform.view();
    widgets::name_value(prefix + ".micros_per_div", v.micros_per_div);
    widgets::name_value(prefix + ".view_start_us", v.view_start_us);
    // Named just when the selected marker has a time in this pane; otherwise there is no target
    // value to read.
    if (auto marker = waveform::compare_marker_time(v, compare.marker_slot(side)))
        widgets::name_value(prefix + ".target_us", static_cast<double>(*marker));
}

void compare_window_contents(app::CompareController& controller, app::FrameContext& ctx, const shell::UiFonts& fonts) {
    const WaveformCompare& compare = controller.compare();
    compare_header(fonts);
    compare_alignment_panel(controller, fonts);
    widgets::coloured_text(im_colour(view::compare_status_colour(compare.locked)), compare.alignment_status);
    widgets::name_last_item("compare.status");
    widgets::name_value("compare.locked", compare.locked ? 1.0 : 0.0);
    ImGui::Separator();
    // Worked out once, before the first pane uses up space, so both panes get the same height.
    const float height = view::compare_pane_height(ImGui::GetContentRegionAvail().y);
    // Top is drawn first, so what it passes on under a lock can show in Bottom within this frame,
    // whereas a change made in Bottom shows in Top from the next frame.
    show_pane(controller, ctx, CompareSide::Top, height, fonts);
    ImGui::Separator();
    show_pane(controller, ctx, CompareSide::Bottom, height, fonts);
}

}  // namespace

void compare_window(app::CompareController& controller, app::FrameContext& ctx, const shell::UiFonts& fonts) {
    // A hidden window returns before touching ImGui and leaves the controller's open state alone.
    if (!controller.window_shown()) return;
    ImGui::SetNextWindowSize(ImVec2(view::COMPARE_WINDOW_WIDTH, view::COMPARE_WINDOW_HEIGHT), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSizeConstraints(ImVec2(view::COMPARE_WINDOW_MIN_WIDTH, view::COMPARE_WINDOW_MIN_HEIGHT), ImVec2(FLT_MAX, FLT_MAX));
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The pivot of 0.5 puts the window's centre on the display's centre: 1600 by 900 gives (800,
    // 450). As its settings are not saved, this place and the first size apply once per run, and
    // the user may then move or resize it.
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
    bool open = true;
    // The title is the same in every language.
    if (ImGui::Begin("Waveform Compare", &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        widgets::name_rect("compare.window", pos, ImVec2(pos.x + size.x, pos.y + size.y));
        compare_window_contents(controller, ctx, fonts);
    }
    // ImGui needs End even when Begin returned false.
    ImGui::End();
    // Begin clears `open` when the close button is clicked; the controller learns of it after the
    // window has been finished for this frame.
    controller.set_window_open(open);
}

}  // namespace qv::ui::pages::compare
