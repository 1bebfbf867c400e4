#pragma once
// The pieces from which the analysis requests are read: a JSON value replayed as reader events
// with every object's keys in byte-wise order (request bodies are sorted maps, so the first
// wrong key in that order is the one named), and the value rules of the requests. Their
// records refuse keys they do not define and also come as an array of their values in
// declared order. The messages are the JSON reader's and reach the agent unchanged.

#include "analysis/signal_ref.h"
#include "base/json/json_record_reader.h"
#include "base/result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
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

// Records, lists and their messages are the base JSON reader's; requests refuse unknown keys.
using base::json::expected_names;
using base::json::missing_field;
using base::json::read_unsigned;

// A request record read from its body: a JSON tree (ordered or sorted) or the body's text.
template <typename Record, typename Body>
Result<Record, std::string> read_request_record(const base::json::RecordShape<Record>& shape, const Body& body) {
    Record record;
    base::json::RecordReader<Record> reader(shape, false, base::json::store_into(&record));
    Status<std::string> fed = ok_unit();
    if constexpr (std::is_same_v<Body, std::string_view>) fed = read_json_body(body, reader);
    else fed = feed_json_value(body, reader);
    if (!fed) return err(std::move(fed.error()));
    return record;
}

// Value rules.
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
