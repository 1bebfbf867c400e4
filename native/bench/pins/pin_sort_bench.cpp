// Time per frame of the Pins drawer's list for a 3,000-pin device, next to the 16 ms budget of
// one frame: the search over every pin and the sort of the listed rows by each column, as the
// drawer does every frame while the "All" list is shown. The budget holds for an optimised
// build; a Debug build runs the comparators several times slower.
//
//   pin_sort_bench [frames]

#include "app/pins/pin_list_search.h"
#include "app/pins/pin_order.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace qv;

namespace {

constexpr double kFrameBudgetMs = 16.0;
constexpr std::size_t kPins = 3000;

// A BGA-like device: ball names A1..AF58, bank-style port names, one pin in ten fixed.
std::vector<model::Pin> device_pins() {
    std::mt19937 random(7);
    const model::PinDirection kinds[] = {model::PinDirection::Input, model::PinDirection::Output, model::PinDirection::Bidir,
                                         model::PinDirection::Clock};
    std::vector<model::Pin> pins(kPins);
    for (std::size_t i = 0; i < kPins; ++i) {
        model::Pin& p = pins[i];
        p.id = "pin-" + std::to_string(i);
        const std::size_t row = random() % 26;
        p.number = std::string(1, static_cast<char>('A' + row)) + std::to_string(1 + random() % 58);
        p.name = "IO_B" + std::to_string(random() % 8) + "_L" + std::to_string(random() % 120) + (random() % 2 ? "P" : "N");
        p.port = "IO" + p.number;
        p.direction = i % 10 == 9 ? model::PinDirection::Gnd : kinds[random() % 4];
        if (random() % 5 == 0) p.custom_name = "NET_" + std::to_string(random() % 1000);
        p.display_order = static_cast<std::uint32_t>((i * 7919) % kPins);
    }
    return pins;
}

template <typename Frame>
double milliseconds_per_frame(int frames, Frame frame) {
    std::size_t sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) sink += frame();
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (sink == 0) std::puts("(nothing listed)");
    return elapsed / frames;
}

void report(const std::string& what, double ms) {
    std::printf("%-52s %9.3f ms/frame  (budget %.0f ms, %s)\n", what.c_str(), ms, kFrameBudgetMs,
                ms <= kFrameBudgetMs ? "within" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const auto pins = device_pins();
    struct Sort {
        const char* name;
        app::PinSortColumn column;
        bool ascending;
    };
    const Sort sorts[] = {{"Name", app::PinSortColumn::Name, true},     {"Name descending", app::PinSortColumn::Name, false},
                          {"Pin #", app::PinSortColumn::Number, true},  {"Port", app::PinSortColumn::Port, true},
                          {"Type", app::PinSortColumn::Type, true},     {"waveform order", app::PinSortColumn::WaveformOrder, true}};
    std::printf("%zu pins, %d frames each\n", pins.size(), frames);
    for (const auto& sort : sorts) {
        const double ms = milliseconds_per_frame(frames, [&] {
            auto rows = app::pin_list_matches(pins, "");
            app::sort_pins_by_key(rows, pins, sort.column, sort.ascending);
            return rows.size();
        });
        report(std::string("list every pin, sort by ") + sort.name, ms);
    }
    const double searched = milliseconds_per_frame(frames, [&] {
        auto rows = app::pin_list_matches(pins, " io_b3 ");
        app::sort_pins_by_key(rows, pins, app::PinSortColumn::Name, true);
        return rows.size();
    });
    report("search \"io_b3\", sort by Name", searched);
    return 0;
}
