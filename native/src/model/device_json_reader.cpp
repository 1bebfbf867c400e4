/*
 * Turns a stream of JSON events into device-model values. Each reader takes one event at a time,
 * writes through a pointer it was given when made, and answers More, Done or Failed. Enumeration
 * names and pin levels have their own state machines here, while records and lists follow the
 * field tables, which in turn call the factories here for nested values. The deserialize functions
 * make a top reader, drive it from text or a byte source, and return either the whole value or the
 * error.
 */
#include "model/device_json_reader.h"

#include "base/json/json_record_reader.h"
#include "model/device_json_fields.h"

#include <array>

namespace qv::model {
namespace {

// These lists are only the wording of the error. What is accepted is decided by the from-name
// functions, so a new name has to be added in both places.
constexpr std::string_view kDirectionVariants =
    "expected one of `input`, `output`, `bidir`, `power`, `clock`, `nc`, `gnd`, `z`";
constexpr std::string_view kDisabledVariants =
    "expected one of `Z`, `WEAK0`, `WEAK1`, `PULL0`, `PULL1`, `KEEPER`";

// A unit-variant enumeration: a string holding the name, or {"NAME": null}.
template <typename Enum>
class VariantReader final : public base::json::ValueReader {
public:
    using FromName = std::optional<Enum> (*)(std::string_view);
    // Keeps the pointer and the view without copying what they refer to, so the target and the
    // variants text must outlive the reader.
    VariantReader(Enum* out, FromName from_name, std::string_view variants)
        : out_(out), from_name_(from_name), variants_(variants) {}

    base::json::Step feed(const base::json::Event& event, std::string& error) override {
        // A plain string is done in one event. The object form takes four: for {"input": null},
        // the opening brace leads to Key, the name to Value, the null to End, and the closing
        // brace to Done.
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
                // The name is checked and stored here, before its null is seen. An unknown name is
                // therefore reported ahead of a wrong payload, and the target may already be
                // changed when a later event fails.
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
                // A second key arrives here too, so an object with more than one member is
                // refused.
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
        // An unknown name leaves the target untouched.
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
        // Once a container has been opened, its events go to the skipper. The failure is reported
        // at the event that completes the container, not at its opening.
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
                // An integer above 1 leaves the switch for the shared message below it, as a null
                // does through the default case.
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
                // The opening event is fed as well, because the skipper has to see the container
                // from its start to find the matching end.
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
            // Folding by hand keeps the result independent of the locale, which tolower is not.
            // Other bytes pass unchanged.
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
            // Quotes the text as given, not the folded copy: `High` is accepted, but `Hi` fails
            // and is reported as 'Hi'.
            error = "unsupported logic state '" + std::string(text) + "'";
            return false;
        }
        return true;
    }

    LogicState* out_;
    bool skipping_ = false;
    base::json::SkipValue skip_;
};

}  // namespace

std::unique_ptr<base::json::ValueReader> make_direction_reader(PinDirection* out) {
    // The from-name function and the variants text must belong to the same enumeration; the
    // compiler checks only the function.
    return std::make_unique<VariantReader<PinDirection>>(out, &pin_direction_from_name, kDirectionVariants);
}

std::unique_ptr<base::json::ValueReader> make_disabled_result_reader(BsrDisabledResult* out) {
    return std::make_unique<VariantReader<BsrDisabledResult>>(out, &disabled_result_from_name, kDisabledVariants);
}

std::unique_ptr<base::json::ValueReader> make_logic_state_reader(LogicState* out) {
    return std::make_unique<LogicStateReader>(out);
}

std::unique_ptr<base::json::ValueReader> make_high_impedance_reader(std::optional<BsrHighImpedanceControl>* out) {
    // The callback captures the pointer `out`, not the object, so the optional must still exist
    // when the record is complete.
    return std::make_unique<base::json::RecordReader<BsrHighImpedanceControl>>(
        kHighImpedanceShape, true, [out](std::optional<BsrHighImpedanceControl> control) { *out = control; });
}

std::unique_ptr<base::json::ValueReader> make_instruction_reader(std::optional<JtagInstruction>* out) {
    return std::make_unique<base::json::RecordReader<JtagInstruction>>(
        kInstructionShape, true, [out](std::optional<JtagInstruction> instruction) { *out = std::move(instruction); });
}

std::unique_ptr<base::json::ValueReader> make_idcode_patterns_reader(std::vector<JtagIdcodePattern>* out) {
    return base::json::read_record_list<JtagIdcodePattern, kPatternShape>(out);
}

std::unique_ptr<base::json::ValueReader> make_pin_list_reader(std::vector<Pin>* out) {
    return base::json::read_record_list<Pin, kPinShape>(out);
}

std::unique_ptr<base::json::ValueReader> make_workspace_devices_reader(std::vector<JtagDevice>* out) {
    return base::json::read_record_list<JtagDevice, kDeviceShape>(out);
}

// The callback receives an optional and assigns it whole. An empty one replaces whatever `out`
// held, which is how a null device ends as no device.
std::unique_ptr<base::json::ValueReader> make_recording_device_reader(std::optional<JtagDevice>* out) {
    return std::make_unique<base::json::RecordReader<JtagDevice>>(
        kDeviceShape, true, [out](std::optional<JtagDevice> device) { *out = std::move(device); });
}

namespace {

// Reads one value into `value` with the reader `make` gives for it, from `read` (the text or a
// byte source bound to the JSON driver).
template <typename Value, typename Read>
Result<Value, std::string> read_value(std::unique_ptr<base::json::ValueReader> (*make)(Value*), Read read) {
    // The reader writes into this local, so it is declared first and destroyed last. On failure a
    // partly filled value goes away with it, and the caller sees only the error.
    Value value;
    auto reader = make(&value);
    if (auto status = read(*reader); !status) return err(std::move(status.error()));
    return value;
}

}  // namespace

Result<std::vector<JtagDevice>, std::string> deserialize_workspace_devices(std::string_view json_text) {
    // Value is deduced from the signature of the factory, so naming the factory also fixes the
    // result type.
    return read_value(make_workspace_devices_reader,
                      [&](base::json::ValueReader& reader) { return base::json::read_json_text(json_text, reader); });
}

Result<std::optional<JtagDevice>, std::string> deserialize_recording_device(
    const base::json::ByteChunkSource& source) {
    // Only the driver differs from the in-memory form below; the rules for the record come from
    // the same reader.
    return read_value(make_recording_device_reader,
                      [&](base::json::ValueReader& reader) { return base::json::read_json_stream(source, reader); });
}

Result<std::optional<JtagDevice>, std::string> deserialize_recording_device_text(std::string_view json_text) {
    return read_value(make_recording_device_reader,
                      [&](base::json::ValueReader& reader) { return base::json::read_json_text(json_text, reader); });
}

}  // namespace qv::model
