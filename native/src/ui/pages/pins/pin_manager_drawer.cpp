/*
 * Draws the pin drawer and applies one frame of its input. State is copied into a Snapshot first;
 * the lists draw from it and note clicks, drags and menu choices in a PinDrawerActions, which
 * apply_drawer_frame handles once drawing is over. The scope tabs, the search text and the list's
 * scroll position bypass this and are written straight into the drawer state. The body is an
 * import prompt, a searchable table of pins, or a list lined up with the waveform's lanes.
 */
#include "ui/pages/pins/pin_manager_drawer.h"

#include "app/pins/lanes_list_layout.h"
#include "app/pins/pin_drawer_frame.h"
#include "app/pins/pin_list_search.h"
#include "app/pins/pin_order.h"
#include "app/pins/pin_row_menu.h"
#include "app/recording/recording_controller.h"
#include "app/view/icon_text.h"
#include "i18n/translate.h"
#include "model/bus_device.h"
#include "ui/pages/pins/pin_row_context_menu.h"
#include "ui/pages/pins/pin_table.h"
#include "ui/pages/waveform_view/navigation_strip.h"
#include "ui/pages/waveform_view/pin_lanes_view.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/text_field.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "waveform/capture_status.h"
#include "waveform/rows.h"

#include <imgui.h>

#include <algorithm>
#include <string>

namespace qv::ui::pages::pins {
namespace {

constexpr char32_t kHidePanelGlyph = 0xE06E;

// The frame's copies of the pin-view state, taken before anything is drawn.
struct Snapshot {
    std::set<std::size_t> selection;
    std::optional<std::size_t> current_pin;
    std::optional<std::size_t> move_source;
    std::optional<std::size_t> drag_source;
    std::vector<std::size_t> drag_pins;
    app::PinSortColumn sort_column;
    bool sort_ascending;
    // Not pin-view state: the recording controller works it out, and it decides whether the header
    // offers Save.
    bool layout_changed;
};

// The values are listed by position, so their order must follow the members of Snapshot.
Snapshot take_snapshot(const app::PinsController& pins, bool layout_changed) {
    const auto& s = pins.state();
    return {s.selected_pins, s.focused_pin, s.drawer.move_source, s.drawer.drag_source, s.drawer.drag_pins,
            s.drawer.sort_column, s.drawer.sort_ascending, layout_changed};
}

// Both conditions must hold: once this device has retained samples, the drawer lists its pins like
// those of any other.
bool is_placeholder(const model::JtagDevice& device, const app::CaptureController& capture) {
    return device.id == "native-performance-fixture" && waveform::retained_sample_count(capture.waveform().history()) == 0;
}

void header_buttons(const Snapshot& snap, bool placeholder, app::PinDrawerActions& actions, const shell::UiFonts& fonts) {
    const bool save_shown = snap.layout_changed && !placeholder;
    const std::string save = widgets::tr("Save"), note = widgets::tr("Layout not saved");
    const ImGuiStyle& style = ImGui::GetStyle();
    // Adds up the width of the right-hand group so it can be right-aligned. The 28 is the hide
    // button; with a Save text of 30, frame padding of 4, a note of 100 and spacing of 8, the
    // total is 28 + 30 + 8 + 100 + 16 = 182, and in a content width of 400 the group starts at
    // 218.
    float width = 28.0f;
    if (save_shown) width += ImGui::CalcTextSize(save.c_str()).x + style.FramePadding.x * 2 + ImGui::CalcTextSize(note.c_str()).x + 2 * style.ItemSpacing.x;
    ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - width));
    if (save_shown) {
        // The click is only noted here; the save request goes to the recording controller after
        // the frame's actions are applied.
        if (ImGui::Button(save.c_str())) actions.save_requested = true;
        widgets::name_last_item("pins.save");
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", widgets::tr("Save .QM with this pin layout").c_str());
        ImGui::SameLine();
        widgets::coloured_text(widgets::kNoticeAmber, note);
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", widgets::tr("The pin order or visibility changed. The .QM file keeps its old layout until you save.").c_str());
        ImGui::SameLine();
    }
    const auto icon = app::view::icon_text(kHidePanelGlyph, 14);
    ImGui::PushFont(fonts.icon_font(icon.size));
    if (ImGui::Button((icon.glyph + "##hide-pin-panel").c_str(), ImVec2(28, 24))) actions.hide_panel_requested = true;
    ImGui::PopFont();
    widgets::name_last_item("pins.hide_panel");
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", widgets::tr("Hide pin panel").c_str());
}

