/*
 * Checks the multi-line tooltip texts for bus rows and pin rows, which are built from a single
 * model object and grow by a line for each known detail.
 */
#include "waveform/row_tooltip.h"

#include <gtest/gtest.h>

namespace qv::waveform {
namespace {

using model::PinDirection;

TEST(RowTooltip, BusCountsEveryMemberReference) {
    model::BusGroup bus;
    bus.name = "DATA";
    bus.msb_index = 7;
    // The count comes from the member list itself, so references that name no pin still count.
    bus.pins.resize(8);
    bus.pins[3].pin_name = "nowhere";
    EXPECT_EQ(bus_row_tooltip(bus), "DATA [7:0]\n8 member pins");
}

TEST(RowTooltip, PinLinesAppearWhenKnown) {
    model::Pin bare;
    bare.name = "RESET_N";
    bare.direction = PinDirection::Input;
    EXPECT_EQ(pin_row_tooltip(bare), "RESET_N\nType   input") << "two lines only";

    model::Pin full;
    full.name = "IO_7";
    full.custom_name = "LED0";
    full.number = "B12";
    full.port = "PORTB";
    full.direction = PinDirection::Input;
    // The function changes only the "sampled as" part: the Type line keeps the pin's own
    // direction, input, even when the cell is sampled as output.
    full.bsr_function = "output3";
    full.bsr_cell = 42;
    EXPECT_EQ(pin_row_tooltip(full),
              "LED0\nPin    B12\nPort   PORTB\nType   input\nCell   output3 (sampled as output)\nBSR    cell 42");

    model::Pin observed = bare;
    observed.direction = PinDirection::Bidir;
    observed.bsr_function = "observe_only";
    EXPECT_EQ(pin_row_tooltip(observed), "RESET_N\nType   bidir\nCell   observe_only (sampled as input)");
    // An unrecognised spelling is still printed as given, but the sampled kind falls back to the
    // direction, here bidir.
    observed.bsr_function = "INPUT";  // the tests are case-sensitive
    EXPECT_EQ(pin_row_tooltip(observed), "RESET_N\nType   bidir\nCell   INPUT (sampled as bidir)");
}

}  // namespace
}  // namespace qv::waveform
