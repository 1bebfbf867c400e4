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

std::unique_ptr<ValueReader> read_pulse_level(PulseLevel* out) {
    static constexpr std::string_view kNames[] = {"high", "low"};
    return read_unit_enum(kNames, [out](std::size_t index) { *out = static_cast<PulseLevel>(index); });
}

template <typename Record>
std::unique_ptr<ValueReader> id_of(Record& r) { return base::json::read_text(&r.id); }
template <typename Record>
std::unique_ptr<ValueReader> source_of(Record& r) { return base::json::read_optional_text(&r.source); }
template <typename Record>
std::unique_ptr<ValueReader> min_of(Record& r) { return read_optional_unsigned(&r.min_us); }
template <typename Record>
std::unique_ptr<ValueReader> max_of(Record& r) { return read_optional_unsigned(&r.max_us); }
template <typename Record>
std::unique_ptr<ValueReader> start_of(Record& r) { return read_optional_unsigned(&r.t_start_us); }
template <typename Record>
std::unique_ptr<ValueReader> end_of(Record& r) { return read_optional_unsigned(&r.t_end_us); }
template <typename Record>
std::unique_ptr<ValueReader> signal_of(Record& r) { return read_signal_ref(r.signal); }

constexpr RecordKey<DelayCheck> kDelayKeys[] = {
    {"id", id_of<DelayCheck>},
    {"from", [](DelayCheck& r) { return read_edge_ref(r.from); }},
    {"to", [](DelayCheck& r) { return read_edge_ref(r.to); }},
    {"min_us", min_of<DelayCheck>},
    {"max_us", max_of<DelayCheck>},
    {"source", source_of<DelayCheck>},
};
constexpr RecordKey<OrderCheck> kOrderKeys[] = {
    {"id", id_of<OrderCheck>},
    {"sequence", [](OrderCheck& r) { return read_edge_refs(&r.sequence); }},
    {"source", source_of<OrderCheck>},
};
constexpr RecordKey<QuietBeforeCheck> kQuietBeforeKeys[] = {
    {"id", id_of<QuietBeforeCheck>},
    {"signals", [](QuietBeforeCheck& r) { return read_signal_refs(&r.signals); }},
    {"reference", [](QuietBeforeCheck& r) { return read_edge_ref(r.reference); }},
    {"source", source_of<QuietBeforeCheck>},
};
constexpr RecordKey<PulseWidthCheck> kPulseWidthKeys[] = {
    {"id", id_of<PulseWidthCheck>},
    {"signal", signal_of<PulseWidthCheck>},
    {"level", [](PulseWidthCheck& r) { return read_pulse_level(&r.level); }},
    {"min_us", min_of<PulseWidthCheck>},
    {"max_us", max_of<PulseWidthCheck>},
    {"t_start_us", start_of<PulseWidthCheck>},
    {"t_end_us", end_of<PulseWidthCheck>},
    {"source", source_of<PulseWidthCheck>},
};
constexpr RecordKey<PeriodCheck> kPeriodKeys[] = {
    {"id", id_of<PeriodCheck>},
    {"signal", signal_of<PeriodCheck>},
    {"edge", [](PeriodCheck& r) { return read_edge_kind(&r.edge); }},
    {"min_us", min_of<PeriodCheck>},
    {"max_us", max_of<PeriodCheck>},
    {"t_start_us", start_of<PeriodCheck>},
    {"t_end_us", end_of<PeriodCheck>},
    {"source", source_of<PeriodCheck>},
};

constexpr auto kSeq = OverlongMessage::ElementsInSequence;
constexpr RecordForm<DelayCheck> kDelayForm{"struct variant TimingCheck::Delay", kDelayKeys, 3, kSeq};
constexpr RecordForm<OrderCheck> kOrderForm{"struct variant TimingCheck::Order", kOrderKeys, 2, kSeq};
constexpr RecordForm<QuietBeforeCheck> kQuietBeforeForm{"struct variant TimingCheck::QuietBefore", kQuietBeforeKeys,
                                                        3, kSeq};
constexpr RecordForm<PulseWidthCheck> kPulseWidthForm{"struct variant TimingCheck::PulseWidth", kPulseWidthKeys, 3,
                                                      kSeq};
constexpr RecordForm<PeriodCheck> kPeriodForm{"struct variant TimingCheck::Period", kPeriodKeys, 2, kSeq};

// The kind's keys, given as the events of one object or array (the tag left out).
using KindReader = bool (*)(const std::vector<std::span<const Kept>>& parts, TimingCheck& out, std::string& error);

