/*
 * Draws the drawer as a row of section tabs with a close button above a scrolling page for the
 * selected section. The header works on a local copy of the section, and a change goes through the
 * window controller before the page is chosen. Each page turns controller state into label and
 * value rows with the view functions and hands them to one shared grid. Drawing changes little:
 * the selected section, the close flag and, on the Capture page, the sample interval. Everything
 * is rebuilt from the controllers each frame.
 */
#include "ui/pages/details/details_drawer.h"

#include "app/view/capture_settings.h"
#include "app/view/details_drawer.h"
#include "app/view/icon_text.h"
#include "app/view/top_toolbar.h"
#include "ui/widgets/semibold_label.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "waveform/capture_status.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>

namespace qv::ui::pages::details {
namespace {

namespace view = app::view;

constexpr ImU32 FAILURE = IM_COL32(248, 113, 113, 255);

// "details.capture.Resolution=833 µs": the tests read the row's value from its name.
std::string row_name(std::string_view grid, std::string_view label, std::string_view value) {
    return "details." + std::string(grid) + "." + std::string(label) + "=" + std::string(value);
}

// Shared two-column grid of the section pages. The screen shows the translated label, while the
// widget name keeps the untranslated one, so names do not depend on the language for the label
// part.
void detail_grid(const char* id, std::string_view grid, const std::vector<view::DrawerRow>& rows, const shell::UiFonts& fonts) {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(9, 3));
    // The style variable is already pushed here, so the early return has to pop it. EndTable must
    // not be called after a false BeginTable.
    if (!ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit)) {
        ImGui::PopStyleVar();
        return;
    }
    for (const auto& row : rows) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        widgets::coloured_text(widgets::kLabelText, widgets::tr(row.label));
        ImGui::TableNextColumn();
        ImGui::PushFont(fonts.monospace);
        widgets::text_view(row.value);
        ImGui::PopFont();
        widgets::name_last_item(row_name(grid, row.label, row.value));
    }
    ImGui::EndTable();
    ImGui::PopStyleVar();
}

