/*
 * Draws the software trigger's signal, edge, arm and status controls, writing choices straight
 * into the SoftwareTrigger passed in. The combo boxes and the submenus share the same entry lists
 * and the same wrapper, so they offer equal choices and are locked alike while a scan runs. Arming
 * goes through toggle_trigger_arm instead of a plain assignment. The width functions use the same
 * text as the drawing functions and must see the same trigger state to agree with them.
 */
#include "ui/pages/waveform_view/trigger_controls.h"

#include "capture/software_trigger.h"
#include "i18n/translate.h"
#include "i18n/ui_language.h"
#include "ui/pages/waveform_view/toolbar_widgets.h"
#include "ui/widgets/button_width.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "waveform/toolbar_level.h"
#include "waveform/trigger_controls.h"

#include <algorithm>

namespace qv::ui::pages::waveform_view {
namespace wf = qv::waveform;

namespace {

constexpr float kSignalListMaxHeight = 280.0f;

void signal_entries(const wf::ToolbarContext& context, capture::SoftwareTrigger& trigger) {
    for (const capture::TriggerCandidate& candidate : context.trigger_candidates) {
        // The entries share the id "signal", so the pin keeps them apart, even when two candidates
        // have the same name.
        ImGui::PushID(static_cast<int>(candidate.pin));
        if (text_selectable("signal", candidate.name, trigger.signal == candidate.pin)) trigger.signal = candidate.pin;
        ImGui::PopID();
    }
}

void edge_entries(capture::SoftwareTrigger& trigger) {
    for (const capture::TriggerEdge edge : wf::kTriggerEdges) {
        const std::string text = widgets::tr(capture::trigger_edge_name(edge)) + "##edge";
        if (ImGui::Selectable(text.c_str(), trigger.edge == edge)) trigger.edge = edge;
    }
}

std::string selector_text(const wf::ToolbarContext& context) {
    // "No visible signal" is a UI text; a pin's name stays as it is.
    return context.trigger_candidates.empty() ? widgets::tr(context.trigger_selector_text) : context.trigger_selector_text;
}

// Runs `controls` in a group that is disabled while a capture runs and then says why.
template <typename Controls>
void fixed_while_scanning(bool scan_running, Controls controls) {
    // The group turns the controls into one item, so the hover test after EndGroup covers all of
    // them and the gaps between them.
    ImGui::BeginGroup();
    ImGui::BeginDisabled(scan_running);
    controls();
    ImGui::EndDisabled();
    ImGui::EndGroup();
    if (scan_running && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", widgets::tr(wf::kTriggerFixedWhileScanning).c_str());
}

}  // namespace

void trigger_signal_selectors(const wf::ToolbarContext& context, capture::SoftwareTrigger& trigger) {
    fixed_while_scanning(context.scan_running, [&] {
        ImGui::SetNextItemWidth(kTriggerSignalWidth);
        const bool signal_open = ImGui::BeginCombo("##native-trigger-signal", selector_text(context).c_str());
        // Named before the entries are drawn, since they would replace the combo box as the last
        // item.
        widgets::name_last_item("waveform.toolbar.trigger.signal");
        if (signal_open) {
            signal_entries(context, trigger);
            ImGui::EndCombo();
        }
        ImGui::SameLine(0.0f, wf::kToolbarGap);
        ImGui::SetNextItemWidth(kTriggerEdgeWidth);
        const std::string face = widgets::tr(wf::trigger_edge_face(trigger.edge));
        const bool edge_open = ImGui::BeginCombo("##native-trigger-edge", face.c_str(), ImGuiComboFlags_NoArrowButton);
        widgets::name_last_item("waveform.toolbar.trigger.edge");
        if (edge_open) {
            edge_entries(trigger);
            ImGui::EndCombo();
        }
    });
}

void trigger_menu_group(const wf::ToolbarContext& context, capture::SoftwareTrigger& trigger) {
    const bool chinese = i18n::chinese_selected();
    fixed_while_scanning(context.scan_running, [&] {
        const std::string signal = i18n::translate_fill(chinese, wf::kSignalEntry, {{"name", selector_text(context)}});
        // The label shows the current signal, so the id after ### must stay fixed; otherwise
        // picking another signal would give the open submenu a new id and close it.
        const bool signal_open = ImGui::BeginMenu((signal + "###trigger-signal-menu").c_str());
        widgets::name_last_item("waveform.toolbar.trigger.signal");
        if (signal_open) {
            // An empty list still gets the height of one row. With 17 points a line, 3 candidates
            // need 53 points, while 20 would need 342 and are held to 280, where the child
            // scrolls.
            const float rows = static_cast<float>(std::max<std::size_t>(context.trigger_candidates.size(), 1));
            const float height = std::min(kSignalListMaxHeight, rows * ImGui::GetTextLineHeightWithSpacing() + 2.0f);
            ImGui::BeginChild("trigger-signal-list", ImVec2(kTriggerSignalWidth + 80.0f, height));
            signal_entries(context, trigger);
            ImGui::EndChild();
            ImGui::EndMenu();
        }
        const std::string edge = i18n::translate_fill(chinese, wf::kEdgeEntry, {{"edge", widgets::tr(wf::trigger_edge_face(trigger.edge))}});
        const bool edge_open = ImGui::BeginMenu((edge + "###trigger-edge-menu").c_str());
        widgets::name_last_item("waveform.toolbar.trigger.edge");
        if (edge_open) {
            edge_entries(trigger);
            ImGui::EndMenu();
        }
    });
}

float trigger_arm_button_width(const capture::SoftwareTrigger& trigger) {
    return widgets::button_width(widgets::tr(wf::arm_button_label(trigger.state)));
}

void trigger_arm_button(capture::SoftwareTrigger& trigger) {
    // Kept for the whole call so that the colour push and pop match; the toggle comes last, after
    // everything has been drawn for the old state.
    const bool armed = trigger.state == capture::TriggerState::Armed;
    if (armed) ImGui::PushStyleColor(ImGuiCol_Button, im_colour(wf::kArmedButtonFill));
    ImGui::BeginDisabled(!wf::arm_button_enabled(trigger));
    const bool clicked = text_button(widgets::tr(wf::arm_button_label(trigger.state)), "trigger-arm");
    ImGui::EndDisabled();
    if (armed) ImGui::PopStyleColor();
    widgets::name_last_item("waveform.toolbar.trigger.arm");
    if (wf::arm_button_enabled(trigger)) item_tooltip(widgets::tr(wf::kArmTooltip));
    if (clicked) wf::toggle_trigger_arm(trigger);
}

float trigger_state_label_width(const capture::SoftwareTrigger& trigger) {
    const auto status = wf::trigger_status_text(trigger);
    if (!status) return 0.0f;
    // Only a status marked for translation goes through tr; other text is measured as it stands,
    // just as trigger_state_label draws it.
    return label_width(ImGui::GetFont(), ImGui::GetFontSize(), status->translate ? widgets::tr(status->text) : status->text);
}

// Adds no item when there is no status, so a caller must not issue SameLine for it without
// checking first.
void trigger_state_label(const capture::SoftwareTrigger& trigger) {
    const auto status = wf::trigger_status_text(trigger);
    if (!status) return;
    label(ImGui::GetFont(), ImGui::GetFontSize(), status->translate ? widgets::tr(status->text) : status->text,
          im_colour(status->colour));
}

}  // namespace qv::ui::pages::waveform_view
