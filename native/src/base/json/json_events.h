#pragma once
// Streaming JSON reading by events. A ValueReader takes the events of exactly one JSON
// value and builds a record from them; composite readers hand each member's events to a
// child reader. Readers never recurse on the input's nesting: unknown members are
// skipped by counting depth, and the driver refuses nesting beyond a fixed budget. The
// value of an unknown member is read outside that budget, so it may nest deeper.
//
// Document readers that embed device records (workspaces, recordings) feed the same
// events to these readers from their own nlohmann SAX handler (see JsonSaxAdapter).

#include "base/result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::base::json {

enum class EventKind : std::uint8_t {
    Null,
    Boolean,
    Integer,   // a negative integer, or -0 (which reads as the float -0.0)
    Unsigned,  // a non-negative integer that fits 64 bits
    Float,     // any other number; `text` holds it as written
    String,
    BeginObject,
    Key,
    EndObject,
    BeginArray,
    EndArray,
};

class RawElementTaker;

struct Event {
    EventKind kind = EventKind::Null;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsigned_number = 0;
    std::string_view text;  // String, Key and Float
    // Set on a BeginObject or BeginArray by the reader that takes it when the level it opens
    // lies outside the nesting budget (the value of an unknown member).
    mutable bool outside_budget = false;
    // Set on the event that ends an element of a long array by the array's reader when it can
    // take the elements that follow straight from the text (see RawElementTaker).
    mutable RawElementTaker* raw_elements = nullptr;

    static Event of(EventKind kind) {
        Event event;
        event.kind = kind;
        return event;
    }
};

enum class Step { More, Done, Failed };

// The reader of a long array of records that also reads its common elements straight from the
// text, past the event parser. After an element ends, the driver hands it the bytes already in
// hand; it returns how many it took. What it takes is always whole ", element" runs it has read
// and stored in full, so the parser carries on as if after the last of them. Anything it is not
// sure of (an unusual shape, a value a refusal may follow, an element cut by the buffer's end)
// it leaves to the parser, so refusals and their messages stay the parser's.
class RawElementTaker {
public:
    virtual ~RawElementTaker() = default;
    virtual std::size_t take_raw_elements(std::string_view ahead) = 0;
};

class ValueReader {
public:
    virtual ~ValueReader() = default;
    // Takes the next event of the value; on Failed `error` holds the sentence (without
    // position, which the driver appends).
    virtual Step feed(const Event& event, std::string& error) = 0;
};

// The reader's description of a value it did not expect: "null", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_found(const Event& event);

// "invalid type: {found}, expected {what}"
std::string invalid_type(const Event& event, std::string_view what);

inline bool begins_composite(const Event& event) {
    return event.kind == EventKind::BeginObject || event.kind == EventKind::BeginArray;
}

// Consumes one value of any shape. The value of an unknown member is skipped with
// `Budget::Outside`: its levels do not count toward the nesting budget. A value a record
// holds but ignores (say a container where a level is due) counts as usual.
class SkipValue final : public ValueReader {
public:
    enum class Budget : std::uint8_t { Counted, Outside };
    explicit SkipValue(Budget budget = Budget::Counted) : budget_(budget) {}
    Step feed(const Event& event, std::string& error) override;

private:
    Budget budget_;
    std::size_t depth_ = 0;
};

// A reader for values that are always one event (scalars): `take` stores the value or
// writes the error sentence and returns false.
class ScalarReader final : public ValueReader {
public:
    using Take = std::function<bool(const Event&, std::string&)>;
    explicit ScalarReader(Take take) : take_(std::move(take)) {}
    Step feed(const Event& event, std::string& error) override {
        return take_(event, error) ? Step::Done : Step::Failed;
    }

private:
    Take take_;
};

// The nesting budget: arrays and objects open at once, counted from the top-level value.
// At most kMaxJsonDepth - 1 may be open; opening the kMaxJsonDepth-th fails the read.
inline constexpr std::size_t kMaxJsonDepth = 128;

// Which of the reader's bounds a read's error names, in words ("the JSON nests deeper than 127
// levels"); nothing when the error is of another kind.
std::optional<std::string> json_bound_passed(std::string_view error);

// Reads `text`, which must hold exactly one JSON value (whitespace around it allowed).
// The error is the reader's or the parser's sentence followed by " at line L column C".
Status<std::string> read_json_text(std::string_view text, ValueReader& reader);

// A byte source read in pieces: fills the buffer and returns how many bytes it placed,
// 0 at the end, or its failure text.
using ByteChunkSource = std::function<Result<std::size_t, std::string>(std::span<char>)>;

// As read_json_text, drawing the bytes from `source`; a failure of the source ends the
// read with the source's text unchanged.
Status<std::string> read_json_stream(const ByteChunkSource& source, ValueReader& reader);

// Maps nlohmann's SAX calls to events for one root reader. A document reader that only
// wants part of its document read this way (say a recording's "device" member) creates an
// adapter over e.g. make_recording_device_reader() when it meets the key, forwards its own
// SAX calls to the adapter until done() (or error()), then carries on with the document.
// `position` names the current place for error messages.
class JsonSaxAdapter {
public:
    using Position = std::function<std::pair<std::size_t, std::size_t>()>;  // line, column
    // Hands a RawElementTaker the bytes read ahead of the parser; none where the text is not
    // the adapter's to skip.
    using OfferAhead = std::function<void(RawElementTaker&)>;
    JsonSaxAdapter(ValueReader& root, Position position, OfferAhead offer = {})
        : root_(root), position_(std::move(position)), offer_(std::move(offer)) {}

    bool null();
    bool boolean(bool value);
    bool number_integer(std::int64_t value);
    bool number_unsigned(std::uint64_t value);
    bool number_float(double value, const std::string& text);
    bool string(std::string& value);
    bool binary(std::vector<std::uint8_t>& value);
    bool start_object(std::size_t elements);
    bool key(std::string& value);
    bool end_object();
    bool start_array(std::size_t elements);
    bool end_array();
    template <typename Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex) {
        fail_with_parser_text(ex.what());
        return false;
    }

    bool done() const { return done_; }
    // The first failure, with its position suffix.
    const std::optional<std::string>& error() const { return error_; }

private:
    bool deliver(const Event& event);
    void fail(const std::string& sentence);
    void fail_with_parser_text(std::string_view what);

    bool open_level(EventKind kind);
    bool close_level(EventKind kind);

    ValueReader& root_;
    Position position_;
    OfferAhead offer_;
    std::size_t counted_open_ = 0;
    // Levels open inside skipped values; they always lie innermost.
    std::size_t outside_open_ = 0;
    bool done_ = false;
    std::optional<std::string> error_;
};

}  // namespace qv::base::json