/*
 * Draws the chip view from top to bottom: summary, filters, legend, inspector, then either the
 * ball map or a table of matching pins. Both views report a click through the same optional index
 * instead of changing the selection themselves. The click is applied once the child window is
 * closed, so everything in one frame is drawn with the same current pin.
 */
#include "ui/pages/pins/chip_page.h"

#include "app/pins/chip_layout.h"
#include "app/pins/pin_sampled.h"
#include "model/package_pin_search.h"
#include "ui/pages/pins/ball_inspector_view.h"
#include "ui/pages/pins/ball_map.h"
#include "ui/pages/pins/chip_filter_bar.h"
#include "ui/pages/pins/chip_summary_row.h"
#include "ui/pages/pins/device_pin_table.h"
#include "ui/pages/waveform_view/im_colour.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "ui/widgets/text_colours.h"

#include <imgui.h>

#include <vector>

namespace qv::ui::pages::pins {
namespace {

// A click on a ball or a name makes that pin the one current, selected and anchoring pin, and
// shows it in the Pins drawer.
void apply_clicked_pin(app::PinsController& pins, app::WindowController& window, std::size_t pin) {
    pins.select({pin}, pin);
    window.set_pins_drawer_open(true);
}

}  // namespace

void chip_package_view(app::PinsController& pins, app::WindowController& window, const model::JtagDevice& device,
                       const app::CaptureController& capture, const std::optional<std::string>& replay_file, bool chinese,
                       const shell::UiFonts& fonts) {
    // Drawing changes only the pin-view fields, never the device.
    const std::span<const model::Pin> device_pins = device.pins;
    const app::ChipCounts counts = app::chip_counts(device_pins);
    const capture::WaveformHistory& history = capture.waveform().history();

    ImGui::BeginChild("native-chip-view", ImVec2(0, 0), false);
    chip_summary_panel(capture, replay_file, chinese, device, counts, fonts);
    ImGui::Dummy(ImVec2(0, 4));
    app::ChipViewFilters& filters = pins.chip_view();
    pin_filter_bar(filters.search, filters.io_only, filters.waveform_only);
    pin_role_legend(fonts);
    ImGui::Separator();
    // Copied before drawing; the inspector and the map or table all mark this pin, and a click
    // shows in them from the next frame.
    const auto current = pins.state().focused_pin;
    // The && tests for a current pin first, so the optional is not dereferenced when it is empty.
    ball_inspector_panel(device_pins, current, current && app::pin_sampled(history, *current), chinese, fonts);

    // Read after the filter bar has edited the fields, so typing narrows the view in the same
    // frame.
    const std::string query = model::pin_search_query(filters.search);
    const model::PackagePinFilter filter{query, filters.io_only, filters.waveform_only};
    const app::ChipLayout layout = app::chip_layout(device_pins);
    std::optional<std::size_t> clicked_pin;
    if (layout.view == app::PackageView::BallMap) {
        bga_map_header(fonts);
        ImGui::BeginChild("native-chip-view-bga-map", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
        const ImVec2 min = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        widgets::name_rect("chip.ball_map", min, ImVec2(min.x + size.x, min.y + size.y));
        // The map gets every pin along with the filter and query, while the table branch gets only
        // the matching indices.
        show_bga_ball_grid({layout, device_pins, current, filter.io_only, filter.waveform_only, history, query}, clicked_pin, fonts);
        ImGui::EndChild();
    } else {
        ImGui::PushFont(fonts.small);
        widgets::wrapped_coloured_text(widgets::kNoticeAmber, widgets::tr("This package does not use a consistent BGA ball coordinate format. "
                                                           "Showing a searchable pin table instead."));
        ImGui::PopFont();
        // Holds indices into device_pins, not copies: if only pins 4 and 9 match, rows is {4, 9}
        // and a click on the second row reports 9.
        std::vector<std::size_t> rows;
        model::PackagePinSearch search{device_pins, filter};
        while (const auto next = model::next_package_pin_match(search)) rows.push_back(*next);
        device_pin_table(rows, device_pins, current, history, clicked_pin, fonts);
        widgets::name_value("chip.table.rows", static_cast<double>(rows.size()));
    }
    // ImGui requires EndChild whatever BeginChild returned, so there is no early return between
    // the two.
    ImGui::EndChild();

    if (clicked_pin) apply_clicked_pin(pins, window, *clicked_pin);
    // Fetched after the click is applied, so the values published below already include it; -1
    // stands for no current pin.
    const app::PinsState& after = pins.state();
    widgets::name_value("chip.focused_pin", after.focused_pin ? static_cast<double>(*after.focused_pin) : -1.0);
    widgets::name_value("chip.selected_pins", static_cast<double>(after.selected_pins.size()));
    widgets::name_value("chip.pins_drawer_open", window.pins_drawer_open() ? 1.0 : 0.0);
}

}  // namespace qv::ui::pages::pins
