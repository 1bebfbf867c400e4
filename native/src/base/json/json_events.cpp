#include "base/json/json_events.h"

#include "base/debug_text.h"
#include "base/json/streamed_token_bounds.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <streambuf>

namespace qv::base::json {
namespace {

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
        const auto breaks = static_cast<std::size_t>(std::count(taken.begin(), taken.end(), '\n'));
        if (breaks == 0) return {lines_before_ + 1, column_before_ + taken.size()};
        return {lines_before_ + breaks + 1, taken.size() - taken.rfind('\n') - 1};
    }

    const std::optional<std::string>& source_error() const { return source_error_; }

    // Lets `taker` read past the parser in what is already in hand; the bytes it takes stay
    // behind the read position, so positions still count them.
    void offer_ahead(RawElementTaker& taker) {
        const std::size_t taken = taker.take_raw_elements(std::string_view(gptr(), static_cast<std::size_t>(egptr() - gptr())));
        if (taken > 0) setg(eback(), gptr() + taken, egptr());
    }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (source_ == nullptr || source_error_ || source_ended_) return traits_type::eof();
        // Retire the consumed piece into the running line count.
        auto [line, column] = position();
        lines_before_ = line - 1;
        column_before_ = column;
        auto filled = (*source_)(std::span<char>(buffer_.data(), buffer_.size()));
        if (!filled) {
            source_error_ = std::move(filled.error());
            setg(buffer_.data(), buffer_.data(), buffer_.data());
            return traits_type::eof();
        }
        const std::size_t count = std::min(*filled, buffer_.size());
        if (count == 0) source_ended_ = true;
        if (auto refused = bounds_.take(std::string_view(buffer_.data(), count))) {
            source_error_ = std::string(*refused);
            setg(buffer_.data(), buffer_.data(), buffer_.data());
            return traits_type::eof();
        }
        setg(buffer_.data(), buffer_.data(), buffer_.data() + count);
        return count == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
    }

private:
    const ByteChunkSource* source_ = nullptr;
    std::vector<char> buffer_;
    std::size_t lines_before_ = 0;
    std::size_t column_before_ = 0;
    StreamedTokenBounds bounds_;
    bool source_ended_ = false;
    std::optional<std::string> source_error_;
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
        fail("recursion limit exceeded");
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