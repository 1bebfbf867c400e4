/*
 * Turns parsed JSON into a stream of events for a ValueReader, and supplies the readers for signal
 * references, edge references and enumerations given by name. A request body is parsed whole, then
 * walked depth first, and the reader answers each event with More, Done or Failed, which steers
 * the walk. Readers write their results into objects owned by the caller, so those targets must
 * outlive them. Values that have to be read later are kept as copied events and replayed into
 * another reader through the same interface.
 */
#include "analysis/request_reading.h"

#include "base/json/strict_json.h"

#include <algorithm>

namespace qv::analysis {
namespace {

// Walks the value without recursion: each frame is a container and how far it was read.
template <typename Json>
struct Frame {
    // Points into the document being walked, as do the keys and values in members, so the document
    // must stay alive and unchanged during the walk.
    const Json* container = nullptr;
    std::vector<std::pair<std::string_view, const Json*>> members;  // objects: sorted by key
    std::size_t next = 0;
};

// The event's text is only a view. For a string it refers to the document itself; for a float it
// refers to float_text, which the caller must therefore keep until the event has been delivered.
// Parsed text yields Unsigned for 5 and Integer for -5, since the JSON library stores non-negative
// integers as unsigned.
template <typename Json>
Event scalar_event(const Json& value, std::string& float_text) {
    Event event;
    switch (value.type()) {
        case Json::value_t::null: event.kind = EventKind::Null; break;
        case Json::value_t::boolean:
            event.kind = EventKind::Boolean;
            event.boolean = value.template get<bool>();
            break;
        case Json::value_t::number_integer:
            event.kind = EventKind::Integer;
            event.integer = value.template get<std::int64_t>();
            break;
        case Json::value_t::number_unsigned:
            event.kind = EventKind::Unsigned;
            event.unsigned_number = value.template get<std::uint64_t>();
            break;
        case Json::value_t::number_float:
            event.kind = EventKind::Float;
            float_text = value.dump();
            event.text = float_text;
            break;
        case Json::value_t::string:
            event.kind = EventKind::String;
            event.text = value.template get_ref<const std::string&>();
            break;
        default: event.kind = EventKind::Null; break;  // binary and discarded values never come from text
    }
    return event;
}

template <typename Json>
Frame<Json> open_frame(const Json& value) {
    Frame<Json> frame{&value, {}, 0};
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) frame.members.emplace_back(it.key(), &it.value());
        // An ordered_json keeps its keys in the order of insertion while json keeps them sorted.
        // Sorting here gives readers the same sequence, and so the same first error, for both.
        std::sort(frame.members.begin(), frame.members.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    return frame;
}

// Each round either delivers the pending value or moves the innermost open container one step on.
// For {"b":[1],"a":null} the reader sees BeginObject, Key a, Null, Key b, BeginArray, Unsigned 1,
// EndArray, EndObject. The explicit stack means deep nesting uses heap memory and not call depth.
template <typename Json>
Status<std::string> feed_events(const Json& value, ValueReader& reader) {
    std::string error;
    std::string float_text;
    const auto deliver = [&](const Event& event) {
        const Step step = reader.feed(event, error);
        return step;
    };
    std::vector<Frame<Json>> stack;
    const Json* pending = &value;
    while (true) {
        if (pending) {
            const Json& item = *pending;
            pending = nullptr;
            Step step;
            if (item.is_object() || item.is_array()) {
                step = deliver(Event::of(item.is_object() ? EventKind::BeginObject : EventKind::BeginArray));
                stack.push_back(open_frame(item));
            } else {
                step = deliver(scalar_event(item, float_text));
            }
            if (step == Step::Failed) return err(std::move(error));
            // Done ends the walk at once, and events still to come are not delivered.
            if (step == Step::Done) return ok_unit();
        }
        // The whole value has been delivered, yet the reader still answered More, so it is told as
        // input that ended too early.
        if (stack.empty()) return err(std::string("EOF while parsing a value"));
        Frame<Json>& top = stack.back();
        if (top.container->is_object()) {
            if (top.next < top.members.size()) {
                Event key = Event::of(EventKind::Key);
                key.text = top.members[top.next].first;
                pending = top.members[top.next].second;
                ++top.next;
                if (deliver(key) == Step::Failed) return err(std::move(error));
                continue;
            }
        } else if (top.next < top.container->size()) {
            pending = &(*top.container)[top.next];
            ++top.next;
            continue;
        }
        // Read before the pop, because top refers to the frame that pop_back destroys.
        const bool object = top.container->is_object();
        stack.pop_back();
        const Step step = deliver(Event::of(object ? EventKind::EndObject : EventKind::EndArray));
        if (step == Step::Failed) return err(std::move(error));
        if (step == Step::Done) return ok_unit();
    }
}

}  // namespace

Status<std::string> feed_json_value(const nlohmann::ordered_json& value, ValueReader& reader) {
    return feed_events(value, reader);
}

Status<std::string> feed_json_value(const nlohmann::json& value, ValueReader& reader) {
    return feed_events(value, reader);
}

// Parsing finishes before the first event is sent, so text that doesn't parse is refused without
// the reader having been touched.
Status<std::string> read_json_body(std::string_view text, ValueReader& reader) {
    auto value = base::json::parse_strict(text);
    if (!value) return err(value.error().message());
    return feed_json_value(*value, reader);
}

namespace {

using base::json::ScalarReader;
using base::json::invalid_type;

constexpr std::string_view kSignalRefMismatch = "data did not match any variant of untagged enum SignalRef";
// The position of a name is cast straight to EdgeKind, so this order must match the enumerators'
// values.
constexpr std::string_view kEdgeKindNames[] = {"rising", "falling", "any"};

// An enumeration given as a string or as an object with one key and a null value.
class UnitEnumReader final : public ValueReader {
public:
    // The names are held as a span and not copied, so the array behind them must outlive the
    // reader.
    UnitEnumReader(std::span<const std::string_view> names, std::function<void(std::size_t)> take)
        : names_(names), take_(std::move(take)) {}

