// The bus editor window: the name and range row, the collapse check box, the three columns
// (members, transfer buttons, device pins), the Save Bus message and the button row. Every
// edit goes to the edited Bus at once; the Bus list changes only after the window, through
// the action it reports.
#include "ui/pages/pins/bus_editor_window.h"

#include "app/pins/bus_editor.h"
#include "i18n/translate.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/user_text_selectable.h"
#include "ui/widgets/widget_names.h"
#include "ui/widgets/text_colours.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <vector>

namespace qv::ui::pages::pins {
namespace {

constexpr ImU32 kValidation = IM_COL32(248, 113, 113, 255);
constexpr float kDefaultWidth = 920.0f;
constexpr float kMinWidth = 720.0f;
constexpr float kMemberListMaxHeight = 360.0f;
constexpr float kDevicePinListMaxHeight = 410.0f;

// What one frame of the window works on: copies of the device and the Bus list, and the result.
struct EditorFrame {
    // Refers to the controller's own state, so edits made through it last beyond the frame. The
    // device and the Bus list are references to locals of bus_editor_window, so this struct must
    // not outlive that call.
    app::BusEditorState& state;
    const model::JtagDevice& device;
    const std::vector<model::BusGroup>& buses;
    // Keeps its default value unless Save Bus or Delete Bus is pressed in this frame.
    app::BusEditorAction action;
    bool close_request = false;
};

// The label carries its own "##" suffix, which keeps the button's ID distinct from others with the
// same visible text.
bool button_if(bool enabled, const std::string& label, std::string_view name) {
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::Button(label.c_str());
    ImGui::EndDisabled();
    widgets::name_last_item(name);
    return clicked && enabled;
}

void strong_label(const shell::UiFonts& fonts, std::string_view text) {
    ImGui::PushFont(fonts.heading);
    widgets::text_view(text);
    ImGui::PopFont();
}

void small_caption(const shell::UiFonts& fonts, std::string_view text) {
    ImGui::PushFont(fonts.small);
    widgets::coloured_text(widgets::kCaptionText, text);
    ImGui::PopFont();
}

// A scroll area as tall as its rows, at most `max_height`.
bool begin_list(const char* id, std::size_t rows, float max_height) {
    // An empty list still gets the height of one row. Thirty rows of 17 with a padding of 8 would
    // need 526, so a limit of 360 applies and the rest is reached by scrolling.
    const float height = std::min(max_height, ImGui::GetTextLineHeightWithSpacing() * static_cast<float>(std::max<std::size_t>(rows, 1)) +
                                                  ImGui::GetStyle().WindowPadding.y * 2);
    // EndChild is required whatever BeginChild returns, which is why both lists call it outside
    // their if.
    return ImGui::BeginChild(id, ImVec2(0, height), true);
}

void bus_range_fields(model::BusGroup& bus) {
    ImGui::AlignTextToFramePadding();
    widgets::text_view(widgets::tr("Bus name"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(220);
    // This overload from imgui_stdlib takes a std::string and resizes it while the user types, so
    // no length limit is set here.
    ImGui::InputTextWithHint("##bus-name", widgets::tr("DATA, ADDRESS, STATUS...").c_str(), &bus.name);
    widgets::name_last_item("bus_editor.name");
    ImGui::SameLine(0, 16);
    widgets::text_view(widgets::tr("MSB index"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(80);
    // Neither drag field is given limits, so each index can be any int, and the two are not
    // compared with each other here.
    ImGui::DragInt("##bus-msb", &bus.msb_index, 1.0f);
    widgets::name_last_item("bus_editor.msb");
    ImGui::SameLine();
    widgets::text_view(":");
    ImGui::SameLine();
    widgets::text_view(widgets::tr("LSB index"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(80);
    ImGui::DragInt("##bus-lsb", &bus.lsb_index, 1.0f);
    widgets::name_last_item("bus_editor.lsb");
}

void bus_member_list(EditorFrame& frame) {
    // A reference into the edited Bus. The loop changes only the selection; moving and removing
    // members happens after the list has been drawn, so the rows stay valid while they are walked.
    const auto& members = frame.state.edited_bus->pins;
    if (begin_list("bus-members", members.size(), kMemberListMaxHeight)) {
        for (std::size_t r = 0; r < members.size(); ++r) {
            const std::string text = app::bus_member_row_text(r, members[r], frame.device.pins);
            // Rows are identified by their position and not by their pin, so a row's ID stays with
            // the place in the order when members move.
            if (widgets::user_text_selectable("member-" + std::to_string(r), text, frame.state.selected_member == r)) {
                frame.state.selected_member = r;
            }
            widgets::name_last_item("bus_editor.member." + std::to_string(r));
        }
    }
    ImGui::EndChild();
}

void bus_move_buttons(EditorFrame& frame) {
    // The same test greys the button out and guards the call, so a move is carried out only if it
    // was possible when the button was drawn.
    if (button_if(app::can_move_member_up(frame.state), widgets::tr("↑ Move up") + "##bus-up", "bus_editor.up")) {
        app::move_selected_member_up(frame.state);
    }
    ImGui::SameLine();
    // Tested after a possible move up, so it judges the state that move left behind.
    if (button_if(app::can_move_member_down(frame.state), widgets::tr("↓ Move down") + "##bus-down", "bus_editor.down")) {
        app::move_selected_member_down(frame.state);
    }
}

void bus_add_remove_buttons(EditorFrame& frame) {
    // Blank space that pushes the two buttons down beside the lists.
    ImGui::Dummy(ImVec2(0, 100));
    // The device pins are passed along because the selected device pin is kept as an index into
    // them.
    if (button_if(app::can_add_pin(frame.state, frame.device.pins), widgets::tr("← Add") + "##bus-add", "bus_editor.add")) {
        app::add_selected_pin(frame.state, frame.device.pins);
    }
    if (button_if(app::can_remove_member(frame.state), widgets::tr("Remove →") + "##bus-remove", "bus_editor.remove")) {
        app::remove_selected_member(frame.state);
    }
}

void bus_device_pin_list(EditorFrame& frame) {
    // Worked out after the Add and Remove buttons have run, so it starts from the state they
    // leave. The member list was drawn before them and shows such a change in the next frame.
    const auto listed = app::addable_device_pins(frame.state, frame.device, frame.buses);
    if (begin_list("available-device-pins", listed.size(), kDevicePinListMaxHeight)) {
        for (const std::size_t p : listed) {
            const std::string text = app::bus_pin_label(frame.device.pins[p]);
            // The index in the ID keeps rows distinct even if two pins have the same id.
            if (widgets::user_text_selectable("device-pin-" + frame.device.pins[p].id + "-" + std::to_string(p), text,
                                              frame.state.selected_device_pin == p)) {
                // Stores the index in the device's pin list, not the row number, so the selection
                // still means the same pin when other pins drop out of the list.
                frame.state.selected_device_pin = p;
            }
            widgets::name_last_item("bus_editor.device_pin." + std::to_string(p));
        }
    }
    ImGui::EndChild();
}

void bus_member_editor(EditorFrame& frame, const shell::UiFonts& fonts) {
    // The columns share the width equally. A false result means the table was not begun, so
    // EndTable is skipped.
    if (!ImGui::BeginTable("bus-member-editor", 3, ImGuiTableFlags_SizingStretchSame)) return;
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    // The count is the number of member pins, not the span of the MSB and LSB indexes: eight
    // members read "Bus pins — 8 bit".
    strong_label(fonts, i18n::translate_fill(i18n::chinese_selected(), "Bus pins — {pins} bit",
                                             {{"pins", frame.state.edited_bus->pins.size()}}));
    small_caption(fonts, widgets::tr("MSB is at the top of the list"));
    ImGui::Separator();
    bus_member_list(frame);
    bus_move_buttons(frame);

    ImGui::TableNextColumn();
    bus_add_remove_buttons(frame);

    ImGui::TableNextColumn();
    strong_label(fonts, widgets::tr("Device pins"));
    small_caption(fonts, widgets::tr("Pins already assigned to a Bus are hidden"));
    ImGui::Separator();
    bus_device_pin_list(frame);
    ImGui::EndTable();
}

// Save Bus, Delete Bus (an existing Bus only) and Cancel.
void bus_editor_buttons(EditorFrame& frame) {
    // Save Bus is not greyed out in any state. Its result is only kept in the frame here and
    // handed to the controller after the window has ended.
    if (ImGui::Button((widgets::tr("Save Bus") + "##bus-save").c_str())) {
        frame.action = app::save_bus(frame.state, frame.device, frame.buses);
    }
    widgets::name_last_item("bus_editor.save");
    // The index is set when an existing Bus is being edited, which is also what the window title
    // goes by.
    if (frame.state.editing_index) {
        ImGui::SameLine();
        if (ImGui::Button((widgets::tr("Delete Bus") + "##bus-delete").c_str())) frame.action = app::delete_bus(frame.state);
        widgets::name_last_item("bus_editor.delete");
    }
    ImGui::SameLine();
    if (ImGui::Button((widgets::tr("Cancel") + "##bus-cancel").c_str())) frame.close_request = true;
    widgets::name_last_item("bus_editor.cancel");
}

void bus_editor_body(EditorFrame& frame, const shell::UiFonts& fonts) {
    // Dereferenced without a check, because bus_editor_window returns early when there is no
    // edited Bus.
    model::BusGroup& bus = *frame.state.edited_bus;
    bus_range_fields(bus);
    ImGui::Checkbox((widgets::tr("Collapse member pin rows into one Bus waveform row") + "##bus-collapse").c_str(),
                    &bus.collapse_member_rows);
    widgets::name_last_item("bus_editor.collapse");
    ImGui::Dummy(ImVec2(0, 6));
    bus_member_editor(frame, fonts);
    // Drawn before the buttons, so a message set by a press in this frame appears in the next one.
    if (frame.state.message) widgets::coloured_text(kValidation, *frame.state.message);
    ImGui::Separator();
    bus_editor_buttons(frame);
}

}  // namespace

void bus_editor_window(app::PinsController& pins, std::span<const model::JtagDevice> devices, const shell::UiFonts& fonts) {
    auto& state = pins.bus_editor();
    // Both conditions matter: the functions below rely on the edited Bus being present.
    if (!state.open || !state.edited_bus) return;
    // Copies for the frame: the window never changes a device or the Bus list while it draws.
    const model::JtagDevice device = pins.bus_editor_device(devices);
    const std::vector<model::BusGroup> buses = pins.state().bus_groups;
    // The state goes in by reference while the device and the Bus list are the copies above, so
    // only edits to the state reach the controller during drawing.
    EditorFrame frame{state, device, buses, {}, false};

    bool window_open = true;
    // The text after "###" alone forms the ID, so switching between the two titles or the
    // languages keeps the same window with its position and size.
    const std::string title = widgets::tr(state.editing_index ? "Edit Bus" : "New Bus") + "###bus-editor";
    // A height of 0 lets ImGui fit that axis to the content. The default width applies only when
    // the window is first created, so a later resize by the user is kept.
    ImGui::SetNextWindowSize(ImVec2(kDefaultWidth, 0), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSizeConstraints(ImVec2(kMinWidth, 0), ImVec2(FLT_MAX, FLT_MAX));
    if (ImGui::Begin(title.c_str(), &window_open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        widgets::name_rect("bus_editor.window", ImGui::GetWindowPos(),
                           ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x, ImGui::GetWindowPos().y + ImGui::GetWindowSize().y));
        bus_editor_body(frame, fonts);
    }
    ImGui::End();
    // Called in each frame that drew the editor, also when nothing was pressed or the window is
    // collapsed. It receives three separate outcomes: the title bar's close button (window_open
    // false), the Save or Delete action, and Cancel. It comes last because this is where the Bus
    // list may change.
    pins.finish_bus_editor(window_open, frame.action, frame.close_request);
}

}  // namespace qv::ui::pages::pins
