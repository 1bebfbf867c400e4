#pragma once
// The pieces from which the analysis requests are read: a JSON value replayed as reader events
// with every object's keys in byte-wise order (request bodies are sorted maps, so the first
// wrong key in that order is the one named), records that refuse keys they do not define and
// also come as an array of their values in declared order, and the value rules of the
// requests. The messages are the JSON reader's and reach the agent unchanged.

#include "analysis/signal_ref.h"
#include "base/json/json_events.h"
#include "base/result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::analysis {

using base::json::Event;
using base::json::EventKind;
using base::json::Step;
using base::json::ValueReader;

// Feeds the events of `value` to `reader`; the reader's first error, without a position.
Status<std::string> feed_json_value(const nlohmann::ordered_json& value, ValueReader& reader);
Status<std::string> feed_json_value(const nlohmann::json& value, ValueReader& reader);

// Reads a request body text with the strict reader (duplicate keys, deep nesting and bytes
// after the value are refused), then feeds it as above.
Status<std::string> read_json_body(std::string_view text, ValueReader& reader);

// The list rule of the messages: `a`; `a` or `b`; one of `a`, `b`, `c`.
std::string expected_names(std::span<const std::string_view> names);

// What a too-long array form is told.
enum class OverlongMessage : std::uint8_t {
    FewerElementsInArray,  // "invalid length {len}, expected fewer elements in array"
    ElementsInSequence,    // "invalid length {len}, expected {n} elements in sequence"
};

template <typename Record>
struct RecordKey {
    std::string_view key;
    std::unique_ptr<ValueReader> (*reader)(Record&);
};

template <typename Record>
struct RecordForm {
    std::string_view expecting;  // "struct EdgeQuery", "struct variant TimingCheck::Delay"
    std::span<const RecordKey<Record>> keys;
    std::size_t required = 0;  // the first `required` keys must be given
    OverlongMessage overlong = OverlongMessage::FewerElementsInArray;
};

std::string missing_field(std::string_view key);
std::string unknown_field(std::string_view key, std::span<const std::string_view> keys);
std::string short_array(std::size_t count, std::string_view expecting, std::size_t keys);
std::string long_array(std::size_t count, OverlongMessage form, std::size_t keys);

// One record in object or array form.
template <typename Record>
class StrictRecordReader final : public ValueReader {
public:
    StrictRecordReader(const RecordForm<Record>& form, Record* out)
        : form_(form), out_(out), given_(form.keys.size(), false) {}

    Step feed(const Event& event, std::string& error) override {
        if (child_) {
            const Step step = child_->feed(event, error);
            if (step != Step::Done) return step;
            child_.reset();
            ++position_;
            return Step::More;
        }
        if (state_ == State::Start) return start(event, error);
        if (state_ == State::Object) return object_event(event, error);
        return array_event(event, error);
    }

private:
    enum class State : std::uint8_t { Start, Object, Array };

    Step start(const Event& event, std::string& error) {
        if (event.kind == EventKind::BeginObject || event.kind == EventKind::BeginArray) {
            state_ = event.kind == EventKind::BeginObject ? State::Object : State::Array;
            return Step::More;
        }
        error = base::json::invalid_type(event, form_.expecting);
        return Step::Failed;
    }

    Step object_event(const Event& event, std::string& error) {
        if (event.kind == EventKind::EndObject) {
            for (std::size_t i = 0; i < form_.required; ++i) {
                if (!given_[i]) {
                    error = missing_field(form_.keys[i].key);
                    return Step::Failed;
                }
            }
            *out_ = std::move(record_);
            return Step::Done;
        }
        for (std::size_t i = 0; i < form_.keys.size(); ++i) {
            if (event.text != form_.keys[i].key) continue;
            if (given_[i]) {
                error = "duplicate field `" + std::string(form_.keys[i].key) + "`";
                return Step::Failed;
            }
            given_[i] = true;
            child_ = form_.keys[i].reader(record_);
            return Step::More;
        }
        std::vector<std::string_view> names;
        for (const RecordKey<Record>& key : form_.keys) names.push_back(key.key);
        error = unknown_field(event.text, names);
        return Step::Failed;
    }

