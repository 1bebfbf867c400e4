// Time per frame of the Chip page at 3,000 pins, next to the 16 ms budget of one frame.
//
// 1. The package model the page derives every frame: counts, ball parsing, the map-or-table
//    choice, rows by rank, columns and the hashed ball lookup (55 × 55 balls, the last rows
//    part-filled, as a large BGA).
// 2. One ball-map frame in a headless ImGui context with the program's fonts and style: the
//    model plus the grid in a 1,440 × 900 window (the balls in view) and in a window large
//    enough to show all 3,000 balls, with every pin sampled and a search that dims half of them.
//
//   chip_page_bench [frames]

#include "app/pins/chip_layout.h"
#include "capture/waveform_history.h"
#include "model/jtag_device.h"
#include "model/package_pin_search.h"
#include "testing/headless_imgui.h"
#include "ui/pages/pins/ball_map.h"

#include <imgui.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace qv;

namespace {

constexpr double kFrameBudgetMs = 16.0;
constexpr std::size_t kPins = 3000, kColumns = 55;

// Row labels in rank order: A..Z, AA, AB, ...
std::string row_label(std::size_t row) {
    std::string label;
    for (std::size_t n = row + 1; n > 0; n = (n - 1) / 26) label.insert(label.begin(), static_cast<char>('A' + (n - 1) % 26));
    return label;
}

std::vector<model::Pin> bga_pins() {
    std::vector<model::Pin> pins(kPins);
    for (std::size_t i = 0; i < kPins; ++i) {
        auto& pin = pins[i];
        pin.number = row_label(i / kColumns) + std::to_string(i % kColumns + 1);
        pin.name = "IO_" + pin.number;
        pin.port = "PAD" + std::to_string(i);
        pin.id = "pin-" + std::to_string(i);
        pin.direction = static_cast<model::PinDirection>(i % 8);
        pin.value = static_cast<model::LogicState>(i % 4);
        if (i % 3 == 0) pin.drive = model::LogicState::Z;
        if (i % 5 != 0) pin.bsr_cell = static_cast<std::uint32_t>(i);
        pin.visible = i % 2 == 0;
    }
    return pins;
}

template <typename Frame>
double milliseconds_per_frame(int frames, Frame frame) {
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

void report(const char* what, double ms) {
    std::printf("%-64s %9.3f ms/frame  (budget %.0f ms, %s)\n", what, ms, kFrameBudgetMs,
                ms <= kFrameBudgetMs ? "within" : "OVER");
}

// The model as the page derives it, then the grid inside its scroll area.
std::size_t ball_map_frame(const std::vector<model::Pin>& pins, const capture::WaveformHistory& history,
                           const ui::shell::UiFonts& fonts, ImVec2 display) {
    ImGui::GetIO().DisplaySize = display;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(display);
    ImGui::Begin("chip-bench", nullptr, ImGuiWindowFlags_NoDecoration);
    const auto counts = app::chip_counts(pins);
    const auto layout = app::chip_layout(pins);
    const std::string query = model::pin_search_query(" io_a ");
    std::optional<std::size_t> clicked;
    ImGui::BeginChild("native-chip-view-bga-map", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
    ui::pages::pins::show_bga_ball_grid({layout, pins, std::size_t{7}, false, false, history, query}, clicked, fonts);
    ImGui::EndChild();
    ImGui::End();
    ImGui::Render();
    return counts.pins + layout.balls.size() + static_cast<std::size_t>(ImGui::GetDrawData()->TotalVtxCount);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const std::vector<model::Pin> pins = bga_pins();

    std::size_t sink = 0;
    report("1. package model of 3,000 pins (55 x 55 balls)", milliseconds_per_frame(frames, [&] {
               const auto layout = app::chip_layout(pins);
               sink += app::chip_counts(pins).io + layout.balls.size() + layout.rows.size();
           }));

    const testing::HeadlessImGui imgui(ImVec2(1440, 900), testing::HeadlessRenderer::WithVertexOffset);
    const ui::shell::UiFonts& fonts = imgui.fonts();

    capture::WaveformHistory history;
    // Every pin sampled once, so each ball shows a level.
    history.watch_all_pins(kPins, false);
    history.append_pin_changes({model::HistorySample{model::to_pin_codes(std::vector<std::uint8_t>(kPins, 1)), {}, 0, 0}}, true);

    for (int warm = 0; warm < 3; ++warm) sink += ball_map_frame(pins, history, fonts, ImVec2(1440, 900));
    report("2. one ball-map frame, 1,440 x 900 window (balls in view)", milliseconds_per_frame(frames, [&] {
               sink += ball_map_frame(pins, history, fonts, ImVec2(1440, 900));
           }));
    for (int warm = 0; warm < 3; ++warm) sink += ball_map_frame(pins, history, fonts, ImVec2(2800, 2700));
    report("2. one ball-map frame, 2,800 x 2,700 window (all 3,000 balls)", milliseconds_per_frame(frames, [&] {
               sink += ball_map_frame(pins, history, fonts, ImVec2(2800, 2700));
           }));
    if (sink == 0) std::puts("(nothing drawn)");
    return 0;
}
