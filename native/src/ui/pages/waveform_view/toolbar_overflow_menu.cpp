/*
 * Draws the toolbar's overflow button and fills the popup it opens. In each frame the button is
 * drawn first and its click is passed to begin_button_menu, which anchors the popup to it; the
 * contents are built only while the popup is open. Trigger and Follow choices are written straight
 * into the record's view, so nothing has to be applied when the menu closes.
 */
#include "ui/pages/waveform_view/toolbar_overflow_menu.h"

#include "i18n/ui_language.h"
#include "ui/pages/waveform_view/legend_menu.h"
#include "ui/pages/waveform_view/scan_history_menu.h"
#include "ui/pages/waveform_view/toolbar_widgets.h"
#include "ui/pages/waveform_view/trigger_controls.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "waveform/trigger_controls.h"

namespace qv::ui::pages::waveform_view {
namespace wf = qv::waveform;

namespace {

constexpr float kOverflowMenuMinWidth = 210.0f;

void grey_caption(std::string_view text) { widgets::coloured_text(im_colour(wf::kGreyText), widgets::tr(text)); }

void waveform_toolbar_overflow_menu(wf::WaveformRecord record, wf::ToolbarLevel level, wf::ToolbarContext& context,
                                    const shell::UiFonts& fonts) {
    const bool chinese = i18n::chinese_selected();
    if (level == wf::ToolbarLevel::Overflowing) {
        capture::SoftwareTrigger& trigger = record.view.trigger;
        grey_caption(wf::kTriggerCaption);
        trigger_menu_group(context, trigger);
        trigger_arm_button(trigger);
        // trigger_state_label draws nothing without a status text, so SameLine is issued on the
        // same condition; a stray one would pull the separator up beside the button.
        if (wf::trigger_status_text(trigger)) {
            ImGui::SameLine();
            trigger_state_label(trigger);
        }
        ImGui::Separator();
        ImGui::Checkbox((widgets::tr(wf::kFollowLabel) + "##follow-menu").c_str(), &record.view.follow_tail);
        widgets::name_last_item("waveform.toolbar.follow");
        item_tooltip(widgets::tr(wf::kFollowTooltip));
        ImGui::Separator();
    }
    // ImGui takes the id only from the part after ###, so the submenu stays open when a new row
    // height or language changes the visible label.
    const bool view_open = ImGui::BeginMenu((wf::view_button_label(chinese, record.view.row_height) + "###view-menu").c_str());
    widgets::name_last_item("waveform.toolbar.view");
    if (view_open) {
        waveform_legend_menu(record.view, fonts);
        view_menu_extra(context);
        ImGui::EndMenu();
    }
    const std::string scans = wf::scans_entry_label(chinese, context.scan_segments.size()) + "###scans-menu";
    // With no segments the entry is drawn disabled and BeginMenu returns false, so the scroll area
    // is not built for an empty list.
    const bool scans_open = ImGui::BeginMenu(scans.c_str(), !context.scan_segments.empty());
    widgets::name_last_item("waveform.toolbar.scans");
    if (scans_open) {
        scan_history_scroll_area(context.scan_segments, context.scan_jump_request, fonts);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu((widgets::tr(wf::kHelpEntry) + "###help-menu").c_str())) {
        widgets::text_view(widgets::tr(wf::kHelpText));
        ImGui::EndMenu();
    }
}

}  // namespace

void waveform_toolbar_overflow_button(wf::WaveformRecord record, wf::ToolbarLevel level, wf::ToolbarContext& context,
                                      const shell::UiFonts& fonts) {
    const bool clicked = icon_button(fonts, kOverflowGlyph, kOverflowGlyphSize, "overflow");
    widgets::name_last_item("waveform.toolbar.overflow");
    item_tooltip(widgets::tr(wf::kOverflowTooltip));
    if (begin_button_menu("waveform-toolbar-overflow", clicked, kOverflowMenuMinWidth)) {
        waveform_toolbar_overflow_menu(record, level, context, fonts);
        ImGui::EndPopup();
    }
}

}  // namespace qv::ui::pages::waveform_view
