#include "model/device_json_reader.h"

#include "base/json/json_record_reader.h"

#include <array>

namespace qv::model {
namespace {

using base::json::Event;
using base::json::EventKind;
using base::json::FieldSpec;
using base::json::ListReader;
using base::json::RecordReader;
using base::json::RecordShape;
using base::json::Step;
using base::json::ValueReader;

constexpr std::string_view kDirectionVariants =
    "expected one of `input`, `output`, `bidir`, `power`, `clock`, `nc`, `gnd`, `z`";
constexpr std::string_view kDisabledVariants =
    "expected one of `Z`, `WEAK0`, `WEAK1`, `PULL0`, `PULL1`, `KEEPER`";

// A unit-variant enumeration: a string holding the name, or {"NAME": null}.
template <typename Enum>
class VariantReader final : public base::json::ValueReader {
public:
    using FromName = std::optional<Enum> (*)(std::string_view);
    VariantReader(Enum* out, FromName from_name, std::string_view variants)
        : out_(out), from_name_(from_name), variants_(variants) {}

    base::json::Step feed(const base::json::Event& event, std::string& error) override {
        switch (state_) {
            case State::Start:
                if (event.kind == base::json::EventKind::String) return take_name(event.text, error) ? base::json::Step::Done : base::json::Step::Failed;
                if (event.kind == base::json::EventKind::BeginObject) {
                    state_ = State::Key;
                    return base::json::Step::More;
                }
                error = "expected value";
                return base::json::Step::Failed;
            case State::Key:
                if (event.kind != base::json::EventKind::Key) {
                    error = "expected value";
                    return base::json::Step::Failed;
                }
                if (!take_name(event.text, error)) return base::json::Step::Failed;
                state_ = State::Value;
                return base::json::Step::More;
            case State::Value:
                if (event.kind != base::json::EventKind::Null) {
                    error = base::json::invalid_type(event, "unit");
                    return base::json::Step::Failed;
                }
                state_ = State::End;
                return base::json::Step::More;
            case State::End:
                if (event.kind != base::json::EventKind::EndObject) {
                    error = "expected value";
                    return base::json::Step::Failed;
                }
                return base::json::Step::Done;
        }
        return base::json::Step::Failed;
    }

private:
    enum class State { Start, Key, Value, End };

    bool take_name(std::string_view name, std::string& error) {
        const auto value = from_name_(name);
        if (!value) {
            error = "unknown variant `" + std::string(name) + "`, " + std::string(variants_);
            return false;
        }
        *out_ = *value;
        return true;
    }

    Enum* out_;
    FromName from_name_;
    std::string_view variants_;
    State state_ = State::Start;
};

constexpr std::string_view kLogicStateKinds = "logic state must be 0, 1, false, true, low, high, z, or x";

// A pin level: booleans, the integers 0 and 1, or a few words in any ASCII letter case.
// The whole value is read before a container is refused.
class LogicStateReader final : public base::json::ValueReader {
public:
    explicit LogicStateReader(LogicState* out) : out_(out) {}

    base::json::Step feed(const base::json::Event& event, std::string& error) override {
        if (skipping_) {
            if (skip_.feed(event, error) != base::json::Step::Done) return base::json::Step::More;
            error = std::string(kLogicStateKinds);
            return base::json::Step::Failed;
        }
        switch (event.kind) {
            case base::json::EventKind::Boolean:
                *out_ = event.boolean ? LogicState::High : LogicState::Low;
                return base::json::Step::Done;
            case base::json::EventKind::Unsigned:
                if (event.unsigned_number <= 1) {
                    *out_ = event.unsigned_number == 1 ? LogicState::High : LogicState::Low;
                    return base::json::Step::Done;
                }
                break;
            case base::json::EventKind::String:
                return take_word(event.text, error) ? base::json::Step::Done : base::json::Step::Failed;
            case base::json::EventKind::BeginArray:
            case base::json::EventKind::BeginObject:
                skipping_ = true;
                skip_.feed(event, error);
                return base::json::Step::More;
            default:
                break;
        }
        error = std::string(kLogicStateKinds);
        return base::json::Step::Failed;
    }

private:
    bool take_word(std::string_view text, std::string& error) {
        std::string folded(text);
        for (char& c : folded) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        if (folded == "0" || folded == "l" || folded == "low") {
            *out_ = LogicState::Low;
        } else if (folded == "1" || folded == "h" || folded == "high") {
            *out_ = LogicState::High;
        } else if (folded == "z") {
            *out_ = LogicState::Z;
        } else if (folded == "x" || folded == "unknown") {
            *out_ = LogicState::X;
        } else {
            error = "unsupported logic state '" + std::string(text) + "'";
            return false;
        }
        return true;
    }

