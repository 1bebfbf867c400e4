/*
 * Checks the pin search of the package view: a text query combined with two filters, one for
 * boundary-scan signals and one for waveform pins. The search is stepped from match to match and
 * keeps its position between calls. The helper runs it to the end and collects the indices, which
 * the tests compare against one small board whose pins each bring a different reason to be kept or
 * dropped.
 */
#include "model/package_pin_search.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::model {
namespace {

Pin pin(std::string name, std::string number, std::string port, PinDirection direction,
        std::optional<std::uint32_t> cell, bool visible = true) {
    Pin p;
    p.name = std::move(name);
    p.number = std::move(number);
    p.port = std::move(port);
    p.direction = direction;
    p.bsr_cell = cell;
    p.visible = visible;
    return p;
}

std::vector<std::size_t> matches(const std::vector<Pin>& pins, std::string_view text, bool io_only, bool waveform_only) {
    const std::string query = pin_search_query(text);
    PackagePinSearch search{pins, {query, io_only, waveform_only}};
    std::vector<std::size_t> out;
    while (auto next = next_package_pin_match(search)) out.push_back(*next);
    // Pins that do not match count as passed too, so a finished search has gone over the whole
    // list, including any after the last match.
    EXPECT_EQ(search.passed, pins.size());
    return out;
}

std::vector<Pin> board() {
    std::vector<Pin> pins = {
        pin("DDR_DQ0", "A1", "IOA1", PinDirection::Bidir, 3),      // 0
        pin("VCC", "A10", "VCC", PinDirection::Power, std::nullopt),  // 1
        pin("CLK", "BA1", "Ddr_clk", PinDirection::Clock, 7),      // 2
        pin("LED", "C3", "IOC3", PinDirection::Output, 9, false),  // 3
        pin("SW", "D4", "IOD4", PinDirection::Input, std::nullopt),  // 4
        pin("GND", "E5", "GND", PinDirection::Gnd, 11),            // 5
        pin("HIZ", "F6", "IOF6", PinDirection::Z, 12),             // 6
    };
    // Pin 4 keeps SW as its described name beneath the custom one.
    pins[4].custom_name = "BUTTON";
    return pins;
}

TEST(PackagePinSearch, SearchesDisplayNameNumberAndPortIgnoringAsciiCase) {
    const auto pins = board();
    EXPECT_EQ(matches(pins, "", false, false), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
    // Pin 0 matches by name and pin 2 by its port, Ddr_clk.
    EXPECT_EQ(matches(pins, "ddr", false, false), (std::vector<std::size_t>{0, 2}));
    // The query is trimmed and matches anywhere in a number, so A1 also finds A10 and BA1.
    EXPECT_EQ(matches(pins, "  A1 ", false, false), (std::vector<std::size_t>{0, 1, 2}));
    // A custom name hides the description's name; the direction is not searched.
    EXPECT_EQ(matches(pins, "button", false, false), (std::vector<std::size_t>{4}));
    EXPECT_TRUE(matches(pins, "sw", false, false).empty());
    EXPECT_TRUE(matches(pins, "output", false, false).empty());
    EXPECT_TRUE(matches(pins, "nothing", false, false).empty());
}

TEST(PackagePinSearch, FiltersKeepBoundaryScanSignalsAndWaveformPins) {
    const auto pins = board();
    // Power without a cell, an input without a cell and ground even with a cell go; z with a cell stays.
    EXPECT_EQ(matches(pins, "", true, false), (std::vector<std::size_t>{0, 2, 3, 6}));
    // Only pin 3 is not visible; power and ground stay, since this filter ignores the role.
    EXPECT_EQ(matches(pins, "", false, true), (std::vector<std::size_t>{0, 1, 2, 4, 5, 6}));
    // Both filters must hold: 3 drops out as hidden, and 1, 4 and 5 as no boundary-scan signals.
    EXPECT_EQ(matches(pins, "", true, true), (std::vector<std::size_t>{0, 2, 6}));
}

TEST(PackagePinSearch, OnlyAsciiLettersFold) {
    std::vector<Pin> pins = {pin("\xC3\x84RGER", "A1", "", PinDirection::Input, 1),
                             pin("\xC3\xA4rger", "A2", "", PinDirection::Input, 1)};
    // "Ä" stays "Ä" in the query, so only the pin spelled with it matches.
    EXPECT_EQ(matches(pins, "\xC3\x84RGER", false, false), (std::vector<std::size_t>{0}));
}

}  // namespace
}  // namespace qv::model
