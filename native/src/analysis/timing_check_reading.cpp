// Reading timing checks. A check is one JSON object (or array) whose "type" names its kind; the
// whole value is kept first because the tag may come after the kind's own keys, then the rest
// is read as the kind's record.

#include "analysis/request_reading.h"
#include "analysis/timing_check.h"
#include "base/json/json_record_reader.h"

#include <array>

namespace qv::analysis {
namespace {

using Kept = BufferedValue::Kept;

// The matched position in kNames is cast straight to PulseLevel, so the names must stay in the
// order of the enumerators.
std::unique_ptr<ValueReader> read_pulse_level(PulseLevel* out) {
    static constexpr std::string_view kNames[] = {"high", "low"};
    return read_unit_enum(kNames, [out](std::size_t index) { *out = static_cast<PulseLevel>(index); });
}

using base::json::FieldSpec;
using base::json::RecordShape;

// These four helpers are templates so that one body serves the same key in each record kind. The
// reader they return writes through a pointer into the record, so the record has to outlive it.
template <typename Record>
std::unique_ptr<ValueReader> id_of(Record& r) { return base::json::read_text(&r.id); }
template <typename Record>
std::unique_ptr<ValueReader> source_of(Record& r) { return base::json::read_optional_text(&r.source); }
template <typename Record>
std::unique_ptr<ValueReader> min_of(Record& r) { return base::json::read_optional_u64(&r.min_us); }
template <typename Record>
std::unique_ptr<ValueReader> max_of(Record& r) { return base::json::read_optional_u64(&r.max_us); }

// Overload choice by the type of `which` lets the shared interval table below use one lambda for
// both a pulse level and an edge kind.
std::unique_ptr<ValueReader> read_which(PulseLevel* out) { return read_pulse_level(out); }
std::unique_ptr<ValueReader> read_which(EdgeKind* out) { return read_edge_kind(out); }

// A check's shape: refused unknown keys, and a too-long array told in the "elements in
// sequence" form (the check is read from a kept copy of its value).
template <typename Record>
constexpr RecordShape<Record> check_shape(std::string_view name, std::span<const FieldSpec<Record>> keys,
                                          std::size_t required) {
    return {name, keys, required, 0, 0, base::json::UnknownKeys::Refuse, base::json::Overlong::ElementsInSequence};
}

// The required keys stand first and the optional ones after them, in step with the required count
// given to check_shape. An array carries no key names, so its elements can only be matched by
// their place in this table; moving an entry changes what an array-form check means.
constexpr FieldSpec<DelayCheck> kDelayKeys[] = {
    {"id", {}, id_of<DelayCheck>},
    {"from", {}, [](DelayCheck& r) { return read_edge_ref(r.from); }},
    {"to", {}, [](DelayCheck& r) { return read_edge_ref(r.to); }},
    {"min_us", {}, min_of<DelayCheck>},
    {"max_us", {}, max_of<DelayCheck>},
    {"source", {}, source_of<DelayCheck>},
};
constexpr FieldSpec<OrderCheck> kOrderKeys[] = {
    {"id", {}, id_of<OrderCheck>},
    {"sequence", {}, [](OrderCheck& r) { return read_edge_refs(&r.sequence); }},
    {"source", {}, source_of<OrderCheck>},
};
constexpr FieldSpec<QuietBeforeCheck> kQuietBeforeKeys[] = {
    {"id", {}, id_of<QuietBeforeCheck>},
    {"signals", {}, [](QuietBeforeCheck& r) { return read_signal_refs(&r.signals); }},
    {"reference", {}, [](QuietBeforeCheck& r) { return read_edge_ref(r.reference); }},
    {"source", {}, source_of<QuietBeforeCheck>},
};
// Pulse-width and period checks differ only in the key that names their bounds.
template <typename Which>
constexpr FieldSpec<IntervalCheck<Which>> kIntervalKeys[] = {
    {"id", {}, id_of<IntervalCheck<Which>>},
    {"signal", {}, [](IntervalCheck<Which>& r) { return read_signal_ref(r.signal); }},
    {std::is_same_v<Which, PulseLevel> ? "level" : "edge", {}, [](IntervalCheck<Which>& r) { return read_which(&r.which); }},
    {"min_us", {}, min_of<IntervalCheck<Which>>},
    {"max_us", {}, max_of<IntervalCheck<Which>>},
    {"t_start_us", {}, [](IntervalCheck<Which>& r) { return base::json::read_optional_u64(&r.t_start_us); }},
    {"t_end_us", {}, [](IntervalCheck<Which>& r) { return base::json::read_optional_u64(&r.t_end_us); }},
    {"source", {}, source_of<IntervalCheck<Which>>},
};

// The last argument is the number of required keys. For a delay the 3 covers id, from and to; both
// limits and the source are optional. Change it together with the table.
constexpr auto kDelayShape = check_shape<DelayCheck>("variant TimingCheck::Delay", kDelayKeys, 3);
constexpr auto kOrderShape = check_shape<OrderCheck>("variant TimingCheck::Order", kOrderKeys, 2);
constexpr auto kQuietBeforeShape = check_shape<QuietBeforeCheck>("variant TimingCheck::QuietBefore", kQuietBeforeKeys, 3);
constexpr auto kPulseWidthShape =
    check_shape<PulseWidthCheck>("variant TimingCheck::PulseWidth", kIntervalKeys<PulseLevel>, 3);
// Only id and signal are required here, so a period check may leave out its edge, while a
// pulse-width check with its count of 3 must name its level.
constexpr auto kPeriodShape = check_shape<PeriodCheck>("variant TimingCheck::Period", kIntervalKeys<EdgeKind>, 2);

// The kind's keys, given as the events of one object or array (the tag left out).
using KindReader = bool (*)(const std::vector<std::span<const Kept>>& parts, TimingCheck& out, std::string& error);

// Replays the parts one after another into a single record reader, as if they had been one
// unbroken value. Taking the shape as a template argument gives each instantiation the plain
// KindReader signature, so they can all sit in kKinds. The record is local and is moved out only
// on success, so a failure leaves `out` as it was.
template <typename Record, const RecordShape<Record>& Shape>
bool read_kind(const std::vector<std::span<const Kept>>& parts, TimingCheck& out, std::string& error) {
    Record record;
    base::json::RecordReader<Record> reader(Shape, false, base::json::store_into(&record));
    Step step = Step::More;
    for (const auto& part : parts) {
        step = replay(part, reader, error);
        if (step == Step::Failed) return false;
    }
    // Only the step after the last part counts, since that part is the closing marker. A reader
    // that still wants more by then has an incomplete value.
    if (step != Step::Done) {
        error = "EOF while parsing a value";
        return false;
    }
    // Assigning the record also selects the variant alternative, which is what check_type_name
    // later reads through index().
    out = std::move(record);
    return true;
}

struct CheckKind {
    std::string_view name;
    KindReader read;
};

// In the order of the TimingCheck alternatives.
constexpr CheckKind kKinds[] = {
    {"delay", read_kind<DelayCheck, kDelayShape>},
    {"order", read_kind<OrderCheck, kOrderShape>},
    {"quiet_before", read_kind<QuietBeforeCheck, kQuietBeforeShape>},
    {"pulse_width", read_kind<PulseWidthCheck, kPulseWidthShape>},
    {"period", read_kind<PeriodCheck, kPeriodShape>},
};
// This proves only that the counts agree. The order has to be kept by hand, because
// check_type_name uses the variant index as a position in kKinds, and a swapped pair would report
// the wrong type name.
static_assert(std::size(kKinds) == std::variant_size_v<TimingCheck>);

// Builds the list of accepted names from kKinds at compile time, so the unknown-variant message
// cannot drift from the kinds that are really read.
constexpr std::array<std::string_view, std::size(kKinds)> kind_names() {
    std::array<std::string_view, std::size(kKinds)> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = kKinds[i].name;
    return names;
}
constexpr auto kKindNames = kind_names();

// Where the value that starts at `at` ends (one past its last event).
std::size_t value_end(std::span<const Kept> events, std::size_t at) {
    // A scalar is a single event, so its end is simply the next position.
    if (!base::json::begins_composite(events[at].view())) return at + 1;
    // Depth counts the containers still open. For the events `{`, key, `[`, 1, `]`, `}` starting
    // at 0 it goes 1, 2, 1, 0, and the result is 6, one past the closing brace. Keys and scalars
    // leave it unchanged.
    std::size_t depth = 0;
    for (std::size_t i = at; i < events.size(); ++i) {
        const EventKind kind = events[i].kind;
        if (kind == EventKind::BeginObject || kind == EventKind::BeginArray) ++depth;
        if (kind == EventKind::EndObject || kind == EventKind::EndArray) {
            if (--depth == 0) return i + 1;
        }
    }
    // Reached only when the container is never closed; returning the size makes the caller's loop
    // stop.
    return events.size();
}

// Returns an entry of the static kKinds table, or null with `error` filled in. The name must match
// exactly, including case.
const CheckKind* kind_of_tag(const Kept& tag, std::string& error) {
    if (tag.kind != EventKind::String) {
        error = base::json::invalid_type(tag.view(), "variant identifier");
        return nullptr;
    }
    for (const CheckKind& kind : kKinds)
        if (kind.name == tag.text) return &kind;
    error = "unknown variant `" + tag.text + "`, expected " + expected_names(kKindNames);
    return nullptr;
}

Kept marker(EventKind kind) {
    Kept kept;
    kept.kind = kind;
    return kept;
}
// These markers live at namespace scope because read_check makes one-element spans over them, and
// the spans need an object that stays in place while the parts are replayed.
const Kept kBeginObject = marker(EventKind::BeginObject);
const Kept kEndObject = marker(EventKind::EndObject);
const Kept kBeginArray = marker(EventKind::BeginArray);
const Kept kEndArray = marker(EventKind::EndArray);

// Works on the events of one complete value and expects at least one, as it looks at the front
// without a check. It pulls out the tag, then hands the remaining members to that kind's reader
// between fresh opening and closing markers.
bool read_check(std::span<const Kept> events, TimingCheck& out, std::string& error) {
    const Kept& first = events.front();
    if (first.kind != EventKind::BeginObject && first.kind != EventKind::BeginArray) {
        error = base::json::invalid_type(first.view(), "internally tagged enum TimingCheck");
        return false;
    }
    const bool object = first.kind == EventKind::BeginObject;
    // Split the members (object: key and value; array: one value each) at the top level.
    std::vector<std::span<const Kept>> members;
    const Kept* tag = nullptr;
    std::size_t at = 1;
    // Starts after the opening marker and stops before the last event, which is the closing one.
    while (at + 1 < events.size()) {
        const std::size_t value_at = object ? at + 1 : at;
        // With `{"id":"a","type":"order",...}` the key id is event 1 and its value event 2, so the
        // end is 3 and the member spans events 1 and 2. The next turn starts at 3, finds the key
        // type and takes event 4 as the tag.
        const std::size_t end = value_end(events, value_at);
        // In an object the first "type" key is the tag. A second one stays among the members,
        // where the kind's shape refuses it as an unknown key. In an array the tag is the first
        // element.
        const bool is_tag = object ? events[at].text == "type" && tag == nullptr : members.empty() && tag == nullptr;
        if (is_tag)
            tag = &events[value_at];
        else
            members.push_back(events.subspan(at, end - at));
        at = end;
    }
    // An array gets here only when it is empty; an object whenever it has no "type" key.
    if (tag == nullptr) {
        error = missing_field("type");
        return false;
    }
    // An array's tag must be one string, not a container.
    if (!object && base::json::begins_composite(tag->view())) {
        error = base::json::invalid_type(tag->view(), "variant identifier");
        return false;
    }
    const CheckKind* kind = kind_of_tag(*tag, error);
    if (kind == nullptr) return false;
    // The members keep their original order, which array elements depend on.
    // `{"type":"order","id":"a"}` is replayed as `{`, then `"id":"a"`, then `}`. The spans point
    // into the kept events, so nothing is copied.
    std::vector<std::span<const Kept>> parts;
    parts.emplace_back(object ? &kBeginObject : &kBeginArray, 1);
    for (const auto& member : members) parts.push_back(member);
    parts.emplace_back(object ? &kEndObject : &kEndArray, 1);
    return kind->read(parts, out, error);
}

// Collects the events of one check and decodes them only when the value is complete, so errors
// inside a check surface at its last event. It holds a reference to the target, which must outlive
// the reader.
class CheckReader final : public ValueReader {
public:
    explicit CheckReader(TimingCheck& out) : out_(out) {}
    Step feed(const Event& event, std::string& error) override {
        const Step step = kept_.feed(event, error);
        if (step != Step::Done) return step;
        return read_check(kept_.events(), out_, error) ? Step::Done : Step::Failed;
    }

private:
    TimingCheck& out_;
    BufferedValue kept_;
};

std::unique_ptr<ValueReader> read_one_check(TimingCheck& out) { return std::make_unique<CheckReader>(out); }

constexpr FieldSpec<TimingCheckRequest> kRequestKeys[] = {
    {"checks", {}, [](TimingCheckRequest& r) { return base::json::read_list<TimingCheck, &read_one_check>(&r.checks); }},
};
constexpr RecordShape<TimingCheckRequest> kRequestShape{
    "TimingCheckRequest", kRequestKeys, 1, 0, 0, base::json::UnknownKeys::Refuse, base::json::Overlong::FewerElementsInArray};

}  // namespace

// Relies on kKinds following the variant's order, and on the check holding a value, since a
// valueless variant has no usable index.
std::string_view check_type_name(const TimingCheck& check) { return kKinds[check.index()].name; }

// The lambda spells out its reference return type because `auto` alone would return a copy and
// leave the caller with a dangling reference. The result lives as long as the check.
const std::string& check_id(const TimingCheck& check) {
    return std::visit([](const auto& c) -> const std::string& { return c.id; }, check);
}

const std::optional<std::string>& check_source(const TimingCheck& check) {
    return std::visit([](const auto& c) -> const std::optional<std::string>& { return c.source; }, check);
}

Result<TimingCheckRequest, std::string> parse_timing_check_request(const nlohmann::ordered_json& body) {
    return read_request_record(kRequestShape, body);
}

// An nlohmann::json object holds its keys sorted, so "type" follows "from", "id" and "to" however
// the sender ordered them. Buffering each check makes that order acceptable.
Result<TimingCheckRequest, std::string> parse_timing_check_request(const nlohmann::json& body) {
    return read_request_record(kRequestShape, body);
}

Result<TimingCheckRequest, std::string> parse_timing_check_request_text(std::string_view body) {
    return read_request_record(kRequestShape, body);
}

}  // namespace qv::analysis
