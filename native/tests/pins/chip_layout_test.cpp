/*
 * Checks how a chip's pins become either a ball map or a plain pin table, and how its pins are
 * counted. Small hand-made pin lists fix the threshold, the row and column order and the handling
 * of shared balls. Parsed BSDL fixtures then go through the same layout call, so real package
 * descriptions confirm the choice. Layout results refer to pins by their index in the list passed
 * in, so that list has to be kept to look a pin up.
 */
#include "app/pins/chip_layout.h"
#include "formats/bsdl/bsdl_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qv::app {
namespace {

// Keeps the order of the numbers, so the pin index in a layout is the position in the test's list.
std::vector<model::Pin> numbered(std::vector<std::string> numbers) {
    std::vector<model::Pin> pins;
    for (auto& number : numbers) {
        model::Pin pin;
        pin.number = std::move(number);
        pins.push_back(std::move(pin));
    }
    return pins;
}

TEST(ChipLayout, ThreeQuartersOfBallNumbersGiveTheMap) {
    struct Case {
        std::vector<std::string> numbers;
        PackageView view;
    };
    // The map needs floor(3n/4) parsed numbers, which is 3 for four pins. An empty list would
    // reach its threshold of 0 and has to be ruled out separately. The last case parses three
    // numbers on only two distinct balls, so it would fall to the table if shared balls counted
    // once.
    const Case cases[] = {
        {{"A1", "A2", "B1", "7"}, PackageView::BallMap},   // 3 of 4
        {{"A1", "A2", "7", "8"}, PackageView::PinTable},   // 2 of 4
        {{"A1", "B1", "9"}, PackageView::BallMap},         // 2 of 3 is floor(9/4)
        {{}, PackageView::PinTable},                       // nothing to lay out
        {{"1", "2"}, PackageView::PinTable},               // no row letters at all
        {{"a1", "A1", "x", "y"}, PackageView::PinTable},   // a shared ball counts twice: 2 of 4
        {{"a1", "A1", "B2", "y"}, PackageView::BallMap},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chip_layout(numbered(c.numbers)).view, c.view) << testing::PrintToString(c.numbers);
    }
}

TEST(ChipLayout, RowsByRankColumnsAscendingAndOnlyUsedOnes) {
    const auto layout = chip_layout(numbered({"AB1", "Z10", "AA2", "Y1", "A3", "C1", "Z2"}));
    ASSERT_EQ(layout.view, PackageView::BallMap);
    EXPECT_EQ(layout.rows, (std::vector<std::string>{"A", "C", "Y", "Z", "AA", "AB"}));
    EXPECT_EQ(layout.columns, (std::vector<std::uint32_t>{1, 2, 3, 10}));
    // pin_at takes a row index but a column number: row 0 is A, and 3 is the printed column, not
    // the fourth entry of columns.
    EXPECT_EQ(layout.pin_at(0, 3), 4u);   // A3
    EXPECT_EQ(layout.pin_at(3, 10), 1u);  // Z10
    EXPECT_FALSE(layout.pin_at(0, 1));    // no A1: left blank
}

TEST(ChipLayout, LaterPinOwnsASharedBall) {
    const auto layout = chip_layout(numbered({"a1", "B2", "A1"}));
    EXPECT_EQ(layout.parsed_balls, 3u);
    EXPECT_EQ(layout.rows, (std::vector<std::string>{"A", "B"}));
    // Both a1 and A1 parse to row A, column 1; index 2 comes later in the list and wins over index
    // 0.
    EXPECT_EQ(layout.pin_at(0, 1), 2u);
}

TEST(ChipLayout, CountsSignalsAndBoundaryCellsOfAnyRole) {
    std::vector<model::Pin> pins(10);
    pins[0].direction = pins[1].direction = model::PinDirection::Power;
    pins[2].direction = model::PinDirection::Nc;
    // Pins 1 to 6 get cells, among them a power pin and the unconnected one, so six cells are
    // counted although those two are not I/O. The other seven of the ten pins keep the default
    // direction, which counts as I/O.
    for (std::size_t i = 1; i < 7; ++i) pins[i].bsr_cell = static_cast<std::uint32_t>(i);
    const ChipCounts counts = chip_counts(pins);
    EXPECT_EQ(counts.pins, 10u);
    EXPECT_EQ(counts.io, 7u);
    EXPECT_EQ(counts.boundary_cells, 6u);
}

model::JtagDevice fixture_device(const std::string& file) {
    auto device = formats::bsdl::parse_bsdl_file(std::string(QV_TEST_FIXTURES) + "/bsdl/" + file);
    // The message is built only when the check fails, so error() is not called on a good result.
    EXPECT_TRUE(device.ok()) << file << ": " << device.error().message();
    // A failed parse gives a device without pins, so the caller carries on and fails its own
    // checks.
    return device.ok() ? std::move(*device) : model::JtagDevice{};
}

TEST(ChipLayout, BgaDescriptionGivesTheBallMapInRankOrder) {
    const auto device = fixture_device("STM32F469_F479_UFBGA169.bsd");
    const auto layout = chip_layout(device.pins);
    ASSERT_EQ(layout.view, PackageView::BallMap);
    // The package skips the letter I, and the map leaves no gap for it.
    EXPECT_EQ(layout.rows, (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H", "J", "K", "L", "M", "N"}));
    ASSERT_EQ(layout.columns.size(), 13u);
    EXPECT_EQ(layout.columns.front(), 1u);
    EXPECT_EQ(layout.columns.back(), 13u);
    // Row index 0 and column 10 is ball A10.
    const auto tck = layout.pin_at(0, 10);
    ASSERT_TRUE(tck);
    EXPECT_EQ(device.pins[*tck].name, "JTCK");
}

TEST(ChipLayout, QuadFlatPackDescriptionFallsBackToThePinTable) {
    for (const char* file : {"STM32F469_F479_LQFP208.bsdl", "STM32F469_F479_LQFP176.bsd"}) {
        const auto device = fixture_device(file);
        EXPECT_FALSE(device.pins.empty()) << file;
        EXPECT_EQ(chip_layout(device.pins).view, PackageView::PinTable) << file;
    }
}

// Every description we carry gives a map with balls or a table with rows, never an empty page.
TEST(ChipLayout, EveryCarriedDescriptionGivesAMapOrATable) {
    std::size_t maps = 0, tables = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QV_TEST_FIXTURES) + "/bsdl")) {
        const std::string file = entry.path().filename().string();
        if (file == "README.md") continue;
        SCOPED_TRACE(file);
        const auto device = fixture_device(file);
        ASSERT_FALSE(device.pins.empty());
        const auto layout = chip_layout(device.pins);
        if (layout.view == PackageView::BallMap) {
            ++maps;
            EXPECT_FALSE(layout.balls.empty());
            EXPECT_FALSE(layout.rows.empty());
            EXPECT_FALSE(layout.columns.empty());
        } else {
            ++tables;
        }
    }
    // Lower bounds let fixtures be added freely, while a folder that lost its descriptions, or a
    // layout that always picks one view, still fails.
    EXPECT_GE(maps, 4u);
    EXPECT_GE(tables, 3u);
}

}  // namespace
}  // namespace qv::app
