#include "base/json/json_events.h"

#include "base/debug_text.h"
#include "base/json/streamed_token_bounds.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <streambuf>

namespace qv::base::json {
namespace {

constexpr std::string_view kRecursionLimitText = "recursion limit exceeded";

// A float as the reader shows it: shortest round-trip digits, with ".0" on whole numbers.
std::string float_text(std::string_view written) {
    double value = 0.0;
    std::from_chars(written.data(), written.data() + written.size(), value);
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return std::string(written);
    std::string text(buffer, end);
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// Streams a text or a chunked source into the parser and knows where the parser is.
class TrackingStreamBuf final : public std::streambuf {
public:
    explicit TrackingStreamBuf(std::string_view text) {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
    explicit TrackingStreamBuf(const ByteChunkSource* source) : source_(source), buffer_(64 * 1024) {
        setg(buffer_.data(), buffer_.data(), buffer_.data());
    }

    // Line (from 1) and column of the last byte the parser took.
    std::pair<std::size_t, std::size_t> position() const {
        const std::string_view taken(eback(), static_cast<std::size_t>(gptr() - eback()));
        // Line breaks found by memchr: long stretches of compact text have none.
        std::size_t breaks = 0;
        const char* at = taken.data();
        const char* const end = at + taken.size();
        while (at != end && (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr) {
            ++breaks;
            ++at;
        }
        if (breaks == 0) return {lines_before_ + 1, column_before_ + taken.size()};
        return {lines_before_ + breaks + 1, taken.size() - taken.rfind('\n') - 1};
    }

    const std::optional<std::string>& source_error() const { return source_error_; }

    // Lets `taker` read past the parser in what is already in hand; the bytes it takes stay
    // behind the read position, so positions still count them. When it took some and what is
    // left is short, the element after them is most likely cut by the end of the buffer: the
    // rest is moved to the front, more text read behind it and offered again, so that a long run
    // of elements does not fall back to the parser at every buffer's end.
    void offer_ahead(RawElementTaker& taker) {
        const std::size_t taken =
            taker.take_raw_elements(std::string_view(gptr(), static_cast<std::size_t>(egptr() - gptr())));
        if (taken == 0) return;
        setg(eback(), gptr() + taken, egptr());
        while (top_up_and_offer(taker)) {
        }
    }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (source_ != nullptr && !held_error_ && !source_error_ && !source_ended_) {
            retire_taken();
            if (fill(0) > 0) return traits_type::to_int_type(*gptr());
        }
        if (held_error_) {
            source_error_ = std::move(held_error_);
            held_error_.reset();
        }
        return traits_type::eof();
    }

private:
    // Counts the bytes before the read position into the running line and column.
    void retire_taken() {
        auto [line, column] = position();
        lines_before_ = line - 1;
        column_before_ = column;
    }

    // Reads the next piece behind the first `kept` bytes of the buffer and returns its size; on a
    // failure or a refused piece, only the kept bytes stay readable and the failure is recorded.
    std::size_t fill(std::size_t kept) {
        auto filled = (*source_)(std::span<char>(buffer_.data() + kept, buffer_.size() - kept));
        if (!filled) {
            held_error_ = std::move(filled.error());
            setg(buffer_.data(), buffer_.data(), buffer_.data() + kept);
            return 0;
        }
        const std::size_t count = std::min(*filled, buffer_.size() - kept);
        if (count == 0) source_ended_ = true;
        if (auto refused = bounds_.take(std::string_view(buffer_.data() + kept, count))) {
            held_error_ = std::string(*refused);
            setg(buffer_.data(), buffer_.data(), buffer_.data() + kept);
            return 0;
        }
        setg(buffer_.data(), buffer_.data(), buffer_.data() + kept + count);
        return count;
    }

    // Moves the unread rest to the front, reads more behind it and offers it all to `taker`;
    // true when it took some. The bytes it takes are counted against the token bounds as whole
    // values; the rest as usual. A failure or refusal met here waits until the parser has read
    // what stays readable, as it would have without the top-up.
    bool top_up_and_offer(RawElementTaker& taker) {
        const auto rest = static_cast<std::size_t>(egptr() - gptr());
        if (source_ == nullptr || source_ended_ || source_error_ || held_error_ || rest * 2 > buffer_.size())
            return false;
        retire_taken();
        std::memmove(buffer_.data(), gptr(), rest);
        char* const front = buffer_.data();
        setg(front, front, front + rest);
        auto filled = (*source_)(std::span<char>(front + rest, buffer_.size() - rest));
        if (!filled) {
            held_error_ = std::move(filled.error());
            return false;
        }
        const std::size_t count = std::min(*filled, buffer_.size() - rest);
        if (count == 0) {
            source_ended_ = true;
            return false;
        }
        const std::size_t taken = taker.take_raw_elements(std::string_view(front, rest + count));
        const std::size_t counted_from = std::max(taken, rest);
        std::optional<std::string_view> refused;
        if (taken > rest) refused = bounds_.take_whole_values(std::string_view(front + rest, taken - rest));
        if (!refused) refused = bounds_.take(std::string_view(front + counted_from, rest + count - counted_from));
        if (refused) {
            held_error_ = std::string(*refused);
            setg(front, front + taken, front + counted_from);
            return false;
        }
        setg(front, front + taken, front + rest + count);
        return taken > 0;
    }

    const ByteChunkSource* source_ = nullptr;
    std::vector<char> buffer_;
    std::size_t lines_before_ = 0;
    std::size_t column_before_ = 0;
    StreamedTokenBounds bounds_;
    bool source_ended_ = false;
    std::optional<std::string> source_error_;
    std::optional<std::string> held_error_;  // met while topping up, given once the rest is read
};

Status<std::string> run(TrackingStreamBuf& buffer, ValueReader& reader) {
    std::istream stream(&buffer);
    JsonSaxAdapter adapter(reader, [&buffer] { return buffer.position(); },
                           [&buffer](RawElementTaker& taker) { buffer.offer_ahead(taker); });
    nlohmann::json::sax_parse(stream, &adapter, nlohmann::json::input_format_t::json, true);
    if (buffer.source_error()) return err(*buffer.source_error());
    if (adapter.error()) return err(*adapter.error());
    if (!adapter.done()) return err(std::string("EOF while parsing a value"));
    return ok_unit();
}

}  // namespace

std::optional<std::string> json_bound_passed(std::string_view error) {
    if (error.starts_with(kRecursionLimitText))
        return "the JSON nests deeper than " + std::to_string(kMaxJsonDepth - 1) + " levels";
    if (error.starts_with(kGapTooLongText)) return "the JSON holds " + std::string(kGapTooLongText);
    if (error.starts_with(kValueTooLongText)) return "the JSON holds " + std::string(kValueTooLongText);
    return std::nullopt;
}

std::string describe_found(const Event& event) {
    switch (event.kind) {
        case EventKind::Null: return "null";
        case EventKind::Boolean: return event.boolean ? "boolean `true`" : "boolean `false`";
        case EventKind::Integer:
            if (event.integer == 0) return "floating point `-0.0`";
            return "integer `" + std::to_string(event.integer) + "`";
        case EventKind::Unsigned: return "integer `" + std::to_string(event.unsigned_number) + "`";
        case EventKind::Float: return "floating point `" + float_text(event.text) + "`";
        case EventKind::String:
        case EventKind::Key: return "string " + base::debug_text(event.text);
        case EventKind::BeginArray: return "sequence";
        case EventKind::BeginObject: return "map";
        case EventKind::EndObject:
        case EventKind::EndArray: break;
    }
    return "end of container";
}

std::string invalid_type(const Event& event, std::string_view what) {
    return "invalid type: " + describe_found(event) + ", expected " + std::string(what);
}

Step SkipValue::feed(const Event& event, std::string&) {
    switch (event.kind) {
        case EventKind::BeginObject:
        case EventKind::BeginArray:
            if (budget_ == Budget::Outside) event.outside_budget = true;
            ++depth_;
            return Step::More;
        case EventKind::EndObject:
        case EventKind::EndArray:
            if (depth_ > 0) --depth_;
            return depth_ == 0 ? Step::Done : Step::More;
        case EventKind::Key:
            return Step::More;
        default:
            return depth_ == 0 ? Step::Done : Step::More;
    }
}

void JsonSaxAdapter::fail(const std::string& sentence) {
    if (error_) return;
    auto [line, column] = position_();
    error_ = sentence + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

void JsonSaxAdapter::fail_with_parser_text(std::string_view what) {
    // nlohmann: "[json.exception.parse_error.101] parse error at line 1, column 2: <detail>"
    std::string_view detail = what;
    const auto bracket = detail.find("] ");
    if (bracket != std::string_view::npos) detail.remove_prefix(bracket + 2);
    const auto colon = detail.find(": ");
    if (colon != std::string_view::npos) detail.remove_prefix(colon + 2);
    fail(std::string(detail));
}

bool JsonSaxAdapter::deliver(const Event& event) {
    if (error_) return false;
    if (done_) {
        fail("trailing characters");
        return false;
    }
    std::string sentence;
    switch (root_.feed(event, sentence)) {
        case Step::More:
            if (event.raw_elements && offer_) offer_(*event.raw_elements);
            return true;
        case Step::Done: done_ = true; return true;
        case Step::Failed: fail(sentence); return false;
    }
    return false;
}

bool JsonSaxAdapter::null() { return deliver(Event::of(EventKind::Null)); }

bool JsonSaxAdapter::boolean(bool value) {
    Event event = Event::of(EventKind::Boolean);
    event.boolean = value;
    return deliver(event);
}

bool JsonSaxAdapter::number_integer(std::int64_t value) {
    // The parser reports non-negative integers as unsigned; what arrives here is negative
    // or the literal -0.
    if (value > 0) return number_unsigned(static_cast<std::uint64_t>(value));
    Event event = Event::of(EventKind::Integer);
    event.integer = value;
    return deliver(event);
}

bool JsonSaxAdapter::number_unsigned(std::uint64_t value) {
    Event event = Event::of(EventKind::Unsigned);
    event.unsigned_number = value;
    return deliver(event);
}

bool JsonSaxAdapter::number_float(double, const std::string& text) {
    Event event = Event::of(EventKind::Float);
    event.text = text;
    return deliver(event);
}

bool JsonSaxAdapter::string(std::string& value) {
    Event event = Event::of(EventKind::String);
    event.text = value;
    return deliver(event);
}

bool JsonSaxAdapter::binary(std::vector<std::uint8_t>&) {
    fail("unexpected binary value");
    return false;
}

bool JsonSaxAdapter::open_level(EventKind kind) {
    const Event event = Event::of(kind);
    if (!deliver(event)) return false;
    if (event.outside_budget) {
        ++outside_open_;
        return true;
    }
    if (++counted_open_ >= kMaxJsonDepth) {
        fail(std::string(kRecursionLimitText));
        return false;
    }
    return true;
}

bool JsonSaxAdapter::close_level(EventKind kind) {
    if (outside_open_ > 0) --outside_open_;
    else if (counted_open_ > 0) --counted_open_;
    return deliver(Event::of(kind));
}

bool JsonSaxAdapter::start_object(std::size_t) { return open_level(EventKind::BeginObject); }

bool JsonSaxAdapter::key(std::string& value) {
    Event event = Event::of(EventKind::Key);
    event.text = value;
    return deliver(event);
}

bool JsonSaxAdapter::end_object() { return close_level(EventKind::EndObject); }

bool JsonSaxAdapter::start_array(std::size_t) { return open_level(EventKind::BeginArray); }

bool JsonSaxAdapter::end_array() { return close_level(EventKind::EndArray); }

Status<std::string> read_json_text(std::string_view text, ValueReader& reader) {
    TrackingStreamBuf buffer(text);
    return run(buffer, reader);
}

Status<std::string> read_json_stream(const ByteChunkSource& source, ValueReader& reader) {
    TrackingStreamBuf buffer(&source);
    return run(buffer, reader);
}

}  // namespace qv::base::json