/*
 * Runs one sample line per pin format through the table of readers and checks that the reader
 * meant for it is the first to accept it. The inner loop repeats the dispatch by table order,
 * which makes the order of the table part of what is tested. A new format needs an entry in
 * kSamples as well.
 */
#include "formats/pins/pin_formats.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace qv::formats::pins {
namespace {

struct Sample {
    std::string_view text;
    std::string_view name;
    std::string_view pin;
};

// One statement or line of each format, as the table's dispatch hands it over.
const std::map<std::string_view, Sample> kSamples = {
    {"lpf", {R"(LOCATE COMP "led[0]" SITE "A1")", "led[0]", "A1"}},
    {"quartus_pin", {"KEY[0] : M7 : input : 3.3-V LVTTL : : 3B : Y", "KEY[0]", "M7"}},
    {"qsf", {"set_location_assignment PIN_V16 -to LEDR[0]", "LEDR[0]", "PIN_V16"}},
    {"xdc", {"set_property PACKAGE_PIN W5 [get_ports clk]", "clk", "W5"}},
    {"ucf", {"NET led0 LOC = A1;", "led0", "A1"}},
    {"csv", {"CLK,E3", "CLK", "E3"}},
};

// Each format's own line is taken by its own reader, not by one listed before it.
TEST(PinFormats, EachReaderTakesItsOwnFormat) {
    // Shared by all readers, so a key or extension used twice fails on its second insert.
    std::set<std::string_view> keys, extensions;
    for (const PinFormatReader& reader : pin_format_readers()) {
        SCOPED_TRACE(reader.key);
        EXPECT_TRUE(keys.insert(reader.key).second);
        for (const std::string_view extension : reader.extensions) EXPECT_TRUE(extensions.insert(extension).second);
        EXPECT_EQ(reader.pattern_error(), std::nullopt);
        ASSERT_TRUE(kSamples.contains(reader.key)) << "no sample for this format";
        const Sample& sample = kSamples.at(reader.key);

        const PinFormatReader* taker = nullptr;
        PinCollector found;
        for (const PinFormatReader& other : pin_format_readers()) {
            // Readers working on another unit are passed over without seeing the text.
            if (other.unit == reader.unit && other.read(sample.text, found)) {
                taker = &other;
                break;
            }
        }
        // Compares addresses, so both loops must walk the same table.
        EXPECT_EQ(taker, &reader);
        const auto assignments = std::move(found).finish();
        // Would also fail if a reader added something and then declined.
        ASSERT_EQ(assignments.size(), 1u);
        EXPECT_EQ(assignments[0].name, sample.name);
        EXPECT_EQ(assignments[0].pin, sample.pin);
    }
    // Catches a sample whose format has no reader.
    EXPECT_EQ(keys.size(), kSamples.size());
}

}  // namespace
}  // namespace qv::formats::pins
