#pragma once
// The logical BGA map of the Chip page: its header row, the role legend and the grid of balls,
// one framed button per ball, coloured by role and level, dimmed by the page's filters.

#include "app/pins/chip_layout.h"
#include "capture/waveform_history.h"
#include "model/jtag_device.h"
#include "ui/shell/font_setup.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace qv::ui::pages::pins {

// The four role swatches and the note on ball texts (above the inspector, map or table alike).
void pin_role_legend(const shell::UiFonts& fonts);

// "Logical BGA map", "A1 at upper left" and the amber orientation warning.
void bga_map_header(const shell::UiFonts& fonts);

struct BallGridInputs {
    const app::ChipLayout& layout;
    std::span<const model::Pin> pins;
    std::optional<std::size_t> current_pin;
    bool io_only = false;
    bool waveform_only = false;
    const capture::WaveformHistory& history;
    std::string_view query;  // trimmed and lowered
};

// Draws only the balls in view; a primary click on a ball puts its pin into clicked_pin.
void show_bga_ball_grid(const BallGridInputs& in, std::optional<std::size_t>& clicked_pin, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::pins
