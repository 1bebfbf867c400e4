#pragma once
// The lanes of the Pins drawer's list that line up with the waveform rows: one lane per row at
// the waveform's row height, Bus lanes first. Draws the visible lanes and reports what the
// pointer did on them; the drawer that hosts the list applies the reports.

#include "model/jtag_device.h"
#include "ui/shell/font_setup.h"

#include <imgui.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>

namespace qv::ui::pages::waveform_view {

// The pin row menu the drawer supplies: draws its entries for the pin and the number of pins it
// would act on, and returns true when one was chosen (the drawer keeps which).
using PinRowMenu = std::function<bool(const model::Pin& pin, std::size_t target_count)>;

struct PinLanesInput {
    float content_height = 0.0f;
    float row_height = 32.0f;
    std::size_t total_rows = 0;       // Bus lanes + lane pins
    std::size_t bus_lane_count = 0;   // rows 0 .. bus_lane_count − 1
    std::span<const std::size_t> lane_pins;  // device pin index of each pin lane, in order
    std::span<const model::Pin> device_pins;
    std::span<const std::string> bus_labels;  // "DATA [7:0]" per Bus lane
    const std::set<std::size_t>* selected_pins = nullptr;
    std::optional<std::size_t> current_pin;  // stands for the selection while it is empty
    std::optional<std::size_t> drag_source;  // a drag carried over from earlier frames
    std::span<const std::size_t> dragged_pins;
    std::optional<ImVec2> pointer;
    PinRowMenu row_menu;
};

struct LaneModifiers {
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool mac_command = false;
    bool command = false;  // Ctrl here, Command on a Mac
    friend bool operator==(const LaneModifiers&, const LaneModifiers&) = default;
};

struct LaneClick {
    std::size_t pin = 0;
    LaneModifiers modifiers;
};

struct LaneDrop {
    std::size_t pin = 0;
    bool after = false;  // below that pin
};

// The drawer resets these before every call and reads them afterwards.
struct LaneEvents {
    std::optional<std::size_t> hovered_row;
    std::optional<LaneClick> clicked;
    std::optional<std::size_t> context_action;  // the pin whose menu entry was chosen
    std::optional<std::size_t> drag_source;
    std::optional<LaneDrop> drop_target;
    std::optional<std::size_t> hide_request;
};

// The content of the lanes' scroll area: allocates the content at the cursor and draws the
// lanes that meet the visible rectangle (screen coordinates).
void pin_lanes_body(ImVec2 visible_min, ImVec2 visible_max, const PinLanesInput& input, LaneEvents& events,
                    const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::waveform_view