// Shows the stored interval in milliseconds and writes an edit back in microseconds through the
// reference. While disabled it still shows the value, but nothing is stored.
void retained_interval_control(bool enabled, double interval_ms, std::uint64_t& sample_interval_us) {
    widgets::coloured_text(widgets::kLabelText, widgets::tr("Keep one sample every"));
    ImGui::SameLine();
    ImGui::BeginDisabled(!enabled);
    // DragScalar edits this copy, which is refilled from the setting each frame; an edit lasts
    // just because the last line stores it.
    double ms = interval_ms;
    // Limits for dragging: 0.01 ms is 10 µs, and 60,000 ms is one minute.
    const double min_ms = 0.01, max_ms = 60'000.0;
    ImGui::SetNextItemWidth(120);
    const bool changed = ImGui::DragScalar("##retained-interval", ImGuiDataType_Double, &ms, 0.05f, &min_ms, &max_ms, "%.3f ms");
    ImGui::EndDisabled();
    widgets::name_last_item(enabled ? "details.retained_interval" : "details.retained_interval.disabled");
    // ImGui reports a disabled item as not hovered unless this flag is given, and the disabled
    // state is the one that needs the explanation.
    if (!enabled && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", widgets::tr("Stop the capture to change the retained sample interval.").c_str());
    // Storing on a change alone keeps the round trip through milliseconds from rewriting the
    // setting in each frame.
    if (changed && enabled) sample_interval_us = view::sample_interval_from_ms(ms);
}

// Shows the intervals worked out from the recorded history beside the scan counters, then the
// setting the user can edit. The controller is not const because the control writes into its
// settings.
void capture_section(app::CaptureController& capture, app::BusyOperations busy, const shell::UiFonts& fonts) {
    const auto& store = capture.waveform().history();
    const auto intervals = view::latest_capture_intervals(store.memory_samples(), store.segments());
    const auto& counters = capture.state().capture_counters;
    detail_grid("detail-capture", "capture", view::capture_detail_rows(intervals, counters.scans_per_second, counters.dropped_samples), fonts);
    ImGui::Dummy(ImVec2(0, 8));
    const bool enabled = view::retained_interval_enabled(busy.scan_backend_active, busy.capture_running);
    // The setting goes in twice: converted to milliseconds for display, and by reference as the
    // place to store an edit.
    retained_interval_control(enabled, view::sample_interval_ms(capture.settings().sample_interval_us), capture.settings().sample_interval_us);
    // Published after the control, so the value includes an edit made in this frame.
    widgets::name_value("details.sample_interval_us", static_cast<double>(capture.settings().sample_interval_us));
    ImGui::PushFont(fonts.small);
    widgets::wrapped_coloured_text(widgets::kLabelText, widgets::tr("Resolution is measured; it is never better than this setting or than one JTAG scan."));
    ImGui::PopFont();
}

// Lists adapter, clock, device and chain report, and adds the chain result's text in red when
// there is one. That text is drawn as it stands, without translation.
void connection_section(const app::AdaptersController& adapters, const app::CaptureController& capture, const model::JtagDevice& device,
                        bool chinese, const shell::UiFonts& fonts) {
    const auto rows = view::connection_detail_rows(chinese, adapters.state().connected_adapter, capture.connected_tck_mhz(), device.name,
                                                   adapters.state().chain_report);
    detail_grid("detail-connection", "connection", rows, fonts);
    if (const auto& fault = adapters.state().chain_result) {
        ImGui::Dummy(ImVec2(0, 6));
        widgets::wrapped_coloured_text(FAILURE, *fault);
    }
}

void pin_section(const app::PinsController& pins, const model::JtagDevice& device, bool chinese, const shell::UiFonts& fonts) {
    const auto rows = view::pin_detail_rows(chinese, device, pins.state().focused_pin);
    // No rows means there is nothing to show for the focused pin, so a prompt replaces the grid.
    if (!rows) {
        widgets::coloured_text(widgets::kLabelText, widgets::tr("Select a pin in the Pins drawer."));
        return;
    }
    detail_grid("detail-pin", "pin", *rows, fonts);
}

// Shows the port and the time since the last command, then the recent commands with their ages.
void agent_section(const app::AgentController& agent, bool chinese, const shell::UiFonts& fonts) {
    const app::AgentState& state = agent.state();
    // Read once, so the grid and the list below measure their ages from the same moment.
    const auto now = state.clock();
    const auto& recent = state.recent_agent_activities;
    std::optional<std::chrono::milliseconds> since_last;
    // The front entry counts as the latest command. With no entries since_last stays empty, which
    // differs from an age of zero; a command 2.5 s old gives 2500 ms.
    if (!recent.empty()) since_last = std::chrono::duration_cast<std::chrono::milliseconds>(now - recent.front().at);
    std::optional<std::uint16_t> port;
    // The bridge is dereferenced just while the agent is running; otherwise the port stays empty
    // and the row function must cope with that.
    if (agent.running()) port = state.bridge->port();
    detail_grid("detail-agent", "agent", view::agent_detail_rows(chinese, port, since_last), fonts);
    ImGui::Dummy(ImVec2(0, 8));
    widgets::semibold_label(fonts, 13, widgets::tr("Recent commands"));
    if (recent.empty()) {
        widgets::coloured_text(widgets::kLabelText, widgets::tr("No agent commands yet."));
        return;
    }
    ImGui::PushFont(fonts.monospace);
    for (const auto& entry : recent) {
        const auto age = std::chrono::duration_cast<std::chrono::milliseconds>(now - entry.at);
        widgets::coloured_text(widgets::kLabelText, view::command_age_field(age) + " " + entry.phrase);
    }
    ImGui::PopFont();
}

// Sets the flag on a click and does not clear it otherwise, so the caller has to start each frame
// with it false.
void close_button(bool& close_requested, const shell::UiFonts& fonts) {
    const auto icon = view::icon_text(0xE06F, 14);
    ImGui::PushFont(fonts.icon_font(icon.size));
    const bool clicked = ImGui::Button((icon.glyph + "##details-close").c_str(), ImVec2(24, 24));
    ImGui::PopFont();
    widgets::name_last_item("details.close");
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", widgets::tr("Close the details drawer").c_str());
    if (clicked) close_requested = true;
}

// Draws the tabs on one line with the close button at the right. A click changes `section`, the
// caller's copy; the window is told afterwards.
void header(app::DetailsSection& section, bool& close_requested, const shell::UiFonts& fonts) {
    for (auto s : app::ALL_DETAILS_SECTIONS) {
        const std::string english(app::details_section_name(s));
        // ImGui does not draw the text after ##, but it is part of the widget's ID and keeps the
        // tabs apart.
        const std::string label = widgets::tr(english) + "##details-tab-" + english;
        // The width is that of the text, because a Selectable of width 0 would take the rest of
        // the line and leave no room for the next tab.
        if (ImGui::Selectable(label.c_str(), section == s, 0, ImVec2(ImGui::CalcTextSize(widgets::tr(english).c_str()).x, 0)))
            section = s;
        std::string name = "details.tab." + english;
        // The unsigned char parameter matters: std::tolower is undefined for negative char values.
        // "Capture" ends up as "details.tab.capture".
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        widgets::name_last_item(name);
        // Also runs after the last tab, which puts the close button on the same line.
        ImGui::SameLine();
    }
    const float right = ImGui::GetWindowContentRegionMax().x;
    // 24 is the close button's width. With a right edge of 300 it starts at 276, but if the tabs
    // already reach 290 it starts there and does not cover them.
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right - 24));
    close_button(close_requested, fonts);
}

}  // namespace

void details_drawer_frame(app::WindowController& window, app::CaptureController& capture, const app::AdaptersController& adapters,
                          const app::PinsController& pins, const app::AgentController& agent, const model::JtagDevice& device,
                          app::BusyOperations busy, bool chinese, bool& close_requested, const shell::UiFonts& fonts) {
    app::DetailsSection section = window.details_section();
    header(section, close_requested, fonts);
    // The controller is called just when a tab click changed the section. The switch below asks
    // the window again, so the page follows what the controller accepted.
    if (section != window.details_section()) window.open_details(section);
    ImGui::Separator();
    ImGui::BeginChild("details-scroll", ImVec2(0, 0), false);
    // Runs inside the child, so position and size are those of the scrolled page: position (800,
    // 60) and size (300, 500) give a lower right corner of (1100, 560).
    widgets::name_rect("details.body", ImGui::GetWindowPos(),
                       ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x, ImGui::GetWindowPos().y + ImGui::GetWindowSize().y));
    switch (window.details_section()) {
        case app::DetailsSection::Capture: capture_section(capture, busy, fonts); break;
        case app::DetailsSection::Connection: connection_section(adapters, capture, device, chinese, fonts); break;
        case app::DetailsSection::Pin: pin_section(pins, device, chinese, fonts); break;
        case app::DetailsSection::Agent: agent_section(agent, chinese, fonts); break;
    }
    ImGui::EndChild();
}

}  // namespace qv::ui::pages::details