void header_row(const model::JtagDevice& device, const Snapshot& snap, bool placeholder, std::size_t waveform_rows,
                app::PinDrawerActions& actions, const shell::UiFonts& fonts) {
    ImGui::PushFont(fonts.heading);
    ImGui::AlignTextToFramePadding();
    widgets::text_view(widgets::tr("Pins"));
    ImGui::PopFont();
    ImGui::SameLine();
    // The first number counts Bus rows along with pin rows: 3 pins and 1 Bus on a 64-pin device
    // read "4 / 64". A placeholder gets a dash instead.
    const std::string count = placeholder ? std::string("\xE2\x80\x94")
                                          : std::to_string(waveform_rows) + " / " + std::to_string(device.pins.size());
    widgets::coloured_text(widgets::kLabelText, count);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", widgets::tr("Pins in the waveform / all pins").c_str());
    header_buttons(snap, placeholder, actions, fonts);
}

void empty_state(app::PinsController& pins) {
    ImGui::Dummy(ImVec2(0, 18));
    widgets::text_view(widgets::tr("No device yet"));
    widgets::wrapped_coloured_text(widgets::kLabelText, widgets::tr("Import a BSDL file to list the pins of your chip."));
    ImGui::Dummy(ImVec2(0, 6));
    if (ImGui::Button(widgets::tr("Import BSDL").c_str())) pins.request_bsdl_import();
    widgets::name_last_item("pins.import_bsdl");
}

void scope_tabs(app::PinsController& pins, std::size_t pin_count) {
    // A reference into the drawer state, so a click on a tab already decides which list is drawn
    // later in this frame.
    bool& show_all = pins.drawer().show_all;
    // The explicit width limits the selectable to its text; with the default of 0 it would stretch
    // over the rest of the line, where the second tab goes.
    if (ImGui::Selectable(widgets::tr("In the waveform").c_str(), !show_all, 0, ImVec2(ImGui::CalcTextSize(widgets::tr("In the waveform").c_str()).x, 0)) && show_all)
        show_all = false;
    widgets::name_last_item("pins.scope.waveform");
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", widgets::tr("The waveform's rows, beside the lanes; drag to reorder").c_str());
    ImGui::SameLine(0, 12);
    const std::string all = widgets::tr_fill("All {count}", {{"count", pin_count}});
    if (ImGui::Selectable((all + "##all").c_str(), show_all, 0, ImVec2(ImGui::CalcTextSize(all.c_str()).x, 0)) && !show_all) show_all = true;
    widgets::name_last_item("pins.scope.all");
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", widgets::tr("Every pin: search, sort, show in the waveform").c_str());
    // Tested after both tabs, so the hint follows a click at once.
    if (!show_all) {
        const std::string hint = widgets::tr("Drag to reorder");
        ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - ImGui::CalcTextSize(hint.c_str()).x));
        widgets::coloured_text(widgets::kLabelText, hint);
    }
}

