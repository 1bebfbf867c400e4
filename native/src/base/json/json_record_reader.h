#pragma once
// Building blocks for reading records: scalar rules, records written as an object (members
// in any order, repeated fields refused, unknown members skipped or refused) or as an array
// (fields by position), and lists of records. One record reader serves every record: what
// differs between them is said by the record's shape.

#include "base/json/json_events.h"

#include <algorithm>
#include <bitset>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::base::json {

class JsonWriter;

// Scalar rules: each reader consumes one value and stores it, or fails with the rule's sentence.
std::unique_ptr<ValueReader> read_bool(bool* out);
std::unique_ptr<ValueReader> read_u32(std::uint32_t* out);
std::unique_ptr<ValueReader> read_optional_u32(std::optional<std::uint32_t>* out);
std::unique_ptr<ValueReader> read_u64(std::uint64_t* out);
std::unique_ptr<ValueReader> read_optional_u64(std::optional<std::uint64_t>* out);
// Any non-negative integer; `what` names the wanted type in messages ("u64", "usize").
std::unique_ptr<ValueReader> read_unsigned(std::uint64_t* out, std::string_view what);
std::unique_ptr<ValueReader> read_text(std::string* out);
std::unique_ptr<ValueReader> read_optional_text(std::optional<std::string>* out);

// The list rule of the messages: `a`; `a` or `b`; one of `a`, `b`, `c`.
std::string expected_names(std::span<const std::string_view> names);
std::string missing_field(std::string_view key);

// A record field: its key (the one named in messages), an optional second spelling, the
// reader of its value into the record under construction, and, for records that are also
// written, the writer of its member (key and value, or nothing where the member is left out).
template <typename Record>
struct FieldSpec {
    std::string_view key;
    std::string_view other_key;
    std::unique_ptr<ValueReader> (*reader)(Record&);
    void (*write)(JsonWriter&, std::string_view key, const Record&) = nullptr;
};

// What a record does with a key it does not define.
enum class UnknownKeys : std::uint8_t { Skip, Refuse };

// How an array form longer than its record is refused: at its first extra element, or when
// the array ends, by its length in one of two wordings.
enum class Overlong : std::uint8_t { TrailingCharacters, FewerElementsInArray, ElementsInSequence };

inline constexpr std::size_t kMaxRecordFields = 64;

template <typename Record>
struct RecordShape {
    std::string_view struct_name;  // as in "expected struct Pin"
    std::span<const FieldSpec<Record>> fields;
    std::size_t required = 0;      // the first `required` fields must be given
    // The array form's least length when it is more than `required` (optional fields that an
    // array may null but not leave off).
    std::size_t min_elements = 0;
    // Fields beyond the first `required` that must be given too, one bit each by index; an
    // array form that stops before one is told it is missing.
    std::uint64_t also_required = 0;
    UnknownKeys unknown_keys = UnknownKeys::Skip;
    Overlong overlong = Overlong::TrailingCharacters;
};

// "invalid length {count}, expected {expecting} with {fields} elements" ("element" for one).
std::string short_array(std::size_t count, std::string_view expecting, std::size_t fields);
std::string long_array(std::size_t count, Overlong form, std::size_t fields);
// "unknown field `{key}`, expected {the keys}"
std::string unknown_field(std::string_view key, std::span<const std::string_view> keys);

// Reads one record in object or array form. `deliver` receives the record, or nothing
// when the value was null and `allow_null` is set. A record that its field readers need
// context for (a budget, an index) starts from `start`, which carries it.
template <typename Record>
class RecordReader final : public ValueReader {
public:
    using Deliver = std::function<void(std::optional<Record>)>;
    RecordReader(const RecordShape<Record>& shape, bool allow_null, Deliver deliver, Record start = Record{})
        : shape_(shape), allow_null_(allow_null), deliver_(std::move(deliver)), record_(std::move(start)) {}

    Step feed(const Event& event, std::string& error) override {
        if (child_) {
            const Step step = child_->feed(event, error);
            if (step != Step::Done) return step;
            child_.reset();
            ++position_;
            return Step::More;
        }
        switch (state_) {
            case State::Start: return start(event, error);
            case State::Object: return object_event(event, error);
            case State::Array: return array_event(event, error);
        }
        return Step::Failed;
    }

private:
    enum class State : std::uint8_t { Start, Object, Array };

    std::string expected() const { return "struct " + std::string(shape_.struct_name); }

    Step start(const Event& event, std::string& error) {
        if (event.kind == EventKind::BeginObject) {
            state_ = State::Object;
            return Step::More;
        }
        if (event.kind == EventKind::BeginArray) {
            state_ = State::Array;
            return Step::More;
        }
        if (event.kind == EventKind::Null && allow_null_) {
            deliver_(std::nullopt);
            return Step::Done;
        }
        error = invalid_type(event, expected());
        return Step::Failed;
    }

    // The first required field not given, in field order, as the message.
    Step finish(std::string& error) {
        for (std::size_t i = 0; i < shape_.fields.size(); ++i) {
            const bool required = i < shape_.required || ((shape_.also_required >> i) & 1U) != 0;
            if (required && !given_[i]) {
                error = missing_field(shape_.fields[i].key);
                return Step::Failed;
            }
        }
        deliver_(std::move(record_));
        return Step::Done;
    }

    Step take_field(std::size_t index) {
        given_.set(index);
        child_ = shape_.fields[index].reader(record_);
        return Step::More;
    }