    // Accepts "rising" or {"rising": null}. The string form finishes on its single event; the
    // object form passes through Key, Value and End, and is judged only when the object closes.
    Step feed(const Event& event, std::string& error) override {
        // While a nested value is being skipped, state_ already stands at End, so the first event
        // after it is checked as the object's end.
        if (skip_) {
            if (skip_->feed(event, error) == Step::Done) skip_.reset();
            return Step::More;
        }
        switch (state_) {
            case State::Start:
                if (event.kind == EventKind::String) return choose(event.text, error) ? Step::Done : Step::Failed;
                if (event.kind != EventKind::BeginObject) {
                    error = invalid_type(event, "string or map");
                    return Step::Failed;
                }
                state_ = State::Key;
                return Step::More;
            case State::Key:
                // An empty object has no key to choose by and gets the same refusal as one with
                // two keys.
                if (event.kind == EventKind::EndObject) return single_key_refusal(error);
                name_ = std::string(event.text);
                state_ = State::Value;
                return Step::More;
            case State::Value:
                // The value is kept and not refused here, because the refusals have an order: a
                // second key comes first, then an unknown name, then a value that isn't null. The
                // copy is needed since the event's text is only a view.
                value_ = BufferedValue::Kept{event.kind, event.boolean, event.integer, event.unsigned_number,
                                             std::string(event.text)};
                if (base::json::begins_composite(event)) {
                    skip_ = std::make_unique<base::json::SkipValue>();
                    skip_->feed(event, error);
                }
                state_ = State::End;
                return Step::More;
            case State::End:
                if (event.kind != EventKind::EndObject) return single_key_refusal(error);
                // take_ runs before the value is checked, so {"rising": 1} sets the target and
                // then fails; a target is meaningful only after Done.
                if (!choose(name_, error)) return Step::Failed;
                if (value_.kind != EventKind::Null) {
                    error = invalid_type(value_.view(), "unit variant");
                    return Step::Failed;
                }
                return Step::Done;
        }
        return Step::Failed;
    }

private:
    enum class State : std::uint8_t { Start, Key, Value, End };

    static Step single_key_refusal(std::string& error) {
        error = "invalid value: map, expected map with a single key";
        return Step::Failed;
    }

    // Names must match exactly, including case: "Rising" is an unknown variant.
    bool choose(std::string_view name, std::string& error) {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (names_[i] == name) {
                take_(i);
                return true;
            }
        }
        error = "unknown variant `" + std::string(name) + "`, expected " + expected_names(names_);
        return false;
    }

