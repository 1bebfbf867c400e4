// The Device page's decisions: Scan Chain, the chain grid's roles, the details rows with the
// BSDL / hardware check, and the instruction bits of the scan review.
#include "app/view/device_manager.h"

#include "i18n/translate.h"
#include "model/performance_fixture.h"

#include <gtest/gtest.h>

namespace qv::app::view {
namespace {

// The second flag alone picks the label: both rows that set it read "Scanning..." and are
// disabled, whatever the first flag says. With it clear, the button is enabled when the first flag
// is set and the third is not.
TEST(DeviceManagerView, ScanChainButton) {
    EXPECT_EQ(scan_chain_button(false, false, false), (ButtonFace{"Scan Chain", false, {}}));
    EXPECT_EQ(scan_chain_button(true, false, false), (ButtonFace{"Scan Chain", true, {}}));
    EXPECT_EQ(scan_chain_button(true, false, true), (ButtonFace{"Scan Chain", false, {}}));  // a file job runs
    EXPECT_EQ(scan_chain_button(true, true, true), (ButtonFace{"Scanning...", false, {}}));
    EXPECT_EQ(scan_chain_button(false, true, true), (ButtonFace{"Scanning...", false, {}}));
}

TEST(DeviceManagerView, ChainRolesAndNames) {
    backends::ChainScanReport de1;
    de1.devices = {{"4BA00477", "ARM DAP", 1, true}, {"02D120DD", "5CSEMA5", 2, false}};
    de1.capture_target = 1;
    EXPECT_EQ(chain_role(de1, 0), "ARM HPS TAP (ID/BYPASS only)");
    EXPECT_EQ(chain_role(de1, 1), "FPGA capture target");
    // The device list stays the same here, so dropping the target is what turns the FPGA's role
    // back into the plain label.
    de1.capture_target.reset();
    EXPECT_EQ(chain_role(de1, 1), "JTAG device");
    // The target is an index into the list, not the reader's position.
    backends::ChainScanReport two;
    // Positions run against the list order here. Code that took target 1 as a zero-based position
    // would pick the first entry, at position 2, and swap the two roles below.
    two.devices = {{"11111111", "", 2, false}, {"22222222", "B", 1, false}};
    two.capture_target = 1;
    EXPECT_EQ(chain_role(two, 0), "JTAG device");
    EXPECT_EQ(chain_role(two, 1), "FPGA capture target");
    // With no models passed, the name comes from the scan, and an empty scan name is shown as
    // "Unknown".
    EXPECT_EQ(chain_device_name(two.devices[0], {}), "Unknown");
    EXPECT_EQ(chain_device_name(two.devices[1], {}), "B");
}

// Baseline model for the tests below. It is returned by value, so a test can change or reset
// fields without touching the others. The ten instruction bits fit ir_length 10 and spell the
// opcode 5.
model::JtagDevice modelled() {
    model::JtagDevice d;
    d.name = "5CSEMA5F31C6";
    d.manufacturer = "Intel";
    d.part_number = "5CSEMA5";
    d.ir_length = 10;
    d.bsr_length = 1728;
    d.pins.resize(3);
    d.idcode = "0x02D120DD";
    // Clears the top four bits before comparing: 0x12D120DD & 0x0FFFFFFF is 0x02D120DD, so devices
    // that differ in the version digit still match.
    d.idcode_mask = "0x0FFFFFFF";
    d.sample_instruction = model::JtagInstruction{"SAMPLE", "0000000101", 5};
    return d;
}

// A BSDL imported after the scan names the chain's device it matches; the others keep the
// scan's names.
TEST(DeviceManagerView, AnImportedModelNamesTheChainDeviceItMatches) {
    const backends::ChainDevice ftdi{"02D120DD", "Unknown FTDI JTAG device", 1, false};
    const backends::ChainDevice other{"4BA00477", "Unknown FTDI JTAG device", 2, false};
    const std::vector<model::JtagDevice> none;
    EXPECT_EQ(chain_device_name(ftdi, none), "Unknown FTDI JTAG device");
    auto revision = modelled();
    revision.idcode = "0x12D120DD";  // another revision: the mask leaves out the version bits
    // The benchmark model has no IDCODE and comes first, so the lookup has to pass over it to
    // reach the model that matches.
    const std::vector<model::JtagDevice> models = {model::build_performance_fixture(), revision};
    EXPECT_EQ(chain_device_name(ftdi, models), "5CSEMA5F31C6");
    // 4BA00477 masked is 0BA00477, which differs from 02D120DD, so the scan's name stays.
    EXPECT_EQ(chain_device_name(other, models), "Unknown FTDI JTAG device");
    // An IDCODE that is not a hex number matches no model and must not break the lookup. The empty
    // name then gives "Unknown".
    EXPECT_EQ(chain_device_name({"garbage", "", 3, false}, models), "Unknown");
}

// The grid's IR column: a loaded model or the TAP's kind names the length; otherwise the user's
// entry fills it, resized to the chain it is for.
TEST(DeviceManagerView, IrLengthsOfTheChainGrid) {
    const std::vector<model::JtagDevice> models = {modelled()};
    struct Case {
        const char* idcode;
        std::optional<std::uint32_t> length;
    };
    // Name, position and the last flag are the same for each case, so the length follows from the
    // IDCODE. The two 02D120DD revisions match the model under its mask and get 10. 4BA00477 and
    // 5BA01477 match no model and still get 4. The last two yield no length, which leaves the
    // column to the user.
    for (const Case& c : {Case{"02D120DD", 10}, Case{"12D120DD", 10}, Case{"4BA00477", 4}, Case{"5BA01477", 4},
                          Case{"0ABCD0DD", std::nullopt}, Case{"garbage", std::nullopt}})
        EXPECT_EQ(chain_ir_length({c.idcode, "x", 1, false}, models), c.length) << c.idcode;

    // The list has one entry but the chain has two devices: the call resizes it to 2, writes 5
    // over the old 7 at index 0, and leaves the new entry empty.
    std::vector<std::optional<std::uint32_t>> given = {7};  // from another chain
    set_given_ir_length(given, 2, 0, 5);
    EXPECT_EQ(given, (std::vector<std::optional<std::uint32_t>>{5, std::nullopt}));
    // Entries are capped at 64, the widest value the instruction bits can hold.
    set_given_ir_length(given, 2, 1, 99);
    EXPECT_EQ(given[1], 64u);
    // Zero clears the entry instead of storing a length of 0, and the neighbour's 64 stays.
    set_given_ir_length(given, 2, 0, 0);
    EXPECT_EQ(given, (std::vector<std::optional<std::uint32_t>>{std::nullopt, 64u}));
}

// Fixes the order of the rows as well as their texts. The tests below pick rows by number, such as
// 8 for the hardware check, so a row inserted here shifts those numbers too.
TEST(DeviceManagerView, DetailRowsOfAFullModel) {
    const auto rows = device_detail_rows(false, modelled(), NotChecked{});
    // Rows that leave out font and tone rely on the defaults of DetailRow, so a changed default
    // shows up in this comparison.
    const std::vector<DetailRow> want = {
        {"Device", "5CSEMA5F31C6", DetailFont::Semibold},
        {"Manufacturer", "Intel", DetailFont::Plain},
        {"Part number", "5CSEMA5"},
        {"Instruction register", "10 bits"},
        {"Boundary register", "1728 bits"},
        {"Pins", "3"},
        {"IDCODE", "0x02D120DD"},
        {"IDCODE mask", "0x0FFFFFFF"},
        {"BSDL / hardware check", "Not checked; Start Scan will check first", DetailFont::Plain, DetailTone::Muted},
        {"SAMPLE/PRELOAD", "0000000101"},
    };
    EXPECT_EQ(rows, want);
}

TEST(DeviceManagerView, MissingFieldsAndTheCheckStates) {
    auto bare = modelled();
    bare.idcode_mask.reset();
    // An IDCODE without a mask is compared in full, so the row shows a mask of all ones. Once the
    // IDCODE is gone as well, as below, the mask row reads "Not loaded" instead.
    EXPECT_EQ(device_detail_rows(false, bare, NotChecked{})[7].value, "0xFFFFFFFF");
    bare.idcode.reset();
    bare.bsr_length.reset();
    bare.sample_instruction.reset();
    const auto rows = device_detail_rows(false, bare, NotChecked{});
    // The boundary register length has its own wording for a missing value, unlike the three rows
    // checked after it.
    EXPECT_EQ(rows[4].value, "Not available");
    EXPECT_EQ(rows[6].value, "Not loaded");
    EXPECT_EQ(rows[7].value, "Not loaded");
    EXPECT_EQ(rows[9].value, "Not loaded");

    struct Case {
        DeviceCheck check;
        std::string value;
        DetailTone tone;
    };
    // The model passed below keeps its IDCODE in each case, even for NoIdcodeInModel. The row's
    // text and tone therefore follow the check result handed in and are not worked out again from
    // the model.
    const Case cases[] = {
        {NoIdcodeInModel{}, "No IDCODE in this model: import the chip's BSDL to check it against the hardware.",
         DetailTone::Muted},
        {std::string("The physical JTAG chain has no capture target IDCODE."),
         "The physical JTAG chain has no capture target IDCODE.", DetailTone::Failure},
        {backends::IdcodeComparison{"0x02D120DD", "0x0FFFFFFF", "0x02D120DD", true}, "MATCH (0x02D120DD)", DetailTone::Success},
        {backends::IdcodeComparison{"0x02D120DD", "0xFFFFFFFF", "0x4BA00477", false},
         "MISMATCH (expected 0x02D120DD / 0xFFFFFFFF, actual 0x4BA00477)", DetailTone::Failure},
    };
    for (const auto& c : cases) {
        const DetailRow row = device_detail_rows(false, modelled(), c.check)[8];
        EXPECT_EQ(row.value, c.value);
        EXPECT_EQ(row.tone, c.tone) << c.value;
    }
}

TEST(DeviceManagerView, CheckAgainstTheChainWaitsForAScanAndNamesTheRefusal) {
    EXPECT_TRUE(std::holds_alternative<NotChecked>(device_check(modelled(), std::nullopt)));

    backends::ChainScanReport de1;
    de1.devices = {{"4BA00477", "ARM DAP", 1, true}, {"02D120DD", "5CSEMA5", 2, false}};
    de1.capture_target = 1;
    // Target 1 selects 02D120DD, which equals the model's IDCODE under its mask. The ASSERT before
    // std::get matters: get throws when the variant holds another alternative.
    const auto matched = device_check(modelled(), de1);
    ASSERT_TRUE(std::holds_alternative<backends::IdcodeComparison>(matched));
    EXPECT_TRUE(std::get<backends::IdcodeComparison>(matched).matches);

    // The matching FPGA is still in the list, but without a capture target the check gives a
    // reason as a string rather than searching the chain for a match.
    de1.capture_target.reset();
    const auto refused = device_check(modelled(), de1);
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_EQ(std::get<std::string>(refused), "The physical JTAG chain has no capture target IDCODE.");

    // The built-in benchmark device has no IDCODE: the row says what to do, before and after a scan.
    const model::JtagDevice placeholder = model::build_performance_fixture();
    EXPECT_TRUE(std::holds_alternative<NoIdcodeInModel>(device_check(placeholder, std::nullopt)));
    // With the target back, the chain could be compared. The model's missing IDCODE still decides
    // the result, so it takes precedence over the state of the chain.
    de1.capture_target = 1;
    EXPECT_TRUE(std::holds_alternative<NoIdcodeInModel>(device_check(placeholder, de1)));
    const DetailRow row = device_detail_rows(true, placeholder, NoIdcodeInModel{})[8];
    EXPECT_EQ(row.tone, DetailTone::Muted);
    // This would also hold if translate handed back the English text, so the next line checks that
    // the two differ.
    EXPECT_EQ(row.value, i18n::translate(true, kNoIdcodeCheckText));
    EXPECT_NE(row.value, kNoIdcodeCheckText) << "the hint has its Chinese text";
}

// The value 5 is 101 in binary: width 10 pads it with seven zeros, and width 2 keeps the lower 01.
TEST(DeviceManagerView, InstructionBitsArePaddedAndCutToTheRegister) {
    EXPECT_EQ(instruction_bits(5, 10), "0000000101");
    EXPECT_EQ(instruction_bits(5, 2), "01");  // cut to the register's lowest bits
    // Width 0 means the length is not known: the value is written without padding, and zero still
    // gives one digit rather than an empty string.
    EXPECT_EQ(instruction_bits(1, 0), "1");
    EXPECT_EQ(instruction_bits(0, 0), "0");
    // Width 70 gives 61 + 3 = 64 digits, because the output stops at the 64 bits of the value.
    EXPECT_EQ(instruction_bits(5, 70), std::string(61, '0') + "101");
    // Full width is an edge case of its own: shifting a 64-bit value by 64 to build a mask is
    // undefined in C++.
    EXPECT_EQ(instruction_bits(~std::uint64_t{0}, 64), std::string(64, '1'));
}

}  // namespace
}  // namespace qv::app::view