    Step object_event(const Event& event, std::string& error) {
        if (event.kind == EventKind::EndObject) return finish(error);
        // Only keys arrive here; values go to the child reader.
        for (std::size_t i = 0; i < shape_.fields.size(); ++i) {
            const FieldSpec<Record>& field = shape_.fields[i];
            if (event.text == field.key || (!field.other_key.empty() && event.text == field.other_key)) {
                if (given_[i]) {
                    error = "duplicate field `" + std::string(field.key) + "`";
                    return Step::Failed;
                }
                return take_field(i);
            }
        }
        if (shape_.unknown_keys == UnknownKeys::Refuse) {
            std::vector<std::string_view> keys;
            for (const FieldSpec<Record>& field : shape_.fields) keys.push_back(field.key);
            error = unknown_field(event.text, keys);
            return Step::Failed;
        }
        child_ = std::make_unique<SkipValue>(SkipValue::Budget::Outside);
        return Step::More;
    }

    Step array_event(const Event& event, std::string& error) {
        const std::size_t fields = shape_.fields.size();
        if (event.kind == EventKind::EndArray) {
            if (position_ > fields) {
                error = long_array(position_, shape_.overlong, fields);
                return Step::Failed;
            }
            if (position_ < std::max(shape_.required, shape_.min_elements)) {
                error = short_array(position_, expected(), fields);
                return Step::Failed;
            }
            return finish(error);
        }
        if (position_ < fields) {
            take_field(position_);
        } else if (shape_.overlong == Overlong::TrailingCharacters) {
            error = "trailing characters";
            return Step::Failed;
        } else {
            // Values past the record are only counted, for the message.
            child_ = std::make_unique<SkipValue>();
        }
        const Step step = child_->feed(event, error);
        if (step != Step::Done) return step;
        child_.reset();
        ++position_;
        return Step::More;
    }

    const RecordShape<Record>& shape_;
    bool allow_null_;
    Deliver deliver_;
    State state_ = State::Start;
    Record record_;
    std::bitset<kMaxRecordFields> given_;
    std::size_t position_ = 0;  // array form: index of the next element
    std::unique_ptr<ValueReader> child_;
};

// The delivery that stores a read record (never null) into `out`.
template <typename Record>
typename RecordReader<Record>::Deliver store_into(Record* out) {
    return [out](std::optional<Record> record) { *out = std::move(*record); };
}

// Reads `text`, which holds exactly one record of `shape`; the error is the reader's sentence
// with its position.
template <typename Record>
Result<Record, std::string> read_record_text(std::string_view text, const RecordShape<Record>& shape) {
    Record record;
    RecordReader<Record> reader(shape, false, store_into(&record));
    if (auto status = read_json_text(text, reader); !status) return err(std::move(status.error()));
    return record;
}

// Reads a JSON array whose elements are read by `element` into a list.
template <typename Element>
class ListReader final : public ValueReader {
public:
    using ElementReader = std::unique_ptr<ValueReader> (*)(std::vector<Element>&);
    ListReader(std::vector<Element>* out, ElementReader element) : out_(out), element_(element) {}
    // Refuses, with `too_many`, a list of more than `most` elements as the one past it begins.
    ListReader(std::vector<Element>* out, ElementReader element, std::size_t most, std::string_view too_many)
        : out_(out), element_(element), most_(most), too_many_(too_many) {}

    Step feed(const Event& event, std::string& error) override {
        if (child_) {
            const Step step = child_->feed(event, error);
            if (step == Step::Done) child_.reset();
            return step == Step::Done ? Step::More : step;
        }
        if (!started_) {
            if (event.kind != EventKind::BeginArray) {
                error = invalid_type(event, "a sequence");
                return Step::Failed;
            }
            started_ = true;
            return Step::More;
        }
        if (event.kind == EventKind::EndArray) {
            *out_ = std::move(items_);
            return Step::Done;
        }
        if (items_.size() >= most_) {
            error = std::string(too_many_);
            return Step::Failed;
        }
        child_ = element_(items_);
        const Step step = child_->feed(event, error);
        if (step == Step::Done) child_.reset();
        return step == Step::Done ? Step::More : step;
    }

private:
    std::vector<Element>* out_;
    ElementReader element_;
    std::size_t most_ = static_cast<std::size_t>(-1);
    std::string_view too_many_;
    std::vector<Element> items_;  // handed over only when the whole list was read
    bool started_ = false;
    std::unique_ptr<ValueReader> child_;
};

// A list whose elements are each read in place, by `Read`, into a new last element.
template <typename Element, std::unique_ptr<ValueReader> (*Read)(Element&)>
std::unique_ptr<ValueReader> read_list(std::vector<Element>* out) {
    return std::make_unique<ListReader<Element>>(
        out, [](std::vector<Element>& items) { return Read(items.emplace_back()); });
}

// A list of records of one shape, refused with `too_many` past `most` records.
template <typename Record, const RecordShape<Record>& Shape>
std::unique_ptr<ValueReader> read_record_list(std::vector<Record>* out, std::size_t most = static_cast<std::size_t>(-1),
                                              std::string_view too_many = {}) {
    return std::make_unique<ListReader<Record>>(
        out,
        [](std::vector<Record>& items) -> std::unique_ptr<ValueReader> {
            return std::make_unique<RecordReader<Record>>(Shape, false, [&items](std::optional<Record> record) {
                items.push_back(std::move(*record));
            });
        },
        most, too_many);
}

}  // namespace qv::base::json
