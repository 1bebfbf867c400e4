/*
 * Binding a capture segment stores the device model, its SHA-256 and the segment's start data in
 * the metadata; a later check compares a device with what was stored. The tests bind a sample
 * device, alter a copy and expect either acceptance or a refusal with a fixed text. They also
 * cover rebinding, a binding without a wall-clock start, and the size limits that are tested apart
 * from the model comparison.
 */
#include "model/acquisition_model.h"

#include "support/sample_device.h"

#include <gtest/gtest.h>

#include <functional>

namespace qv::model {
namespace {

// Stands in for the capture's provenance record; only the fields the binding touches.
struct SegmentMeta {
    // The binding takes this local struct directly, so the member names and types have to match
    // what it reads and writes.
    qv::model::AcquisitionOutcome outcome = qv::model::AcquisitionOutcome::NotStarted;
    std::optional<std::string> model_sha256;
    std::string source;
    std::uint64_t segment_start_us = 0;
    std::optional<std::uint64_t> segment_started_unix_ms;
    std::optional<std::uint64_t> completed_end_us;
    std::optional<std::string> failure;
    std::optional<JtagDevice> acquisition_model;
};

// Passing a wall-clock start makes this binding succeed; a test that needs a failed one calls
// bind_acquisition_model itself with nullopt.
SegmentMeta bound_to(const JtagDevice& device) {
    SegmentMeta meta;
    bind_acquisition_model(meta, device, "usb-blaster-quartus-microseconds", 250, 1'700'000'000'000ull);
    return meta;
}

TEST(ModelFingerprint, IsStableHexAndIgnoresViewState) {
    const JtagDevice device = test::sample_device();
    auto first = device_model_sha256(device);
    ASSERT_TRUE(first.ok());
    ASSERT_EQ(first.value().size(), 64u);
    EXPECT_EQ(first.value().find_first_not_of("0123456789abcdef"), std::string::npos);

    // Visibility, display order and live pin levels say how a device is shown, not how captured
    // bits map to pins, so changing them must leave both the hash and the check untouched.
    JtagDevice viewed = device;
    viewed.pins[0].visible = false;
    viewed.pins[1].display_order = 40;
    viewed.pins[1].value = LogicState::Z;
    viewed.pins[1].drive = LogicState::High;
    viewed.sample_needs_review = true;
    EXPECT_EQ(device_model_sha256(viewed).value(), first.value());
    EXPECT_TRUE(check_acquisition_model(bound_to(device), viewed).ok());

    // A custom name does count, although it is only a label.
    JtagDevice renamed = device;
    renamed.pins[0].custom_name = "CLK";
    EXPECT_NE(device_model_sha256(renamed).value(), first.value());
}

TEST(AcquisitionCheck, RefusesEveryDifferenceThatChangesDecoding) {
    const JtagDevice device = test::sample_device();
    const SegmentMeta meta = bound_to(device);
    // The lambdas index and dereference without checks, so the sample device needs two pins, a
    // high-impedance entry on pin 1, a second IDCODE pattern and both instructions.
    const std::function<void(JtagDevice&)> changes[] = {
        [](JtagDevice& d) { d.pins[0].custom_name = "CLK"; },
        [](JtagDevice& d) { d.pins[0].custom_name = ""; },
        [](JtagDevice& d) { d.pins[1].direction = PinDirection::Input; },
        [](JtagDevice& d) { std::swap(d.pins[0], d.pins[1]); },
        [](JtagDevice& d) { d.pins.pop_back(); },
        [](JtagDevice& d) { d.pins[1].bsr_cell = 3; },
        [](JtagDevice& d) { d.pins[1].bsr_function = "bidir"; },
        [](JtagDevice& d) { d.pins[1].bsr_high_impedance->disable_value = false; },
        [](JtagDevice& d) { d.pins[1].bsr_high_impedance.reset(); },
        [](JtagDevice& d) { d.id = "other"; },
        [](JtagDevice& d) { d.manufacturer = "intel"; },
        [](JtagDevice& d) { d.bsr_length.reset(); },
        [](JtagDevice& d) { d.idcode_mask.reset(); },
        [](JtagDevice& d) { d.idcode_patterns[1].mask = "0x0FFFFFFF"; },
        [](JtagDevice& d) { d.idcode_instruction.reset(); },
        [](JtagDevice& d) { d.sample_instruction->name = "SAMPLE_PRELOAD"; },
    };
    // Every change starts from a fresh copy, so one difference cannot hide another, and the index
    // in the message tells which lambda was accepted by mistake.
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        JtagDevice changed = device;
        changes[i](changed);
        auto check = check_acquisition_model(meta, changed);
        ASSERT_FALSE(check.ok()) << "change " << i;
        EXPECT_EQ(check.error(), kAcquisitionModelDiffers);
    }
    // The output cell, unlike bsr_cell above, is left out of the comparison.
    JtagDevice output_moved = device;
    output_moved.pins[1].bsr_output_cell = 8;
    EXPECT_TRUE(check_acquisition_model(meta, output_moved).ok());
}

TEST(AcquisitionCheck, UnboundOrFailedBindingRefuses) {
    const JtagDevice device = test::sample_device();
    EXPECT_EQ(check_acquisition_model(SegmentMeta{}, device).error(), kAcquisitionModelDiffers);

    // Without a wall-clock start the binding ends as Interrupted: it replaces the earlier failure
    // and stores no hash, but still records the segment start of 10. With no hash, even the same
    // device is refused.
    SegmentMeta meta;
    meta.failure = "earlier";
    bind_acquisition_model(meta, device, "ftdi-mpsse-host-estimated", 10, std::nullopt);
    EXPECT_EQ(meta.outcome, qv::model::AcquisitionOutcome::Interrupted);
    EXPECT_EQ(meta.failure, std::string(kSegmentWithoutStartIdentity));
    EXPECT_FALSE(meta.model_sha256.has_value());
    EXPECT_EQ(meta.segment_start_us, 10u);
    EXPECT_EQ(check_acquisition_model(meta, device).error(), kAcquisitionModelDiffers);
}

TEST(AcquisitionCheck, BindingTwiceReplacesModelAndFailure) {
    const JtagDevice first = test::sample_device();
    JtagDevice second = first;
    second.name = "U2";
    // Leftovers from a finished or failed segment are planted here; the second binding has to
    // clear them and return to Running, or the new segment would carry the old end and failure.
    SegmentMeta meta = bound_to(first);
    meta.failure = "old failure";
    meta.completed_end_us = 99;
    bind_acquisition_model(meta, second, "src", 500, 1ull);
    EXPECT_EQ(meta.outcome, qv::model::AcquisitionOutcome::Running);
    EXPECT_FALSE(meta.failure.has_value());
    EXPECT_FALSE(meta.completed_end_us.has_value());
    EXPECT_EQ(meta.model_sha256, device_model_sha256(second).value());
    EXPECT_EQ(meta.acquisition_model, second);
    EXPECT_FALSE(check_acquisition_model(meta, first).ok());
    EXPECT_TRUE(check_acquisition_model(meta, second).ok());
}

TEST(AcquisitionCheck, RefusesASampleOpcodeThatDoesNotFitTheInstructionRegister) {
    JtagDevice device = test::sample_device();
    // A BSDL without INSTRUCTION_LENGTH defaults to 8 bits while its opcodes have 10.
    device.ir_length = 8;
    // The device is checked against its own binding, so the models agree and the refusal can only
    // come from the opcode length, 10 bits against 8.
    const SegmentMeta meta = bound_to(device);
    auto check = check_acquisition_model(meta, device);
    ASSERT_FALSE(check.ok());
    EXPECT_EQ(check.error(),
              "The SAMPLE opcode has 10 bits but the instruction register has 8; check the BSDL's "
              "INSTRUCTION_LENGTH and INSTRUCTION_OPCODE before capturing.");
    EXPECT_FALSE(check_sample_instruction_shiftable(device).ok());

    // Ten bits now fit the opcode, which leaves the boundary register as the only reason to
    // refuse. The limit is inclusive: kMaxRegisterBits passes and one more fails.
    device.ir_length = 10;
    device.bsr_length = kMaxRegisterBits + 1;
    EXPECT_FALSE(check_sample_instruction_shiftable(device).ok());
    device.bsr_length = kMaxRegisterBits;
    EXPECT_TRUE(check_sample_instruction_shiftable(device).ok());
    device.sample_instruction.reset();
    EXPECT_FALSE(check_sample_instruction_shiftable(device).ok());
}

}  // namespace
}  // namespace qv::model