void all_none_group(bool scan_running, app::PinDrawerActions& actions) {
    ImGui::AlignTextToFramePadding();
    widgets::coloured_text(widgets::kCaptionText, widgets::tr("Waveform"));
    ImGui::SameLine();
    // The group turns both buttons into one item, which lets a single tooltip explain why they are
    // disabled.
    ImGui::BeginGroup();
    ImGui::BeginDisabled(scan_running);
    if (ImGui::Button(widgets::tr("All").c_str())) actions.show_all_request = true;
    widgets::name_last_item("pins.waveform.all");
    if (!scan_running && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", widgets::tr("Show every waveform-capable pin").c_str());
    ImGui::SameLine();
    // False is a request to hide the pins, not the absence of one; without a click the field is
    // left alone.
    if (ImGui::Button(widgets::tr("None").c_str())) actions.show_all_request = false;
    widgets::name_last_item("pins.waveform.none");
    if (!scan_running && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", widgets::tr("Hide every pin from the waveform").c_str());
    ImGui::EndDisabled();
    ImGui::EndGroup();
    // After EndGroup the last item is the whole group, gap between the buttons included. Disabled
    // items do not count as hovered by default, hence the flag.
    if (scan_running && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", widgets::tr("Stop scanning before changing all signals").c_str());
}

void all_pins_list(app::PinsController& pins, app::CaptureController& capture, model::JtagDevice& device, const Snapshot& snap,
                   app::PinDrawerActions& actions, const shell::UiFonts& fonts) {
    ImGui::SetNextItemWidth(-1);
    widgets::text_field("##pin-search", widgets::tr("Search name, pin, port or type").c_str(), pins.drawer().list_search);
    widgets::name_last_item("pins.search");
    all_none_group(capture.state().scan_running, actions);
    ImGui::Separator();

    // The rows are kept in actions so that the handling after drawing works with the same filtered
    // and sorted order the user saw.
    actions.displayed_rows = app::pin_list_matches(device.pins, pins.drawer().list_search);
    app::sort_pins_by_key(actions.displayed_rows, device.pins, snap.sort_column, snap.sort_ascending);

    const capture::WaveformHistory& store = capture.waveform().history();
    // Both vectors are indexed by the pin's place in the device, not by its displayed row, so
    // filtering and sorting do not disturb them.
    std::vector<bool> sampled(device.pins.size(), false);
    std::vector<std::uint64_t> changes(device.pins.size(), 0);
    for (std::size_t i = 0; i < device.pins.size(); ++i) {
        sampled[i] = store.has_changes(i);
        // The history may hold fewer counters than the device has pins: with 60 counters and 64
        // pins, pins 60 to 63 show 0.
        changes[i] = i < store.transition_counts().size() ? store.transition_counts()[i] : 0;
    }

    const float scrollbar = ImGui::GetStyle().ScrollbarSize;
    // Reserves room for the horizontal scrollbar, which is always shown. With 400 available and a
    // scrollbar of 14, the table gets 386 and the child 400; with 100 available, the minimum gives
    // 120 and 134.
    const float height = std::max(ImGui::GetContentRegionAvail().y - scrollbar, 120.0f);
    ImGui::BeginChild("native-pin-horizontal", ImVec2(0, height + scrollbar), false,
                      ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_AlwaysHorizontalScrollbar);
    // The rows mark selection and drags from the snapshot, and record new input in actions.
    PinRowContext context{device.pins, actions.displayed_rows, snap.selection, snap.current_pin, snap.move_source,
                          snap.drag_source, snap.drag_pins, sampled, changes, actions};
    pin_table(context, snap.sort_column, snap.sort_ascending, height, fonts);
    ImGui::EndChild();
    // A change reported by the table drops the stored waveform validation. This happens before the
    // drawer takes its own copy of it, so the old value is not put back.
    if (context.changed) capture.set_waveform_validation(std::nullopt);
}

// "In the waveform": the lanes list, one row per Bus row and pin row of the waveform.
void waveform_lanes(app::PinsController& pins, app::CaptureController& capture, const app::WindowController& window,
                    const model::JtagDevice& device, app::FrameContext& ctx, const Snapshot& snap, const waveform::WaveformRows& rows,
                    const std::vector<model::BusGroup>& buses, app::PinDrawerActions& actions, const shell::UiFonts& fonts) {
    // Bus rows are left out here, so the row order handed to the actions consists of pins alone.
    actions.displayed_rows = rows.pin_rows;
    std::vector<std::string> labels;
    // The values in bus_rows are indices into buses, and the labels follow the order of the rows,
    // not that of buses.
    for (std::size_t b : rows.bus_rows) labels.push_back(waveform::bus_row_label(buses[b]));

    // Filled by the row_menu callback while the rows are drawn and read after the child window has
    // closed.
    std::optional<app::PinRowAction> chosen;
    waveform_view::PinLanesInput input;
    // Beside the waveform's lanes the rows take their height and stand level with them.
    const auto& drawn = capture.waveform().view().layout_snapshot;
    // A snapshot may be left from a time when the waveform was not being drawn, so its frame
    // number is checked before its positions are used.
    const bool recent = drawn && app::lanes_drawn_recently(capture.waveform().view().layout_snapshot_frame,
                                                           static_cast<std::uint64_t>(ImGui::GetFrameCount()));
    const ImVec2 list_top = ImGui::GetCursorScreenPos();
    const bool waveform_tab = window.central_tab() == app::CentralTab::Waveform;
    // The waveform is drawn after the drawer: its lanes laid out in this frame line the list up
    // in the next one.
    if (waveform_tab && !recent) ctx.request_repaint_after(std::chrono::milliseconds(0));
    // Without a recent snapshot no lane top is passed in. The code below reads drawn whenever
    // space_above has a value, so the function must return nothing in that case.
    const std::optional<float> space_above =
        app::lanes_alignment_space(waveform_tab,
                                   recent ? std::optional<float>(drawn->lane_rect[1]) : std::nullopt, list_top.y);
    // Level with the waveform's time ruler, the list shows the ruler's strip and its readout.
    if (space_above && drawn->ruler_rect[1] >= list_top.y) {
        // The strip takes its width from this list and its top and bottom from the ruler, so the
        // two bands meet at the same height.
        const ImVec2 min(list_top.x, drawn->ruler_rect[1]);
        const ImVec2 max(list_top.x + ImGui::GetContentRegionAvail().x, drawn->ruler_rect[3]);
        ImDrawList* draw = ImGui::GetWindowDrawList();
        draw->AddRectFilled(min, max, IM_COL32(20, 20, 20, 255));
        // The half-pixel offset centres the one-pixel line on the strip's last pixel row.
        draw->AddLine(ImVec2(min.x, max.y - 0.5f), ImVec2(max.x, max.y - 0.5f), IM_COL32(42, 42, 42, 255), 1.0f);
        waveform_view::time_ruler_caption(waveform::record_of(capture.waveform()), draw, min, max,
                                          fonts);
    }
    // Lane geometry is used only when the list can be aligned; otherwise lanes is empty, and both
    // the row layout and the scroll sync below are told so.
    const std::optional<waveform::LaneGeometry> lanes =
        space_above ? waveform::lane_geometry(capture.waveform().view()) : std::nullopt;
    const app::LanesListLayout layout = app::lanes_list_layout(lanes, rows.total());
    input.row_height = layout.row_height;
    input.total_rows = rows.total();
    input.content_height = layout.content_height;
    input.bus_lane_count = rows.bus_rows.size();
    input.lane_pins = rows.pin_rows;
    input.device_pins = device.pins;
    input.bus_labels = labels;
    // A pointer into the snapshot, which therefore has to outlive the pin_lanes_body call.
    input.selected_pins = &snap.selection;
    input.current_pin = snap.current_pin;
    input.drag_source = snap.drag_source;
    input.dragged_pins = snap.drag_pins;
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    // ImGui reports an invalid position when there is no mouse; pointer is then left at its
    // default, so no row is tested against a bogus point.
    if (ImGui::IsMousePosValid(&pointer)) input.pointer = pointer;
    // Captures locals by reference, so it may be called only while this function runs. It keeps
    // the choice in chosen and tells the list just whether one was made.
    input.row_menu = [&](const model::Pin& pin, std::size_t targets) {
        const auto choice = pin_row_context_menu(pin, targets, fonts);
        if (choice) chosen = choice;
        return choice.has_value();
    };

    // The list's top goes exactly level with the lanes' top: a spacer item would add the item
    // spacing below it and push every row off its lane.
    if (space_above)
        ImGui::SetCursorScreenPos(ImVec2(list_top.x, list_top.y + *space_above));
    else
        ImGui::Separator();
    // A given maximum is cut to the space left but not below 64: a maximum of 300 with 200 left
    // gives 200, a maximum of 30 gives 64. Without a maximum, 0 makes the child fill the rest.
    const float area_height = layout.max_height ? std::max(64.0f, std::min(*layout.max_height, ImGui::GetContentRegionAvail().y)) : 0.0f;
    ImGui::BeginChild("native-pin-lanes", ImVec2(0, area_height), false);
    widgets::name_rect("pins.lanes", ImGui::GetWindowPos(),
                       ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x, ImGui::GetWindowPos().y + ImGui::GetWindowSize().y));
    // Must come after BeginChild, because GetScrollY reads the current window. The scroll
    // remembered from the last frame is passed in along with the lanes and the list's present
    // scroll.
    const app::LanesScrollSync sync = app::sync_lanes_scroll(lanes, ImGui::GetScrollY(), pins.state().drawer.lanes_list_scroll);
    if (sync.list_scroll) ImGui::SetScrollY(*sync.list_scroll);
    // Left as pending in the view, for the waveform to pick up; the list does not move the lanes
    // itself.
    if (sync.lane_scroll) capture.waveform().view().pending_lane_scroll = sync.lane_scroll;
    // SetScrollY takes effect only when the window next begins, so GetScrollY would still give the
    // old position here. The requested one is stored instead, when there is one.
    pins.drawer().lanes_list_scroll = sync.list_scroll.value_or(ImGui::GetScrollY());
    widgets::name_value("pins.lanes.bus_rows", static_cast<double>(rows.bus_rows.size()));
    widgets::name_value("pins.lanes.row_height", layout.row_height);
    waveform_view::LaneEvents events;
    // Taken inside the child, so these bounds are the visible area of the list and not the whole
    // drawer.
    const ImVec2 visible_min = ImGui::GetWindowPos();
    const ImVec2 visible_max(visible_min.x + ImGui::GetWindowSize().x, visible_min.y + ImGui::GetWindowSize().y);
    waveform_view::pin_lanes_body(visible_min, visible_max, input, events, fonts);
    ImGui::EndChild();

    // From here on the list's events are translated into drawer actions; nothing is applied yet.
    actions.hovered_lane = events.hovered_row;
    if (events.clicked) {
        const auto& m = events.clicked->modifiers;
        actions.clicked_row = app::RowClick{events.clicked->pin, {m.alt, m.ctrl, m.shift, m.mac_command, m.command}};
    }
    // The event says which row the menu belongs to, chosen says which entry was picked; the two
    // are combined only now, after drawing.
    if (events.context_action) app::record_menu_choice(actions.row_action, *events.context_action, chosen);
    actions.drag_started = events.drag_source;
    if (events.drop_target) actions.drop_target = app::RowDrop{events.drop_target->pin, events.drop_target->after};
    actions.hide_request = events.hide_request;
}

}  // namespace

// The order matters: snapshot, drawing, applying, then publishing the results. Applying earlier
// would let the pins and their order change while rows built from them are still being drawn.
void pin_manager_drawer(app::PinsController& pins, app::CaptureController& capture, app::WindowController& window,
                        app::RecordingController& recording, model::JtagDevice& device, app::FrameContext& ctx,
                        const shell::UiFonts& fonts) {
    const Snapshot snap = take_snapshot(pins, recording.replay_layout_changed(capture.waveform(), device));
    app::PinDrawerActions actions;
    const bool placeholder = is_placeholder(device, capture);
    const auto buses = model::buses_of_device(pins.state().bus_groups, device);
    // Built once, before any action is applied, so the count in the header and the rows in the
    // list agree.
    const auto rows = waveform::build_waveform_rows(device.pins, buses);

    header_row(device, snap, placeholder, rows.pin_rows.size() + rows.bus_rows.size(), actions, fonts);
    if (placeholder) {
        empty_state(pins);
    } else {
        scope_tabs(pins, device.pins.size());
        if (pins.state().drawer.show_all) {
            all_pins_list(pins, capture, device, snap, actions, fonts);
        } else {
            waveform_lanes(pins, capture, window, device, ctx, snap, rows, buses, actions, fonts);
        }
    }
    // Tests the mouse itself rather than an item, so a drag can end even if the button is released
    // outside the drawer.
    actions.pointer_released = ImGui::IsMouseReleased(ImGuiMouseButton_Left) || ImGui::IsMouseReleased(ImGuiMouseButton_Right) ||
                               ImGui::IsMouseReleased(ImGuiMouseButton_Middle);
    bool drawer_open = window.pins_drawer_open();
    // The actions only ever clear the proof check; they work on a copy that is then put back.
    auto validation = capture.waveform_validation();
    // Works on copies of the validation and the open flag, while device.pins is passed directly.
    // The search and sort orders collected above reach it through actions.displayed_rows.
    const auto effects = pins.apply_drawer_frame(actions, device.pins, capture.waveform().view().trigger.signal, validation,
                                                 drawer_open);
    // Calls the setter only when a stored validation has just been cleared, not in every frame.
    if (!validation && capture.waveform_validation()) capture.set_waveform_validation(std::nullopt);
    // The hide button reaches the window by this route: its request is in actions, and the
    // resulting flag is written back here.
    window.set_pins_drawer_open(drawer_open);
    if (effects.clipboard_text) ImGui::SetClipboardText(effects.clipboard_text->c_str());
    if (effects.save_recording) recording.request_pin_drawer_save();
    // Published after the actions are applied, so order, visibility and selection show the result
    // of this frame's input. The names use the pin's index in the device, which does not depend on
    // sorting.
    for (std::size_t i = 0; i < device.pins.size(); ++i) {
        const std::string base = "pins.pin." + std::to_string(i);
        widgets::name_value(base + ".order", device.pins[i].display_order);
        widgets::name_value(base + ".visible", device.pins[i].visible ? 1 : 0);
        widgets::name_value(base + ".selected", pins.state().selected_pins.contains(i) ? 1 : 0);
    }
    widgets::name_value("pins.sort_column", static_cast<double>(pins.state().drawer.sort_column));
    widgets::name_value("pins.sort_ascending", pins.state().drawer.sort_ascending ? 1 : 0);
}

}  // namespace qv::ui::pages::pins
