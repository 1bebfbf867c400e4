/*
 * Small JSON texts go through the recording and workspace device readers, and the tests compare
 * the resulting device or the exact refusal sentence. Helpers wrap a fragment in the smallest
 * device that holds it, then return the parsed value or the message with its position cut off.
 * Objects may use two key spellings, and positional arrays are accepted too, so the tests repeat
 * the same rules for both forms. Refusals are kept in tables, which pin down which rule fires
 * first when several could apply.
 */
#include "model/device_json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::model {
namespace {

// The message is compared as a whole, so a change in the reader's wording shows up here.
struct ReadCase {
    const char* json;
    const char* message;  // the reader's sentence, before the position suffix
};

// Reads a recording device and returns the failure text without its position suffix.
std::string recording_failure(std::string_view json) {
    // A text that is read by mistake yields this marker, which matches no expected sentence, so
    // the case fails with a readable difference.
    auto read = deserialize_recording_device_text(json);
    if (read) return "<read>";
    const std::string& text = read.error();
    // The search runs from the end because a message can quote input text; only the last position
    // suffix is cut off.
    const auto at = text.rfind(" at line ");
    return at == std::string::npos ? text : text.substr(0, at);
}

// The fragment is pasted in unescaped, so it may hold several elements: "{},{},5" makes a list of
// three pins whose last one is refused.
std::string wrap_pin(std::string_view pin) { return R"({"pins":[)" + std::string(pin) + "]}"; }

// On failure the test is marked failed but goes on with a default device. A text of null also ends
// as a default device without a failure, so that case has to call the reader directly.
JtagDevice read_device(std::string_view json) {
    auto read = deserialize_recording_device_text(json);
    EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error());
    return read.ok() && read.value() ? *read.value() : JtagDevice{};
}

// A wrong pin count is reported, and an empty list still gives a default pin instead of an access
// out of range.
Pin read_pin(std::string_view pin) {
    JtagDevice device = read_device(wrap_pin(pin));
    EXPECT_EQ(device.pins.size(), 1u);
    return device.pins.empty() ? Pin{} : device.pins[0];
}

TEST(HighImpedanceReading, AcceptsObjectAndArrayForms) {
    // With disabled_result left out the result is Z, both in the object form and in the array of
    // two elements further down.
    const BsrHighImpedanceControl cell12{12, false, BsrDisabledResult::Z};
    EXPECT_EQ(read_pin(R"({"bsr_high_impedance":{"control_cell":12,"disable_value":false}})").bsr_high_impedance, cell12);
    const BsrHighImpedanceControl pull1{12, true, BsrDisabledResult::Pull1};
    EXPECT_EQ(read_pin(R"({"bsrHighImpedance":{"controlCell":12,"disableValue":true,"disabledResult":"PULL1"}})")
                  .bsr_high_impedance,
              pull1);
    // 4294967295 is the largest 32-bit cell number. The unknown member "note" is skipped with its
    // nested value, and a variant may also be written as an object with the variant as its key and
    // null as its value.
    EXPECT_EQ(read_pin(R"({"bsr_high_impedance":{"control_cell":4294967295,"disable_value":true,"note":{"a":[1,2]},)"
                       R"("disabled_result":{"KEEPER":null}}})")
                  .bsr_high_impedance,
              (BsrHighImpedanceControl{4294967295u, true, BsrDisabledResult::Keeper}));
    EXPECT_EQ(read_pin(R"({"bsr_high_impedance":[12,true]})").bsr_high_impedance,
              (BsrHighImpedanceControl{12, true, BsrDisabledResult::Z}));
    EXPECT_EQ(read_pin(R"({"bsr_high_impedance":[12,true,"WEAK1"]})").bsr_high_impedance,
              (BsrHighImpedanceControl{12, true, BsrDisabledResult::Weak1}));
    // An explicit null means no control at all, the same as a missing key.
    EXPECT_FALSE(read_pin(R"({"bsr_high_impedance":null})").bsr_high_impedance.has_value());
}