    LogicState* out_;
    bool skipping_ = false;
    base::json::SkipValue skip_;
};

// --- high-impedance control -------------------------------------------------------------

const std::array<base::json::FieldSpec<BsrHighImpedanceControl>, 3> kHighImpedanceFields = {{
    {"control_cell", "controlCell",
     [](BsrHighImpedanceControl& r) { return base::json::read_u32(&r.control_cell); }},
    {"disable_value", "disableValue",
     [](BsrHighImpedanceControl& r) { return base::json::read_bool(&r.disable_value); }},
    {"disabled_result", "disabledResult",
     [](BsrHighImpedanceControl& r) { return make_disabled_result_reader(&r.disabled_result); }},
}};
const base::json::RecordShape<BsrHighImpedanceControl> kHighImpedanceShape{"BsrHighImpedanceControl", kHighImpedanceFields, 2};

// --- instruction and IDCODE pattern ------------------------------------------------------

const std::array<base::json::FieldSpec<JtagInstruction>, 3> kInstructionFields = {{
    {"name", "", [](JtagInstruction& r) { return base::json::read_text(&r.name); }},
    {"opcode", "", [](JtagInstruction& r) { return base::json::read_text(&r.opcode); }},
    {"value", "", [](JtagInstruction& r) { return base::json::read_u64(&r.value); }},
}};
const base::json::RecordShape<JtagInstruction> kInstructionShape{"JtagInstruction", kInstructionFields, 3};

const std::array<base::json::FieldSpec<JtagIdcodePattern>, 2> kPatternFields = {{
    {"value", "", [](JtagIdcodePattern& r) { return base::json::read_text(&r.value); }},
    {"mask", "", [](JtagIdcodePattern& r) { return base::json::read_text(&r.mask); }},
}};
const base::json::RecordShape<JtagIdcodePattern> kPatternShape{"JtagIdcodePattern", kPatternFields, 2};

// --- pin ------------------------------------------------------------------------------

const std::array<base::json::FieldSpec<Pin>, 13> kPinFields = {{
    {"id", "", [](Pin& r) { return base::json::read_text(&r.id); }},
    {"name", "", [](Pin& r) { return base::json::read_text(&r.name); }},
    {"custom_name", "customName", [](Pin& r) { return base::json::read_optional_text(&r.custom_name); }},
    {"number", "", [](Pin& r) { return base::json::read_text(&r.number); }},
    {"port", "", [](Pin& r) { return base::json::read_text(&r.port); }},
    {"direction", "type", [](Pin& r) { return make_direction_reader(&r.direction); }},
    {"value", "", [](Pin& r) { return make_logic_state_reader(&r.value); }},
    {"bsr_cell", "bsrCell", [](Pin& r) { return base::json::read_optional_u32(&r.bsr_cell); }},
    {"bsr_function", "bsrFunction", [](Pin& r) { return base::json::read_optional_text(&r.bsr_function); }},
    {"bsr_high_impedance", "bsrHighImpedance", [](Pin& r) { return make_high_impedance_reader(&r.bsr_high_impedance); }},
    {"bsr_output_cell", "bsrOutputCell", [](Pin& r) { return base::json::read_optional_u32(&r.bsr_output_cell); }},
    {"visible", "", [](Pin& r) { return base::json::read_bool(&r.visible); }},
    {"display_order", "displayOrder", [](Pin& r) { return base::json::read_u32(&r.display_order); }},
}};
const base::json::RecordShape<Pin> kPinShape{"Pin", kPinFields, 0};

// --- device ---------------------------------------------------------------------------

const std::array<base::json::FieldSpec<JtagDevice>, 12> kDeviceFields = {{
    {"id", "", [](JtagDevice& r) { return base::json::read_text(&r.id); }},
    {"name", "", [](JtagDevice& r) { return base::json::read_text(&r.name); }},
    {"manufacturer", "", [](JtagDevice& r) { return base::json::read_text(&r.manufacturer); }},
    {"part_number", "partNumber", [](JtagDevice& r) { return base::json::read_text(&r.part_number); }},
    {"ir_length", "irLength", [](JtagDevice& r) { return base::json::read_u32(&r.ir_length); }},
    {"bsr_length", "bsrLength", [](JtagDevice& r) { return base::json::read_optional_u32(&r.bsr_length); }},
    {"pins", "", [](JtagDevice& r) { return make_pin_list_reader(&r.pins); }},
    {"idcode", "", [](JtagDevice& r) { return base::json::read_optional_text(&r.idcode); }},
    {"idcode_mask", "idcodeMask", [](JtagDevice& r) { return base::json::read_optional_text(&r.idcode_mask); }},
    {"idcode_patterns", "idcodePatterns", [](JtagDevice& r) { return make_idcode_patterns_reader(&r.idcode_patterns); }},
    {"sample_instruction", "sampleInstruction",
     [](JtagDevice& r) { return make_instruction_reader(&r.sample_instruction); }},
    {"idcode_instruction", "idcodeInstruction",
     [](JtagDevice& r) { return make_instruction_reader(&r.idcode_instruction); }},
}};
const base::json::RecordShape<JtagDevice> kDeviceShape{"JtagDevice", kDeviceFields, 0};

template <typename Record>
std::unique_ptr<base::json::ValueReader> append_element(std::vector<Record>& list, const base::json::RecordShape<Record>& shape) {
    return std::make_unique<base::json::RecordReader<Record>>(shape, false, [&list](std::optional<Record> record) {
        list.push_back(std::move(*record));
    });
}

}  // namespace

std::unique_ptr<base::json::ValueReader> make_direction_reader(PinDirection* out) {
    return std::make_unique<VariantReader<PinDirection>>(out, &pin_direction_from_name, kDirectionVariants);
}

std::unique_ptr<base::json::ValueReader> make_disabled_result_reader(BsrDisabledResult* out) {
    return std::make_unique<VariantReader<BsrDisabledResult>>(out, &disabled_result_from_name, kDisabledVariants);
}

std::unique_ptr<base::json::ValueReader> make_logic_state_reader(LogicState* out) {
    return std::make_unique<LogicStateReader>(out);
}

std::unique_ptr<base::json::ValueReader> make_high_impedance_reader(std::optional<BsrHighImpedanceControl>* out) {
    return std::make_unique<base::json::RecordReader<BsrHighImpedanceControl>>(
        kHighImpedanceShape, true, [out](std::optional<BsrHighImpedanceControl> control) { *out = control; });
}

std::unique_ptr<base::json::ValueReader> make_instruction_reader(std::optional<JtagInstruction>* out) {
    return std::make_unique<base::json::RecordReader<JtagInstruction>>(
        kInstructionShape, true, [out](std::optional<JtagInstruction> instruction) { *out = std::move(instruction); });
}

std::unique_ptr<base::json::ValueReader> make_idcode_patterns_reader(std::vector<JtagIdcodePattern>* out) {
    return std::make_unique<base::json::ListReader<JtagIdcodePattern>>(
        out, [](std::vector<JtagIdcodePattern>& list) { return append_element(list, kPatternShape); });
}

std::unique_ptr<base::json::ValueReader> make_pin_list_reader(std::vector<Pin>* out) {
    return std::make_unique<base::json::ListReader<Pin>>(out, [](std::vector<Pin>& list) { return append_element(list, kPinShape); });
}

std::unique_ptr<base::json::ValueReader> make_workspace_devices_reader(std::vector<JtagDevice>* out) {
    return std::make_unique<base::json::ListReader<JtagDevice>>(
        out, [](std::vector<JtagDevice>& list) { return append_element(list, kDeviceShape); });
}

std::unique_ptr<base::json::ValueReader> make_recording_device_reader(std::optional<JtagDevice>* out) {
    return std::make_unique<base::json::RecordReader<JtagDevice>>(
        kDeviceShape, true, [out](std::optional<JtagDevice> device) { *out = std::move(device); });
}

Result<std::vector<JtagDevice>, std::string> deserialize_workspace_devices(std::string_view json_text) {
    std::vector<JtagDevice> devices;
    auto reader = make_workspace_devices_reader(&devices);
    auto read = base::json::read_json_text(json_text, *reader);
    if (!read) return err(std::move(read.error()));
    return devices;
}

Result<std::optional<JtagDevice>, std::string> deserialize_recording_device(
    const base::json::ByteChunkSource& source) {
    std::optional<JtagDevice> device;
    auto reader = make_recording_device_reader(&device);
    auto read = base::json::read_json_stream(source, *reader);
    if (!read) return err(std::move(read.error()));
    return device;
}

Result<std::optional<JtagDevice>, std::string> deserialize_recording_device_text(std::string_view json_text) {
    std::optional<JtagDevice> device;
    auto reader = make_recording_device_reader(&device);
    auto read = base::json::read_json_text(json_text, *reader);
    if (!read) return err(std::move(read.error()));
    return device;
}

}  // namespace qv::model