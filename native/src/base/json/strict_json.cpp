/*
 * The text goes through nlohmann's SAX parser, whose events StrictBuilder turns into a tree on a
 * stack of its own, so nesting uses heap memory and not call depth. CountingIterator feeds in the
 * bytes and writes the number read to a counter in parse_strict, which the builder consults when a
 * callback refuses something. A callback that returns false ends the parse. Afterwards
 * parse_strict moves out either the recorded error or the finished root.
 */
#include "base/json/strict_json.h"

#include <iterator>
#include <optional>
#include <unordered_set>
#include <vector>

namespace qv::base::json {
namespace {

using ordered_json = nlohmann::ordered_json;

// An input iterator over the text that publishes how far the lexer has read, so that
// errors found in SAX callbacks (which carry no position) can still name a byte offset.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator() = default;
    CountingIterator(const char* at, const char* base, std::size_t* progress)
        : at_(at), base_(base), progress_(progress) {}

    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        ++at_;
        // Copies of an iterator share one counter, so the count holds whichever copy the parser
        // advances. A default-constructed iterator has none.
        if (progress_) *progress_ = static_cast<std::size_t>(at_ - base_);
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator copy = *this;
        ++*this;
        return copy;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
    bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

private:
    const char* at_ = nullptr;
    const char* base_ = nullptr;
    std::size_t* progress_ = nullptr;
};

// Each open object or array is a Frame on the stack, and a finished value goes into the frame on
// top. For {"a":[1]} the object's frame remembers the key a while the array's frame collects 1;
// closing the array stores it under a, and closing the object makes it the root.
class StrictBuilder : public nlohmann::json_sax<ordered_json> {
public:
    StrictBuilder(StrictJsonLimits limits, const std::size_t* progress) : limits_(limits), progress_(progress) {}

    bool null() override { return put(ordered_json(nullptr)); }
    bool boolean(bool value) override { return put(ordered_json(value)); }
    bool number_integer(number_integer_t value) override { return put(ordered_json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return put(ordered_json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return put(ordered_json(value)); }
    bool string(string_t& value) override { return put(ordered_json(std::move(value))); }
    bool binary(binary_t&) override { return fail(StrictJsonErrorKind::Syntax, "binary values are not JSON"); }

    bool start_object(std::size_t) override { return open(ordered_json::object()); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(ordered_json::array()); }
    bool end_array() override { return close(); }

    bool key(string_t& value) override {
        Frame& frame = stack_.back();
        // The set keeps its own copy, so the key can be moved away below. Each frame has its own
        // set: a nested object may reuse a name of its parent.
        if (!frame.keys.insert(value).second) return fail(StrictJsonErrorKind::DuplicateKey, value);
        frame.pending_key = std::move(value);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        if (!error_) {
            // A complete value followed by something other than whitespace.
            bool trailing = root_done_ && stack_.empty();
            // The parser's position counts the last byte it read, so one less is that byte's
            // offset from zero. For the text "1 x" it reports 3 and 2 is stored, as TrailingBytes
            // because the root was already complete.
            error_ = StrictJsonError{trailing ? StrictJsonErrorKind::TrailingBytes : StrictJsonErrorKind::Syntax,
                                     position > 0 ? position - 1 : 0, ex.what()};
        }
        return false;
    }

    std::optional<StrictJsonError>& error() { return error_; }
    ordered_json take_root() { return std::move(root_); }

private:
    struct Frame {
        ordered_json value;
        std::unordered_set<std::string> keys;
        std::string pending_key;
    };

    bool fail(StrictJsonErrorKind kind, std::string detail) {
        error_ = StrictJsonError{kind, *progress_, std::move(detail)};
        return false;
    }

    bool put(ordered_json value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            root_done_ = true;
            return true;
        }
        Frame& frame = stack_.back();
        if (frame.value.is_object()) {
            // The key was stored by key() before this value began, and it waits in the frame while
            // a nested container is being filled.
            frame.value.emplace(std::move(frame.pending_key), std::move(value));
            frame.pending_key.clear();
        } else {
            frame.value.push_back(std::move(value));
        }
        return true;
    }

    bool open(ordered_json container) {
        // Checked before the push: with the default of 64 the 64th container opens and the 65th is
        // refused. A limit of 0 still admits a bare number or string, which never comes here.
        if (stack_.size() + 1 > limits_.max_depth) {
            return fail(StrictJsonErrorKind::TooDeep, std::to_string(limits_.max_depth));
        }
        stack_.push_back(Frame{std::move(container), {}, {}});
        return true;
    }

    bool close() {
        // The value is moved out before the pop destroys its frame, and the pop comes before put()
        // so that the parent is on top to receive it.
        ordered_json done = std::move(stack_.back().value);
        stack_.pop_back();
        return put(std::move(done));
    }

    StrictJsonLimits limits_;
    // Points at the counter in parse_strict, which must outlive the builder.
    const std::size_t* progress_;
    std::vector<Frame> stack_;
    ordered_json root_;
    bool root_done_ = false;
    std::optional<StrictJsonError> error_;
};

}  // namespace

std::string StrictJsonError::message() const {
    std::string at = " at byte " + std::to_string(byte_offset);
    switch (kind) {
        case StrictJsonErrorKind::Syntax:
            return "The JSON text is malformed" + at + ": " + detail;
        case StrictJsonErrorKind::DuplicateKey:
            return "The JSON text repeats the key \"" + detail + "\"" + at;
        case StrictJsonErrorKind::TooDeep:
            return "The JSON text nests deeper than " + detail + " levels" + at;
        case StrictJsonErrorKind::TrailingBytes:
            return "The JSON text has unexpected bytes after its value" + at;
    }
    return "The JSON text is malformed" + at;
}

Result<nlohmann::ordered_json, StrictJsonError> parse_strict(std::string_view text, StrictJsonLimits limits) {
    std::size_t progress = 0;
    StrictBuilder builder(limits, &progress);
    const char* base = text.data();
    CountingIterator first(base, base, &progress);
    CountingIterator last(base + text.size(), base, &progress);
    // The two flags demand that the parser consume the whole input and treat comments as errors.
    bool ok = ordered_json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true, false);
    if (!ok || builder.error()) {
        if (builder.error()) return err(std::move(*builder.error()));
        // Covers a failed parse for which the builder recorded no reason.
        return err(StrictJsonError{StrictJsonErrorKind::Syntax, progress, "incomplete JSON text"});
    }
    return builder.take_root();
}

}  // namespace qv::base::json
