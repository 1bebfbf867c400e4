/*
 * Decides whether a device model still matches the one some data was captured with, and whether
 * its SAMPLE instruction may be shifted. A SHA-256 over a canonical JSON text gives the model a
 * fingerprint, while equality is decided field by field on the kept copy. The final check combines
 * both: it requires the fingerprint to be present, compares the copy, then tests the instruction.
 */
#include "model/acquisition_model.h"

#include "base/sha256.h"
#include "model/device_json_writer.h"

namespace qv::model {

Result<std::string, std::string> canonical_model_json(const JtagDevice& device) {
    // Works on a copy, so the caller's pins keep their view state and levels. Hiding or reordering
    // pins in the view then leaves the fingerprint unchanged.
    JtagDevice neutral = device;
    for (Pin& pin : neutral.pins) {
        pin.visible = false;
        pin.value = LogicState::X;
        pin.display_order = 0;
    }
    std::string text;
    base::json::JsonWriter writer = base::json::JsonWriter::into(text, base::json::JsonStyle::Compact);
    write_device(writer, neutral);
    // Checked before the text is returned, so incomplete output is never hashed.
    if (writer.error()) return err(*writer.error());
    return text;
}

Result<std::string, std::string> device_model_sha256(const JtagDevice& device) {
    auto text = canonical_model_json(device);
    if (!text) return err(std::move(text.error()));
    return base::sha256_hex(std::string_view(text.value()));
}

bool instruction_eq(const std::optional<JtagInstruction>& a, const std::optional<JtagInstruction>& b) {
    // Two absent instructions are equal; one absent and one present are not.
    if (!a || !b) return !a && !b;
    return a->name == b->name && a->opcode == b->opcode && a->value == b->value;
}

bool pins_equal(std::span<const Pin> a, std::span<const Pin> b) {
    if (a.size() != b.size()) return false;
    // Pins are paired by position, so the same pins in another order count as different.
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Pin& p = a[i];
        const Pin& q = b[i];
        // Not compared: the live level, drive, view state and the output cell, none of
        // which changes how a captured bit becomes a pin level.
        if (p.id != q.id || p.name != q.name || p.custom_name != q.custom_name || p.number != q.number ||
            p.port != q.port || p.direction != q.direction || p.bsr_cell != q.bsr_cell ||
            p.bsr_function != q.bsr_function || p.bsr_high_impedance != q.bsr_high_impedance) {
            return false;
        }
    }
    return true;
}

bool acquisition_models_equal(const JtagDevice& acquired, const JtagDevice& device) {
    return acquired.id == device.id && acquired.name == device.name && acquired.manufacturer == device.manufacturer &&
           acquired.part_number == device.part_number && acquired.ir_length == device.ir_length &&
           acquired.bsr_length == device.bsr_length && acquired.idcode == device.idcode &&
           acquired.idcode_mask == device.idcode_mask && acquired.idcode_patterns == device.idcode_patterns &&
           instruction_eq(acquired.sample_instruction, device.sample_instruction) &&
           instruction_eq(acquired.idcode_instruction, device.idcode_instruction) &&
           pins_equal(acquired.pins, device.pins);
}

Status<std::string> check_sample_instruction_shiftable(const JtagDevice& device) {
    // Comes first because the opcode is read through this optional further down.
    if (!device.sample_instruction) {
        return err(std::string("The device has no SAMPLE instruction; it cannot be captured."));
    }
    if (device.ir_length == 0 || device.ir_length > kMaxRegisterBits) {
        return err("The device's instruction register length " + std::to_string(device.ir_length) +
                   " is not supported; it cannot be captured.");
    }
    // An unknown boundary length passes here; only a known one can be too long.
    if (device.bsr_length && *device.bsr_length > kMaxRegisterBits) {
        return err("The device's boundary register length " + std::to_string(*device.bsr_length) +
                   " exceeds the supported " + std::to_string(kMaxRegisterBits) + " bits; it cannot be captured.");
    }
    const std::string& opcode = device.sample_instruction->opcode;
    // The opcode text holds one character per bit, so its size is its bit count: 8 characters
    // against a 10-bit instruction register are refused.
    if (opcode.size() != device.ir_length) {
        return err("The SAMPLE opcode has " + std::to_string(opcode.size()) +
                   " bits but the instruction register has " + std::to_string(device.ir_length) +
                   "; check the BSDL's INSTRUCTION_LENGTH and INSTRUCTION_OPCODE before capturing.");
    }
    return ok_unit();
}

Status<std::string> check_acquisition_model(const std::optional<std::string>& model_sha256,
                                            const std::optional<JtagDevice>& acquisition_model,
                                            const JtagDevice& device) {
    // The presence tests come before the comparison, which dereferences the kept copy.
    if (!model_sha256 || !acquisition_model || !acquisition_models_equal(*acquisition_model, device)) {
        return err(std::string(kAcquisitionModelDiffers));
    }
    // Still needed after a match, since two equal models can both lack a SAMPLE instruction.
    return check_sample_instruction_shiftable(device);
}

}  // namespace qv::model