TEST(HighImpedanceReading, RefusesWithTheRuleSentence) {
    // Both spellings of a key count as the same field, so giving both is a duplicate even with
    // equal values, and the message uses the snake_case name. When several fields are missing,
    // control_cell is named first. A number out of range is an invalid value (4294967296 is one
    // too many), while 3.0 is a wrong type although it is a whole number. Variant names must match
    // in case and spacing. Arrays that are too short report their length, and those that are too
    // long report trailing characters.
    const ReadCase cases[] = {
        {"true", "invalid type: boolean `true`, expected struct BsrHighImpedanceControl"},
        {R"("Z")", "invalid type: string \"Z\", expected struct BsrHighImpedanceControl"},
        {R"({"control_cell":12,"controlCell":12,"disable_value":true})", "duplicate field `control_cell`"},
        {"{}", "missing field `control_cell`"},
        {R"({"disable_value":true})", "missing field `control_cell`"},
        {R"({"control_cell":3})", "missing field `disable_value`"},
        {R"({"Control_Cell":3,"disable_value":true})", "missing field `control_cell`"},
        {R"({"control_cell":3,"disable_value":1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"control_cell":3,"disable_value":"true"})", "invalid type: string \"true\", expected a boolean"},
        {R"({"control_cell":3,"disable_value":null})", "invalid type: null, expected a boolean"},
        {R"({"control_cell":4294967296,"disable_value":true})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"control_cell":-1,"disable_value":true})", "invalid value: integer `-1`, expected u32"},
        {R"({"control_cell":3.0,"disable_value":true})", "invalid type: floating point `3.0`, expected u32"},
        {R"({"control_cell":null,"disable_value":true})", "invalid type: null, expected u32"},
        {R"([12,true,"z"])", "unknown variant `z`, expected one of `Z`, `WEAK0`, `WEAK1`, `PULL0`, `PULL1`, `KEEPER`"},
        {R"([12,true," Z"])", "unknown variant ` Z`, expected one of `Z`, `WEAK0`, `WEAK1`, `PULL0`, `PULL1`, `KEEPER`"},
        {R"([12,true,{"KEEPER":0}])", "invalid type: integer `0`, expected unit"},
        {R"([12,true,{}])", "expected value"},
        {R"([12,true,{"KEEPER":null,"Z":null}])", "expected value"},
        {R"([12,true,null])", "expected value"},
        {"[12]", "invalid length 1, expected struct BsrHighImpedanceControl with 3 elements"},
        {"[]", "invalid length 0, expected struct BsrHighImpedanceControl with 3 elements"},
        {R"([12,true,"Z",0])", "trailing characters"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(recording_failure(wrap_pin(std::string(R"({"bsr_high_impedance":)") + c.json + "}")), c.message)
            << c.json;
    }
}

TEST(InstructionReading, AcceptsObjectArrayAndNull) {
    // The members may come in any order in an object, but the array form fixes it as name, opcode,
    // value.
    const JtagInstruction sample{"SAMPLE", "0000000101", 5};
    EXPECT_EQ(read_device(R"({"sample_instruction":{"opcode":"0000000101","value":5,"name":"SAMPLE"}})").sample_instruction,
              sample);
    EXPECT_EQ(read_device(R"({"sampleInstruction":["SAMPLE","0000000101",5]})").sample_instruction, sample);
    EXPECT_EQ(read_device(R"({"sample_instruction":{"n\u0061me":"SAMPLE","opcode":"0000000101","value":5,)"
                          R"("comment":{"a":[1,2]}}})")
                  .sample_instruction,
              sample);
    // 18446744073709551615 is the largest 64-bit value. It is accepted next to an empty opcode, so
    // the reader does not compare the two.
    EXPECT_EQ(read_device(R"({"idcode_instruction":["","",18446744073709551615]})").idcode_instruction,
              (JtagInstruction{"", "", 18446744073709551615ull}));
    EXPECT_FALSE(read_device(R"({"sample_instruction":null})").sample_instruction.has_value());
}

TEST(InstructionReading, RefusesWithTheRuleSentence) {
    // The number cases differ by how the literal is classified: -1 stays an integer and is out of
    // range, 1e3 is a floating-point number even though it equals 1000, and 18446744073709551616
    // no longer fits 64 bits, so it is reported as floating point too. An opcode must be a string;
    // the number 1 is not converted.
    const ReadCase cases[] = {
        {"{}", "missing field `name`"},
        {R"({"opcode":"0000000101","value":5})", "missing field `name`"},
        {R"({"Name":"S","opcode":"0000000101","value":5})", "missing field `name`"},
        {R"({"name":"S","value":5})", "missing field `opcode`"},
        {R"({"name":"S","opcode":"1"})", "missing field `value`"},
        {R"({"name":"S","opcode":"1","value":5,"value":5})", "duplicate field `value`"},
        {R"(["SAMPLE","0000000101"])", "invalid length 2, expected struct JtagInstruction with 3 elements"},
        {R"(["SAMPLE","0000000101",5,6])", "trailing characters"},
        {R"(["S","1",-1])", "invalid value: integer `-1`, expected u64"},
        {R"(["S","1",5.0])", "invalid type: floating point `5.0`, expected u64"},
        {R"(["S","1",1e3])", "invalid type: floating point `1000.0`, expected u64"},
        {R"(["S","1",18446744073709551616])", "invalid type: floating point `18446744073709551616.0`, expected u64"},
        {R"(["S","1","0x5"])", "invalid type: string \"0x5\", expected u64"},
        {R"(["S",1,5])", "invalid type: integer `1`, expected a string"},
        {"5", "invalid type: integer `5`, expected struct JtagInstruction"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(recording_failure(std::string(R"({"sample_instruction":)") + c.json + "}"), c.message) << c.json;
    }
}

TEST(IdcodePatternReading, ReadsListsAndRefusesBadElements) {
    EXPECT_TRUE(read_device(R"({"idcode_patterns":[]})").idcode_patterns.empty());
    std::string hundred = R"({"idcode_patterns":[)";
    // The comma goes before every element but the first, because a trailing comma would be refused
    // as a syntax error.
    for (int i = 0; i < 100; ++i) hundred += std::string(i ? "," : "") + R"(["1","2"])";
    EXPECT_EQ(read_device(hundred + "]}").idcode_patterns.size(), 100u);
    // The object gives mask before value, yet the result is {"v", "m"}: keys decide in an object,
    // position only in an array.
    EXPECT_EQ(read_device(R"({"idcodePatterns":[{"mask":"m","value":"v"}]})").idcode_patterns,
              (std::vector<JtagIdcodePattern>{{"v", "m"}}));

    // A null list is refused instead of being taken as empty. One bad element refuses the whole
    // text, as in the last case, where two good patterns come before it.
    const ReadCase cases[] = {
        {"null", "invalid type: null, expected a sequence"},
        {"[null]", "invalid type: null, expected struct JtagIdcodePattern"},
        {"[{}]", "missing field `value`"},
        {R"([{"value":"v"}])", "missing field `mask`"},
        {R"([{"value":"v","value":"v"}])", "duplicate field `value`"},
        {R"([["1"]])", "invalid length 1, expected struct JtagIdcodePattern with 2 elements"},
        {R"([["1","2","3"]])", "trailing characters"},
        {R"([{"value":5,"mask":"m"}])", "invalid type: integer `5`, expected a string"},
        {R"([["1","2"],["1","2"],[1,"2"]])", "invalid type: integer `1`, expected a string"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(recording_failure(std::string(R"({"idcode_patterns":)") + c.json + "}"), c.message) << c.json;
    }
}

// A pin has no required fields, so an empty array is fine here, while the high-impedance control
// refuses one. A short array fills the leading fields and leaves the rest at their defaults.
TEST(PinReading, EmptyFormsGiveTheDefaultPin) {
    Pin expected;  // bidir, low, visible, display order 0
    EXPECT_EQ(read_pin("{}"), expected);
    EXPECT_EQ(read_pin("[]"), expected);
    Pin two = read_pin(R"(["p0","TDI"])");
    EXPECT_EQ(two.id, "p0");
    EXPECT_EQ(two.name, "TDI");
    EXPECT_EQ(two.direction, PinDirection::Bidir);
}

TEST(PinReading, ReadsEveryFieldAndAlternativeKeys) {
    // "type" is another key for the direction. "Name" differs from "name" in case, so it is
    // unknown: it is skipped, may hold a value of another type and may appear twice without
    // counting as a duplicate.
    Pin pin = read_pin(R"({"id":"a","n\u0061me":"TDI","customName":"","number":"A1","port":"p","type":"input",)"
                       R"("value":"Unknown","bsrCell":0,"bsrFunction":"input","bsrOutputCell":null,"visible":false,)"
                       R"("displayOrder":4294967295,"Name":{"x":[1,{"y":null}]},"Name":3})");
    EXPECT_EQ(pin.name, "TDI");
    // An empty custom name stays present and empty; only null or a missing key leaves it unset.
    ASSERT_TRUE(pin.custom_name.has_value());
    EXPECT_EQ(*pin.custom_name, "");
    EXPECT_EQ(pin.direction, PinDirection::Input);
    EXPECT_EQ(pin.value, LogicState::X);
    // Cell 0 is a real cell number and must not be confused with an absent one, which is what null
    // gives for the output cell.
    EXPECT_EQ(pin.bsr_cell, 0u);
    EXPECT_FALSE(pin.bsr_output_cell.has_value());
    EXPECT_FALSE(pin.visible);
    EXPECT_EQ(pin.display_order, 4294967295u);
    EXPECT_FALSE(read_pin(R"({"custom_name":null})").custom_name.has_value());
    EXPECT_EQ(read_pin(R"({"direction":{"output":null}})").direction, PinDirection::Output);
}

TEST(PinReading, LogicStateForms) {
    // A level may be a boolean, the number 0 or 1, or a word in which case does not matter, in
    // short or long form. The string "1" works as well as the number.
    const std::pair<const char*, LogicState> accepted[] = {
        {"true", LogicState::High},   {"false", LogicState::Low}, {"0", LogicState::Low},
        {"1", LogicState::High},      {R"("HIGH")", LogicState::High}, {R"("H")", LogicState::High},
        {R"("1")", LogicState::High}, {R"("l")", LogicState::Low}, {R"("Unknown")", LogicState::X},
        {R"("Z")", LogicState::Z},
    };
    for (const auto& [json, state] : accepted) {
        EXPECT_EQ(read_pin(std::string(R"({"value":)") + json + "}").value, state) << json;
    }
}

TEST(PinReading, RefusesWithTheRuleSentence) {
    // Values of a wrong kind share this one sentence, while an unknown word is quoted back in a
    // sentence of its own.
    const std::string logic = "logic state must be 0, 1, false, true, low, high, z, or x";
    const std::string directions = "expected one of `input`, `output`, `bidir`, `power`, `clock`, `nc`, `gnd`, `z`";
    // For levels, 1.0 and -0 are refused although they equal 1 and 0, and the string "true" is
    // refused although the boolean is accepted. "type" and "direction" fill the same field, so
    // together they are a duplicate. The long array has 14 elements, one more than a pin takes,
    // and the extra one is what gets refused.
    const std::pair<const char*, std::string> cases[] = {
        {"5", "invalid type: integer `5`, expected struct Pin"},
        {R"({"type":"input","direction":"input"})", "duplicate field `direction`"},
        {R"({"custom_name":"a","customName":"b"})", "duplicate field `custom_name`"},
        {R"({"direction":"Input"})", "unknown variant `Input`, " + directions},
        {R"({"direction":null})", "expected value"},
        {R"({"direction":{"output":1}})", "invalid type: integer `1`, expected unit"},
        {R"({"value":1.0})", logic},
        {R"({"value":2})", logic},
        {R"({"value":-0})", logic},
        {R"({"value":null})", logic},
        {R"({"value":[1,[2]]})", logic},
        {R"({"value":"true"})", "unsupported logic state 'true'"},
        {R"({"value":"Hi"})", "unsupported logic state 'Hi'"},
        {R"({"value":" high"})", "unsupported logic state ' high'"},
        {R"({"value":""})", "unsupported logic state ''"},
        {R"({"visible":null})", "invalid type: null, expected a boolean"},
        {R"({"visible":1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"display_order":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"display_order":null})", "invalid type: null, expected u32"},
        {R"({"bsr_cell":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"number":12})", "invalid type: integer `12`, expected a string"},
        {R"({"custom_name":5})", "invalid type: integer `5`, expected a string"},
        {R"(["","","","","","bidir","low",null,null,null,null,true,0,1])", "trailing characters"},
        {R"({},{},5)", "invalid type: integer `5`, expected struct Pin"},
    };
    for (const auto& [json, message] : cases) {
        EXPECT_EQ(recording_failure(wrap_pin(json)), message) << json;
    }
    EXPECT_EQ(recording_failure(R"({"pins":null})"), "invalid type: null, expected a sequence");
}

TEST(DeviceReading, EmptyFormsAndKeySpellings) {
    EXPECT_EQ(read_device("{}"), JtagDevice{});
    EXPECT_EQ(read_device("[]"), JtagDevice{});
    EXPECT_EQ(read_device(R"({"partNumber":"5CSEMA5F31C6"})").part_number, "5CSEMA5F31C6");
    // A key in the wrong case is ignored without an error, so the part number stays empty.
    EXPECT_EQ(read_device(R"({"PartNumber":"x"})").part_number, "");
    // Unknown members may repeat, here "notes", since duplicates are tracked only for known
    // fields.
    EXPECT_EQ(read_device(R"({"n\u0061me":"U1","notes":{"a":[1,null,{"b":[]}]},"notes":[]})").name, "U1");
    JtagDevice two = read_device(R"(["dev","U1"])");
    EXPECT_EQ(two.id, "dev");
    EXPECT_EQ(two.name, "U1");
    // This is the full array form with twelve elements; the nulls leave optional fields unset.
    EXPECT_FALSE(read_device(R"(["","","","",10,null,[],null,null,[],null,null])").bsr_length.has_value());
    EXPECT_FALSE(read_device(R"({"idcode":null,"sample_instruction":null})").idcode.has_value());
    EXPECT_EQ(read_device(R"({"ir_length":4294967295})").ir_length, 4294967295u);
    // A bare null, with spaces around it, is a successful read that yields no device. That differs
    // from both a failure and a default device.
    auto none = deserialize_recording_device_text(" null ");
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value().has_value());
}

TEST(DeviceReading, RefusesWithTheRuleSentence) {
    // A field counts as seen even when its first value was null, so null followed by a value is
    // still a duplicate. Optional fields take null, but the name and both lists do not. The array
    // case holds a thirteenth element, one too many.
    const ReadCase cases[] = {
        {R"({"part_number":"a","partNumber":"a"})", "duplicate field `part_number`"},
        {R"({"partNumber":"a","part_number":"a"})", "duplicate field `part_number`"},
        {R"({"idcode":null,"idcode":"0x1"})", "duplicate field `idcode`"},
        {R"({"bsr_length":null,"bsrLength":5})", "duplicate field `bsr_length`"},
        {R"({"name":null})", "invalid type: null, expected a string"},
        {R"({"ir_length":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"ir_length":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"ir_length":10.0})", "invalid type: floating point `10.0`, expected u32"},
        {R"({"ir_length":"10"})", "invalid type: string \"10\", expected u32"},
        {R"({"pins":null})", "invalid type: null, expected a sequence"},
        {R"({"idcode_patterns":null})", "invalid type: null, expected a sequence"},
        {R"(["","","","",0,null,[],null,null,[],null,null,0])", "trailing characters"},
        {R"("dev")", "invalid type: string \"dev\", expected struct JtagDevice"},
    };
    for (const auto& c : cases) EXPECT_EQ(recording_failure(c.json), c.message) << c.json;
}

TEST(DeviceReading, SyntaxErrorsAndDepthAreRefusedWithPosition) {
    // The texts cover empty input, a cut-off and an overlong literal, trailing commas, a missing
    // colon and a second value after the first.
    for (const char* json : {"", "nul", "nulx", R"({"name":"a",})", R"([1,])", R"({"name" "a"})", "{} {}"}) {
        auto read = deserialize_recording_device_text(json);
        ASSERT_FALSE(read.ok()) << json;
        EXPECT_NE(read.error().find(" at line "), std::string::npos) << read.error();
    }
    // A pin level is read whole before it is refused, so its levels count; an unknown
    // member's value is skipped outside the budget.
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    auto read = deserialize_recording_device_text(R"({"pins":[{"value":)" + nested(10000) + "}]}");
    ASSERT_FALSE(read.ok());
    // Searching backwards from index 0 can only match at the start, so this tests for a prefix and
    // leaves the position after it open.
    EXPECT_EQ(read.error().rfind("recursion limit exceeded", 0), 0u) << read.error();
    read = deserialize_recording_device_text(R"({"notes":)" + nested(10000) + "}");
    // Either outcome is allowed for the skipped value, as long as the recursion limit is not the
    // reason given.
    EXPECT_TRUE(read.ok() || read.error().find("recursion") == std::string::npos) << read.error();
}

TEST(DeviceReading, DuplicateKeyPositionIsJustBehindTheKey) {
    auto read = deserialize_recording_device_text("{\"id\":\"a\",\n  \"id\":\"b\"}");
    ASSERT_FALSE(read.ok());
    // On the second line the key starts in column 3 and its closing quote is in column 6. The
    // duplicate is therefore reported before the value is looked at.
    EXPECT_EQ(read.error(), "duplicate field `id` at line 2 column 6");
}

TEST(WorkspaceDeviceReading, ListForms) {
    auto empty = deserialize_workspace_devices("[]");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value().empty());
    auto two = deserialize_workspace_devices(R"([{}, {"name":"U2"}])");
    ASSERT_TRUE(two.ok());
    ASSERT_EQ(two.value().size(), 2u);
    EXPECT_EQ(two.value()[1].name, "U2");
    // Null is refused here both as the list and as an element, unlike in a recording, where it
    // stands for no device.
    const ReadCase cases[] = {
        {"[{}, 5]", "invalid type: integer `5`, expected struct JtagDevice"},
        {"null", "invalid type: null, expected a sequence"},
        {"[null]", "invalid type: null, expected struct JtagDevice"},
    };
    for (const auto& c : cases) {
        auto read = deserialize_workspace_devices(c.json);
        ASSERT_FALSE(read.ok()) << c.json;
        EXPECT_EQ(read.error().substr(0, read.error().rfind(" at line ")), c.message);
    }
}

}  // namespace
}  // namespace qv::model
