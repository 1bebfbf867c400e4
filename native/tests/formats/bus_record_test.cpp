/*
 * Checks that bus groups survive being written as JSON and read back, and settles what the reader
 * accepts. Writing has a fixed key order in pretty or compact style. Reading is looser about
 * order, unknown keys and the array form, but strict about types, ranges and repeated keys.
 * Results come back as a value or an error, so a test has to see ok() before it uses the groups.
 */
#include "formats/workspace/bus_record.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv::formats::workspace {
namespace {

using model::BusGroup;

std::string pretty(std::span<const BusGroup> buses) {
    std::string out;
    auto writer = base::json::JsonWriter::into(out, base::json::JsonStyle::Pretty);
    write_bus_groups(writer, buses);
    return out;
}

// Holds the values most likely to be damaged on the way: quotes that need escaping, blanks at both
// ends of a name, the smallest 32-bit number, empty texts and characters outside ASCII.
BusGroup sample_bus() {
    BusGroup bus;
    bus.device_id = "bsdl-U1";
    bus.device_name = "U1 \"main\"";
    bus.name = " DATA ";
    bus.msb_index = -2;
    bus.lsb_index = std::numeric_limits<std::int32_t>::min();
    bus.pins = {{"pin-1", "A1", "IO1"}, {"", "", "数据"}};
    // The reader assumes true when this key is missing, so only false can show that the value was
    // really written and read.
    bus.collapse_member_rows = false;
    return bus;
}

TEST(BusRecord, WritesKeysInTheirOrder) {
    const BusGroup buses[] = {sample_bus()};
    EXPECT_EQ(pretty(buses),
              "[\n"
              "  {\n"
              "    \"device_id\": \"bsdl-U1\",\n"
              "    \"device_name\": \"U1 \\\"main\\\"\",\n"
              "    \"name\": \" DATA \",\n"
              "    \"msb_index\": -2,\n"
              "    \"lsb_index\": -2147483648,\n"
              "    \"pins\": [\n"
              "      {\n"
              "        \"pin_id\": \"pin-1\",\n"
              "        \"pin_number\": \"A1\",\n"
              "        \"pin_name\": \"IO1\"\n"
              "      },\n"
              "      {\n"
              "        \"pin_id\": \"\",\n"
              "        \"pin_number\": \"\",\n"
              "        \"pin_name\": \"数据\"\n"
              "      }\n"
              "    ],\n"
              "    \"collapse_member_rows\": false\n"
              "  }\n"
              "]");
    // An empty list stays on one line as [] instead of being opened and closed on separate lines.
    const BusGroup empty[] = {BusGroup{}};
    EXPECT_NE(pretty(empty).find("\"pins\": [],"), std::string::npos);
}

TEST(BusRecord, RoundTripsThroughItsOwnReader) {
    BusGroup second;
    second.name = "x";
    // Together with the minimum in the sample bus, this covers both ends of the 32-bit range.
    second.msb_index = std::numeric_limits<std::int32_t>::max();
    second.collapse_member_rows = true;
    const std::vector<BusGroup> buses = {sample_bus(), second};
    const auto read = read_bus_groups_json(pretty(buses));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(*read, buses);

    // The compact style must carry the same content, since the styles may differ only in white
    // space.
    std::string compact;
    auto writer = base::json::JsonWriter::into(compact, base::json::JsonStyle::Compact);
    write_bus_groups(writer, buses);
    const auto again = read_bus_groups_json(compact);
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(*again, buses);
}

TEST(BusRecord, ReadsDefaultsAnyOrderAndArrays) {
    // The first bus puts pins before the name and has a nested value under an unknown key. The
    // second gives its fields by position, in the order in which the writer puts them: 3 is
    // msb_index and -1 is lsb_index. Its pin is an array as well.
    const auto read = read_bus_groups_json(
        R"([{"pins": [{"pin_number": "a1"}], "name": "B", "unknown": {"deep": [1, 2]}},)"
        R"( ["dev", "FPGA", "ARR", 3, -1, [["id", "n", "m"]]]])");
    ASSERT_TRUE(read.ok()) << read.error();
    // camelCase keys are unknown inside a Bus and skipped with their values.
    EXPECT_TRUE(read_bus_groups_json(R"([{"name": "B", "pins": [{"pinId": 1}], "deviceId": 0}])").ok());
    ASSERT_EQ(read->size(), 2u);
    const BusGroup& first = (*read)[0];
    EXPECT_EQ(first.name, "B");
    EXPECT_EQ(first.device_id, "");
    EXPECT_EQ(first.msb_index, 0);
    EXPECT_TRUE(first.collapse_member_rows);  // the default when the key is missing
    EXPECT_EQ(first.pins, (std::vector<model::BusPinRef>{{"", "a1", ""}}));
    const BusGroup& second = (*read)[1];
    EXPECT_EQ(second.device_name, "FPGA");
    EXPECT_EQ(second.lsb_index, -1);
    EXPECT_EQ(second.pins, (std::vector<model::BusPinRef>{{"id", "n", "m"}}));
    // The array stopped after the pins, so the missing last field takes the same default as a
    // missing key.
    EXPECT_TRUE(second.collapse_member_rows);
}

TEST(BusRecord, RefusesWhatItCannotRead) {
    // Name is the one field shown here to be required. A null is not taken as a missing key, -0
    // does not count as an integer, and both text after the closing bracket and a single object in
    // place of the list are refused. In the deviceId case the unknown key is skipped and the
    // number under device_id causes the refusal.
    const char* bad[] = {
        R"([{"device_id": "d"}])",                      // no name
        R"([["d", "FPGA"]])",                           // array form stops before the name
        R"([{"name": "B", "name": "C"}])",              // a key twice
        R"([{"name": "B", "msb_index": 2147483648}])",  // past i32
        R"([{"name": "B", "lsb_index": -2147483649}])",
        R"([{"name": "B", "msb_index": 1.5}])",
        R"([{"name": "B", "msb_index": -0}])",
        R"([{"name": null}])",
        R"([{"name": "B", "collapse_member_rows": null}])",
        R"([{"name": "B", "pins": [{"pin_id": 1}]}])",  // a number where a text is due
        R"([{"name": "B", "deviceId": "d", "device_id": 7}])",
        R"([{"name": "B"}] x)",
        R"({"name": "B"})",
    };
    for (const char* text : bad) {
        const auto read = read_bus_groups_json(text);
        EXPECT_FALSE(read.ok()) << text;
    }
}

}  // namespace
}  // namespace qv::formats::workspace
