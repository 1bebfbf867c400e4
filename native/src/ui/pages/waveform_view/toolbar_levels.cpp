/*
 * Lays out the waveform toolbar for a given level and measures the width of its items. Measuring
 * takes no level and covers the items whether or not they are shown; drawing asks
 * toolbar_item_shown about the optional ones. The two walk the same items separately, so a change
 * to a label, font or glyph in one has to be matched in the other. Menu choices come back through
 * the record and the context, which is why drawing takes a mutable context.
 */
#include "ui/pages/waveform_view/toolbar_levels.h"

#include "i18n/ui_language.h"
#include "ui/pages/waveform_view/cursor_buttons.h"
#include "ui/pages/waveform_view/legend_menu.h"
#include "ui/pages/waveform_view/scan_history_menu.h"
#include "ui/pages/waveform_view/time_scale_controls.h"
#include "ui/pages/waveform_view/toolbar_overflow_menu.h"
#include "ui/pages/waveform_view/toolbar_widgets.h"
#include "ui/pages/waveform_view/trigger_controls.h"
#include "ui/widgets/button_width.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "waveform/trigger_controls.h"

#include <string>

namespace qv::ui::pages::waveform_view {
namespace wf = qv::waveform;
using Item = wf::ToolbarItem;

namespace {

constexpr char32_t kHelpGlyph = 0xE082;
constexpr float kHelpGlyphSize = 15.0f;

// Shared by measuring and drawing, so the reserved width fits the number shown.
std::string scan_count_text(const wf::ToolbarContext& context) { return std::to_string(context.scan_segments.size()); }

void view_menu_button(wf::WaveformRecord record, const wf::ToolbarContext& context, const shell::UiFonts& fonts) {
    const std::string text = wf::view_button_label(i18n::chinese_selected(), record.view.row_height);
    const bool clicked = text_button(text, "view-menu");
    widgets::name_last_item("waveform.toolbar.view");
    item_tooltip(widgets::tr(wf::kViewTooltip));
    // The click is saved before the name and tooltip calls and passed on here. EndPopup may run
    // only when this returns true.
    if (begin_button_menu("waveform-view-menu", clicked)) {
        waveform_legend_menu(record.view, fonts);
        view_menu_extra(context);
        ImGui::EndPopup();
    }
}

void scans_count(wf::ToolbarContext& context, const shell::UiFonts& fonts) {
    const std::string count = scan_count_text(context);
    // With no scans there is nothing to open, so the count is plain grey text, without a button,
    // widget name or tooltip.
    if (context.scan_segments.empty()) {
        label(ImGui::GetFont(), ImGui::GetFontSize(), count, im_colour(wf::kGreyText));
        return;
    }
    const bool clicked = text_button(count, "scans-menu");
    widgets::name_last_item("waveform.toolbar.scans");
    item_tooltip(widgets::tr(wf::kScansTooltip));
    if (begin_button_menu("waveform-scans-menu", clicked)) {
        // A clicked row leaves its segment in the context's jump request for the caller to act on.
        scan_history_scroll_area(context.scan_segments, context.scan_jump_request, fonts);
        ImGui::EndPopup();
    }
}

void help_icon(const shell::UiFonts& fonts) {
    icon_label(fonts, kHelpGlyph, kHelpGlyphSize, im_colour(wf::kGreyText));
    item_tooltip(widgets::tr(wf::kHelpText));
}

}  // namespace

// Fills an array indexed by the item's enum value, starting from zeros, so an item without a set()
// line would count as having no width. Widths that depend on state, such as the arm button,
// trigger status, cursor clearing and scan count, hold only for the current frame's values and
// language.
wf::ToolbarItemWidths measure_toolbar_items(wf::WaveformRecord record, const wf::ToolbarContext& context, const shell::UiFonts& fonts) {
    const capture::SoftwareTrigger& trigger = record.view.trigger;
    wf::ToolbarItemWidths w{};
    const auto set = [&w](Item item, float width) { w[static_cast<std::size_t>(item)] = width; };
    set(Item::TimeDivCaption, caption_width(fonts, widgets::tr(wf::kTimeDivCaption)));
    set(Item::ZoomOut, icon_button_width(fonts, kZoomOutGlyph, kZoomGlyphSize));
    set(Item::TimeDivField, kTimeDivFieldWidth);
    set(Item::UnitSelector, kUnitSelectorWidth);
    set(Item::ZoomIn, icon_button_width(fonts, kZoomInGlyph, kZoomGlyphSize));
    set(Item::Fit, widgets::button_width(widgets::tr(wf::kFitLabel)));
    set(Item::Follow, follow_toggle_width());
    set(Item::ScaleSeparator, kSeparatorWidth);
    set(Item::TriggerCaption, caption_width(fonts, widgets::tr(wf::kTriggerCaption)));
    set(Item::TriggerSignal, kTriggerSignalWidth);
    set(Item::TriggerEdge, kTriggerEdgeWidth);
    set(Item::ArmButton, trigger_arm_button_width(trigger));
    set(Item::TriggerStatus, trigger_state_label_width(trigger));
    set(Item::TriggerSeparator, kSeparatorWidth);
    set(Item::CursorsCaption, caption_width(fonts, widgets::tr(wf::kCursorsCaption)));
    set(Item::CursorA, cursor_button_width(fonts, 0));
    set(Item::CursorB, cursor_button_width(fonts, 1));
    set(Item::CursorC, cursor_button_width(fonts, 2));
    set(Item::ClearCursors, clear_cursors_button_width(record));
    set(Item::CursorSeparator, kSeparatorWidth);
    set(Item::Overflow, icon_button_width(fonts, kOverflowGlyph, kOverflowGlyphSize));
    set(Item::ViewMenu, widgets::button_width(wf::view_button_label(i18n::chinese_selected(), record.view.row_height)));
    set(Item::ViewSeparator, kSeparatorWidth);
    set(Item::ScansCaption, caption_width(fonts, widgets::tr(wf::kScansCaption)));
    // Follows the same split as scans_count: a bare label when there are no segments, a button
    // with its padding otherwise.
    const std::string count = scan_count_text(context);
    set(Item::ScansCount, context.scan_segments.empty() ? label_width(ImGui::GetFont(), ImGui::GetFontSize(), count) : widgets::button_width(count));
    set(Item::Help, icon_label_width(fonts, kHelpGlyph, kHelpGlyphSize));
    return w;
}

// Submits the items from left to right, calling row.next() before each one. A skipped item must
// skip its next() as well, which is why the two calls always share a condition.
void waveform_toolbar(wf::WaveformRecord record, wf::ToolbarLevel level, wf::ToolbarContext& context, const shell::UiFonts& fonts) {
    const auto shown = [level](Item item) { return wf::toolbar_item_shown(item, level); };
    capture::SoftwareTrigger& trigger = record.view.trigger;
    ToolbarRow row(wf::kToolbarGap);

    if (shown(Item::TimeDivCaption)) { row.next(); caption(fonts, widgets::tr(wf::kTimeDivCaption)); }
    row.next(); zoom_out_button(record, fonts, false);
    row.next(); time_div_field(record);
    row.next(); time_scale_unit_selector(record);
    row.next(); zoom_in_button(record, fonts, false);
    row.next(); fit_button(record, false);
    if (shown(Item::Follow)) { row.next(); follow_toggle(record); }
    row.next(); vertical_separator();

    // The signal item decides for the whole trigger group, including the edge selector, arm
    // button, status and closing separator. The Cursors caption sits inside too, so it disappears
    // with the group even though the cursor buttons below remain.
    if (shown(Item::TriggerSignal)) {
        if (shown(Item::TriggerCaption)) { row.next(); caption(fonts, widgets::tr(wf::kTriggerCaption)); }
        // The two selectors keep the row's gap between them.
        row.next(); trigger_signal_selectors(context, trigger);
        row.next(); trigger_arm_button(trigger);
        // A zero width means there is no status text at the moment, so the label takes no place in
        // the row. The clear-cursors button further down uses the same test.
        if (trigger_state_label_width(trigger) > 0.0f) { row.next(); trigger_state_label(trigger); }
        row.next(); vertical_separator();
        if (shown(Item::CursorsCaption)) { row.next(); caption(fonts, widgets::tr(wf::kCursorsCaption)); }
    }

    const auto segments = std::span<const model::CaptureSegment>(record.history.segments());
    // Index 0 is cursor A, 1 is B and 2 is C, as in the measuring code. These buttons are drawn at
    // every level.
    for (std::size_t k = 0; k < wf::kCursorCount; ++k) {
        row.next();
        cursor_button(record, segments, fonts, k);
    }
    if (clear_cursors_button_width(record) > 0.0f) { row.next(); clear_cursors_button(record); }
    row.next(); vertical_separator();

    // The overflow button stands in for the rest of the row: once it is drawn, the View menu, the
    // scan count and the help icon are left out. It receives the level along with the context.
    if (shown(Item::Overflow)) {
        row.next();
        waveform_toolbar_overflow_button(record, level, context, fonts);
        return;
    }
    row.next(); view_menu_button(record, context, fonts);
    row.next(); vertical_separator();
    row.next(); caption(fonts, widgets::tr(wf::kScansCaption));
    row.next(); scans_count(context, fonts);
    row.next(); help_icon(fonts);
}

}  // namespace qv::ui::pages::waveform_view