    Step array_event(const Event& event, std::string& error) {
        if (event.kind == EventKind::EndArray) {
            if (position_ > form_.keys.size()) {
                error = long_array(position_, form_.overlong, form_.keys.size());
                return Step::Failed;
            }
            if (position_ < form_.required) {
                error = short_array(position_, form_.expecting, form_.keys.size());
                return Step::Failed;
            }
            *out_ = std::move(record_);
            return Step::Done;
        }
        // Values past the record are only counted, for the message.
        child_ = position_ < form_.keys.size() ? form_.keys[position_].reader(record_)
                                               : std::make_unique<base::json::SkipValue>();
        const Step step = child_->feed(event, error);
        if (step != Step::Done) return step;
        child_.reset();
        ++position_;
        return Step::More;
    }

    const RecordForm<Record>& form_;
    Record* out_;
    Record record_{};
    State state_ = State::Start;
    std::vector<bool> given_;
    std::size_t position_ = 0;
    std::unique_ptr<ValueReader> child_;
};

// A JSON array whose elements are read one by one into `out`; the first failing element
// ends the reading.
template <typename Element>
class SequenceReader final : public ValueReader {
public:
    using ElementReader = std::unique_ptr<ValueReader> (*)(Element&);
    SequenceReader(std::vector<Element>* out, ElementReader element) : out_(out), element_(element) {}

    Step feed(const Event& event, std::string& error) override {
        if (child_) {
            const Step step = child_->feed(event, error);
            if (step == Step::Done) child_.reset();
            return step == Step::Done ? Step::More : step;
        }
        if (!started_) {
            if (event.kind != EventKind::BeginArray) {
                error = base::json::invalid_type(event, "a sequence");
                return Step::Failed;
            }
            started_ = true;
            return Step::More;
        }
        if (event.kind == EventKind::EndArray) {
            *out_ = std::move(items_);
            return Step::Done;
        }
        child_ = element_(items_.emplace_back());
        const Step step = child_->feed(event, error);
        if (step == Step::Done) child_.reset();
        return step == Step::Done ? Step::More : step;
    }

private:
    std::vector<Element>* out_;
    ElementReader element_;
    std::vector<Element> items_;
    bool started_ = false;
    std::unique_ptr<ValueReader> child_;
};

// Value rules. `what` names the wanted type in messages ("u64", "usize").
std::unique_ptr<ValueReader> read_unsigned(std::uint64_t* out, std::string_view what);
// Null means absent.
std::unique_ptr<ValueReader> read_optional_unsigned(std::optional<std::uint64_t>* out);
std::unique_ptr<ValueReader> read_signal_ref(SignalRef& out);
std::unique_ptr<ValueReader> read_signal_refs(std::vector<SignalRef>* out);
std::unique_ptr<ValueReader> read_edge_kind(EdgeKind* out);
std::unique_ptr<ValueReader> read_edge_ref(EdgeRef& out);
std::unique_ptr<ValueReader> read_edge_refs(std::vector<EdgeRef>* out);

// A unit-variant enumeration: a string naming it, or an object whose single key names it
// with a null value. `names` are in declaration order; `take` gets the index.
std::unique_ptr<ValueReader> read_unit_enum(std::span<const std::string_view> names,
                                            std::function<void(std::size_t)> take);

// One value's events, kept so that a reader can look at the whole value before choosing
// how to read it (a check's "type" may come after its other keys).
class BufferedValue final : public ValueReader {
public:
    Step feed(const Event& event, std::string& error) override;

    struct Kept {
        EventKind kind = EventKind::Null;
        bool boolean = false;
        std::int64_t integer = 0;
        std::uint64_t unsigned_number = 0;
        std::string text;
        Event view() const;
    };
    const std::vector<Kept>& events() const { return events_; }

private:
    std::vector<Kept> events_;
    std::size_t depth_ = 0;
};

// Feeds events[first, last) to `reader`; the error sentence or nothing.
Step replay(std::span<const BufferedValue::Kept> events, ValueReader& reader, std::string& error);

}  // namespace qv::analysis