template <typename Record, const RecordForm<Record>& Form>
bool read_kind(const std::vector<std::span<const Kept>>& parts, TimingCheck& out, std::string& error) {
    Record record;
    StrictRecordReader<Record> reader(Form, &record);
    Step step = Step::More;
    for (const auto& part : parts) {
        step = replay(part, reader, error);
        if (step == Step::Failed) return false;
    }
    if (step != Step::Done) {
        error = "EOF while parsing a value";
        return false;
    }
    out = std::move(record);
    return true;
}

struct CheckKind {
    std::string_view name;
    KindReader read;
};

// In the order of the TimingCheck alternatives.
constexpr CheckKind kKinds[] = {
    {"delay", read_kind<DelayCheck, kDelayForm>},
    {"order", read_kind<OrderCheck, kOrderForm>},
    {"quiet_before", read_kind<QuietBeforeCheck, kQuietBeforeForm>},
    {"pulse_width", read_kind<PulseWidthCheck, kPulseWidthForm>},
    {"period", read_kind<PeriodCheck, kPeriodForm>},
};
static_assert(std::size(kKinds) == std::variant_size_v<TimingCheck>);

constexpr std::array<std::string_view, std::size(kKinds)> kind_names() {
    std::array<std::string_view, std::size(kKinds)> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = kKinds[i].name;
    return names;
}
constexpr auto kKindNames = kind_names();

// Where the value that starts at `at` ends (one past its last event).
std::size_t value_end(std::span<const Kept> events, std::size_t at) {
    if (!base::json::begins_composite(events[at].view())) return at + 1;
    std::size_t depth = 0;
    for (std::size_t i = at; i < events.size(); ++i) {
        const EventKind kind = events[i].kind;
        if (kind == EventKind::BeginObject || kind == EventKind::BeginArray) ++depth;
        if (kind == EventKind::EndObject || kind == EventKind::EndArray) {
            if (--depth == 0) return i + 1;
        }
    }
    return events.size();
}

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
const Kept kBeginObject = marker(EventKind::BeginObject);
const Kept kEndObject = marker(EventKind::EndObject);
const Kept kBeginArray = marker(EventKind::BeginArray);
const Kept kEndArray = marker(EventKind::EndArray);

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
    while (at + 1 < events.size()) {
        const std::size_t value_at = object ? at + 1 : at;
        const std::size_t end = value_end(events, value_at);
        const bool is_tag = object ? events[at].text == "type" && tag == nullptr : members.empty() && tag == nullptr;
        if (is_tag)
            tag = &events[value_at];
        else
            members.push_back(events.subspan(at, end - at));
        at = end;
    }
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
    std::vector<std::span<const Kept>> parts;
    parts.emplace_back(object ? &kBeginObject : &kBeginArray, 1);
    for (const auto& member : members) parts.push_back(member);
    parts.emplace_back(object ? &kEndObject : &kEndArray, 1);
    return kind->read(parts, out, error);
}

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

constexpr RecordKey<TimingCheckRequest> kRequestKeys[] = {
    {"checks",
     [](TimingCheckRequest& r) -> std::unique_ptr<ValueReader> {
         return std::make_unique<SequenceReader<TimingCheck>>(&r.checks, &read_one_check);
     }},
};
constexpr RecordForm<TimingCheckRequest> kRequestForm{"struct TimingCheckRequest", kRequestKeys, 1,
                                                      OverlongMessage::FewerElementsInArray};

template <typename Feed>
Result<TimingCheckRequest, std::string> read_request(Feed feed) {
    TimingCheckRequest request;
    StrictRecordReader<TimingCheckRequest> reader(kRequestForm, &request);
    if (auto fed = feed(reader); !fed) return err(std::move(fed.error()));
    return request;
}

}  // namespace

std::string_view check_type_name(const TimingCheck& check) { return kKinds[check.index()].name; }

const std::string& check_id(const TimingCheck& check) {
    return std::visit([](const auto& c) -> const std::string& { return c.id; }, check);
}

const std::optional<std::string>& check_source(const TimingCheck& check) {
    return std::visit([](const auto& c) -> const std::optional<std::string>& { return c.source; }, check);
}

Result<TimingCheckRequest, std::string> parse_timing_check_request(const nlohmann::ordered_json& body) {
    return read_request([&](ValueReader& reader) { return feed_json_value(body, reader); });
}

Result<TimingCheckRequest, std::string> parse_timing_check_request(const nlohmann::json& body) {
    return read_request([&](ValueReader& reader) { return feed_json_value(body, reader); });
}

Result<TimingCheckRequest, std::string> parse_timing_check_request_text(std::string_view body) {
    return read_request([&](ValueReader& reader) { return read_json_body(body, reader); });
}

}  // namespace qv::analysis
