#pragma once
// A small JSON text writer that keeps members in the order they are written, in a
// compact style (no whitespace at all) or a pretty one (two-space indentation). The
// device fingerprint hashes the compact text, so its bytes must never depend on a
// library's formatting choices.

#include "base/result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::base::json {

enum class JsonStyle { Compact, Pretty };

// Receives the text piece by piece; an error ends the writing.
using JsonSink = std::function<Status<std::string>(std::string_view)>;

class JsonWriter {
public:
    JsonWriter(JsonSink sink, JsonStyle style);

    // A writer that appends to a string (which must outlive the writer).
    static JsonWriter into(std::string& out, JsonStyle style);

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view name);
    void string_value(std::string_view text);
    void u64_value(std::uint64_t number);
    void bool_value(bool value);
    void null_value();
    void i64_value(std::int64_t number);
    // A value the caller already wrote as compact JSON text (one whole value).
    void raw_value(std::string_view json_text);

    bool failed() const { return error_.has_value(); }
    // The sink's first error; nothing is written after it.
    const std::optional<std::string>& error() const { return error_; }

private:
    void before_value();
    void open(char bracket);
    void close(char bracket);
    void newline_and_indent(std::size_t level);
    void raw(std::string_view text);

    JsonSink sink_;
    JsonStyle style_;
    std::vector<bool> container_has_items_;
    bool after_key_ = false;
    std::optional<std::string> error_;
};

// The escaped, quoted form of a text: the standard short escapes, \u00xx for other
// control characters, every other character as its UTF-8 bytes (a byte sequence that is
// not UTF-8 becomes U+FFFD so the file stays readable).
void append_json_string(std::string& out, std::string_view text);

}  // namespace qv::base::json