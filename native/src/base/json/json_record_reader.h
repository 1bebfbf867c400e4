#pragma once
// Building blocks for reading records: scalar rules, records written as an object (members
// in any order, repeated fields refused, unknown members skipped) or as an array (fields by
// position), and lists of records.

#include "base/json/json_events.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::base::json {

// Scalar rules: each reader consumes one value and stores it, or fails with the rule's sentence.
std::unique_ptr<ValueReader> read_bool(bool* out);
std::unique_ptr<ValueReader> read_u32(std::uint32_t* out);
std::unique_ptr<ValueReader> read_optional_u32(std::optional<std::uint32_t>* out);
std::unique_ptr<ValueReader> read_u64(std::uint64_t* out);
std::unique_ptr<ValueReader> read_text(std::string* out);
std::unique_ptr<ValueReader> read_optional_text(std::optional<std::string>* out);

// A record field: its key (the one named in messages), an optional second spelling, and
// the reader of its value into the record under construction.
template <typename Record>
struct FieldSpec {
    std::string_view key;
    std::string_view other_key;
    std::unique_ptr<ValueReader> (*reader)(Record&);
};

template <typename Record>
struct RecordShape {
    std::string_view struct_name;  // as in "expected struct Pin"
    std::span<const FieldSpec<Record>> fields;
    std::size_t required = 0;      // the first `required` fields must be given
};

// Reads one record in object or array form. `deliver` receives the record, or nothing
// when the value was null and `allow_null` is set.
template <typename Record>
class RecordReader final : public ValueReader {
public:
    using Deliver = std::function<void(std::optional<Record>)>;
    RecordReader(const RecordShape<Record>& shape, bool allow_null, Deliver deliver)
        : shape_(shape), allow_null_(allow_null), deliver_(std::move(deliver)),
          given_(shape.fields.size(), false) {}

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
    enum class State { Start, Object, Array };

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

    Step object_event(const Event& event, std::string& error) {
        if (event.kind == EventKind::EndObject) {
            for (std::size_t i = 0; i < shape_.required; ++i) {
                if (!given_[i]) {
                    error = "missing field `" + std::string(shape_.fields[i].key) + "`";
                    return Step::Failed;
                }
            }
            deliver_(std::move(record_));
            return Step::Done;
        }
        // Only keys arrive here; values go to the child reader.
        for (std::size_t i = 0; i < shape_.fields.size(); ++i) {
            const FieldSpec<Record>& field = shape_.fields[i];
            if (event.text == field.key || (!field.other_key.empty() && event.text == field.other_key)) {
                if (given_[i]) {
                    error = "duplicate field `" + std::string(field.key) + "`";
                    return Step::Failed;
                }
                given_[i] = true;
                child_ = field.reader(record_);
                return Step::More;
            }
        }
        child_ = std::make_unique<SkipValue>(SkipValue::Budget::Outside);
        return Step::More;
    }

    Step array_event(const Event& event, std::string& error) {
        if (event.kind == EventKind::EndArray) {
            if (position_ < shape_.required) {
                error = "invalid length " + std::to_string(position_) + ", expected " + expected() + " with " +
                        std::to_string(shape_.fields.size()) + " elements";
                return Step::Failed;
            }
            deliver_(std::move(record_));
            return Step::Done;
        }
        if (position_ >= shape_.fields.size()) {
            error = "trailing characters";
            return Step::Failed;
        }
        child_ = shape_.fields[position_].reader(record_);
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
    Record record_{};
    std::vector<bool> given_;
    std::size_t position_ = 0;  // array form: index of the next element
    std::unique_ptr<ValueReader> child_;
};

// Reads a JSON array whose elements are read by `element` into a list.
template <typename Element>
class ListReader final : public ValueReader {
public:
    using ElementReader = std::unique_ptr<ValueReader> (*)(std::vector<Element>&);
    ListReader(std::vector<Element>* out, ElementReader element) : out_(out), element_(element) {}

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
        child_ = element_(items_);
        const Step step = child_->feed(event, error);
        if (step == Step::Done) child_.reset();
        return step == Step::Done ? Step::More : step;
    }

private:
    std::vector<Element>* out_;
    ElementReader element_;
    std::vector<Element> items_;  // handed over only when the whole list was read
    bool started_ = false;
    std::unique_ptr<ValueReader> child_;
};

}  // namespace qv::base::json