    std::span<const std::string_view> names_;
    std::function<void(std::size_t)> take_;
    State state_ = State::Start;
    std::string name_;
    BufferedValue::Kept value_;
    std::unique_ptr<ValueReader> skip_;
};

// Each entry ties a key to a reader that writes directly into that field of the EdgeRef it is
// given.
constexpr base::json::FieldSpec<EdgeRef> kEdgeRefKeys[] = {
    {"signal", {}, [](EdgeRef& r) { return read_signal_ref(r.signal); }},
    {"edge", {}, [](EdgeRef& r) { return read_edge_kind(&r.edge); }},
    {"occurrence", {}, [](EdgeRef& r) { return read_unsigned(&r.occurrence, "u64"); }},
    {"after_us", {}, [](EdgeRef& r) { return base::json::read_optional_u64(&r.after_us); }},
};
// Edge references only occur inside checks, whose values are read from a kept copy: a
// too-long array is told in the "elements in sequence" form.
constexpr base::json::RecordShape<EdgeRef> kEdgeRefShape{
    "EdgeRef", kEdgeRefKeys, 1, 0, 0, base::json::UnknownKeys::Refuse, base::json::Overlong::ElementsInSequence};

}  // namespace

// The kind of event decides the form: 3 becomes a pin number and "clk" a name. A negative number
// arrives as Integer and 3.0 as Float, so both get the mismatch text.
std::unique_ptr<ValueReader> read_signal_ref(SignalRef& out) {
    return std::make_unique<ScalarReader>([&out](const Event& event, std::string& error) {
        if (event.kind == EventKind::Unsigned) {
            out = SignalRef::pin(event.unsigned_number);
            return true;
        }
        if (event.kind == EventKind::String) {
            out = SignalRef::named(std::string(event.text));
            return true;
        }
        error = std::string(kSignalRefMismatch);
        return false;
    });
}

std::unique_ptr<ValueReader> read_signal_refs(std::vector<SignalRef>* out) {
    return base::json::read_list<SignalRef, &read_signal_ref>(out);
}

std::unique_ptr<ValueReader> read_unit_enum(std::span<const std::string_view> names,
                                            std::function<void(std::size_t)> take) {
    return std::make_unique<UnitEnumReader>(names, std::move(take));
}

std::unique_ptr<ValueReader> read_edge_kind(EdgeKind* out) {
    return read_unit_enum(kEdgeKindNames, [out](std::size_t index) { *out = static_cast<EdgeKind>(index); });
}

std::unique_ptr<ValueReader> read_edge_ref(EdgeRef& out) {
    return std::make_unique<base::json::RecordReader<EdgeRef>>(kEdgeRefShape, false, base::json::store_into(&out));
}

std::unique_ptr<ValueReader> read_edge_refs(std::vector<EdgeRef>* out) {
    return base::json::read_list<EdgeRef, &read_edge_ref>(out);
}

// The returned event's text points into this Kept, which must outlive it.
Event BufferedValue::Kept::view() const {
    Event event = Event::of(kind);
    event.boolean = boolean;
    event.integer = integer;
    event.unsigned_number = unsigned_number;
    event.text = text;
    return event;
}

// Records one whole value, with depth_ counting the open containers. For [1,2] it runs 1, 1, 1, 0,
// so Done comes with the fourth event; a lone scalar leaves it at 0 and is done at once. Texts are
// copied so the record doesn't depend on the source of the events.
Step BufferedValue::feed(const Event& event, std::string&) {
    events_.push_back(Kept{event.kind, event.boolean, event.integer, event.unsigned_number, std::string(event.text)});
    if (base::json::begins_composite(event)) {
        ++depth_;
        return Step::More;
    }
    if (event.kind == EventKind::EndObject || event.kind == EventKind::EndArray) --depth_;
    if (event.kind == EventKind::Key) return Step::More;
    return depth_ == 0 ? Step::Done : Step::More;
}

// Stops at the first answer other than More, leaving later events undelivered. A result of More
// means the events ran out, or there were none, before the reader was finished; error is not set
// for that case, so the caller has to handle it.
Step replay(std::span<const BufferedValue::Kept> events, ValueReader& reader, std::string& error) {
    Step step = Step::More;
    for (const BufferedValue::Kept& kept : events) {
        step = reader.feed(kept.view(), error);
        if (step != Step::More) return step;
    }
    return step;
}

}  // namespace qv::analysis
