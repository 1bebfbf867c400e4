/*
 * Serializes devices to JSON and compares the output with complete expected texts, so key order,
 * spacing and the choice between null and leaving a key out are all fixed here. Whole devices go
 * through the compact helper, while the list test drives a JsonWriter by hand and lets the device
 * code fill in the elements. String escaping is tested directly on the append function. The last
 * test swaps the string target for a callback that fails, to show that an error sticks in the
 * writer.
 */
#include "model/device_json_writer.h"

#include "support/sample_device.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv::model {
namespace {

TEST(DeviceJsonWriter, CompactFormFollowsTheMemberRules) {
    JtagDevice device = test::sample_device();
    // Two pins are enough to show both shapes: the first has no boundary cells, the second has an
    // input cell, an output cell and a high impedance control.
    device.pins.resize(2);
    device.idcode_patterns.resize(1);
    // Absent members differ by key: the first pin writes custom_name, bsr_cell and bsr_function as
    // null, but has no bsr_high_impedance or bsr_output_cell key at all.
    EXPECT_EQ(device_to_compact_json(device),
              R"({"id":"bsdl-U1","name":"U1","manufacturer":"Intel","part_number":"U1","ir_length":10,"bsr_length":9,)"
              R"("pins":[{"id":"pin-U1-0","name":"TCK","custom_name":null,"number":"A1","port":"TCK",)"
              R"("direction":"clock","value":"low","bsr_cell":null,"bsr_function":null,"visible":true,"display_order":0},)"
              R"({"id":"pin-U1-1","name":"IOV16","custom_name":"LEDR[0]","number":"V16","port":"IOV16",)"
              R"("direction":"output","value":"high","bsr_cell":0,"bsr_function":"input",)"
              R"("bsr_high_impedance":{"control_cell":1,"disable_value":true},"bsr_output_cell":2,)"
              R"("visible":true,"display_order":1}],)"
              R"("idcode":"0x02D120DD","idcode_mask":"0x0FFFFFFF",)"
              R"("idcode_patterns":[{"value":"0x02D120DD","mask":"0x0FFFFFFF"}],)"
              R"("sample_instruction":{"name":"SAMPLE","opcode":"0000000101","value":5},)"
              R"("idcode_instruction":{"name":"IDCODE","opcode":"0000000110","value":6}})");
}

TEST(DeviceJsonWriter, AbsentValuesAreNullOrOmittedPerMember) {
    JtagDevice empty;
    // Without an idcode the mask and the pattern list disappear, while idcode itself stays as null
    // and the empty pins list stays as [].
    EXPECT_EQ(device_to_compact_json(empty),
              R"({"id":"","name":"","manufacturer":"","part_number":"","ir_length":0,"bsr_length":null,"pins":[],)"
              R"("idcode":null,"sample_instruction":null,"idcode_instruction":null})");
}

TEST(DeviceJsonWriter, PrettyWorkspaceListUsesTwoSpaceIndentation) {
    JtagDevice device;
    device.name = "U1";
    // The largest 64-bit value must come out digit for digit; passing it through a double would
    // round it up to 18446744073709551616.
    device.sample_instruction = JtagInstruction{"SAMPLE", "1", std::numeric_limits<std::uint64_t>::max()};
    std::string text;
    base::json::JsonWriter writer = base::json::JsonWriter::into(text, base::json::JsonStyle::Pretty);
    writer.begin_object();
    writer.key("devices");
    writer.begin_array();
    const JtagDevice devices[] = {device};
    // This writes just the elements, so the caller has to open the array before it and close it
    // afterwards.
    write_workspace_devices(writer, devices);
    writer.end_array();
    writer.key("empty");
    writer.begin_array();
    writer.end_array();
    writer.end_object();
    EXPECT_EQ(text, R"({
  "devices": [
    {
      "id": "",
      "name": "U1",
      "manufacturer": "",
      "part_number": "",
      "ir_length": 0,
      "bsr_length": null,
      "pins": [],
      "idcode": null,
      "sample_instruction": {
        "name": "SAMPLE",
        "opcode": "1",
        "value": 18446744073709551615
      },
      "idcode_instruction": null
    }
  ],
  "empty": []
})");
}

TEST(DeviceJsonWriter, EscapesTextTheStandardWay) {
    std::string out;
    base::json::append_json_string(out, "q\"b\\\b\f\n\r\t\x01\x1f/\xC3\xA9\xE4\xB8\xAD");
    EXPECT_EQ(out, "\"q\\\"b\\\\\\b\\f\\n\\r\\t\\u0001\\u001f/\xC3\xA9\xE4\xB8\xAD\"");
    out.clear();
    // FF can't occur in UTF-8 and C3 lacks its second byte, so each becomes one U+FFFD, the bytes
    // EF BF BD.
    base::json::append_json_string(out, "bad\xFF\xC3");
    EXPECT_EQ(out, "\"bad\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

TEST(DeviceJsonWriter, StreamFailureStopsTheWriting) {
    std::string written;
    int calls = 0;
    base::json::JsonWriter writer(
        [&](std::string_view piece) -> Status<std::string> {
            if (++calls > 3) return err(std::string("disk full"));
            written.append(piece);
            return ok_unit();
        },
        base::json::JsonStyle::Compact);
    write_device(writer, test::sample_device());
    ASSERT_TRUE(writer.failed());
    EXPECT_EQ(*writer.error(), "disk full");
    // The fourth call is the one that fails; a count of 4 shows that the writer didn't call the
    // sink again for the rest of the device.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(written, R"({"id":"bsdl-U1")");
}

}  // namespace
}  // namespace qv::model
