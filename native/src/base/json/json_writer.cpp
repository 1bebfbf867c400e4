/*
 * Builds JSON text piece by piece for a sink, adding commas, line breaks and indentation itself.
 * Keys and values first go through before_value, which uses after_key_ and the stack of open
 * containers to decide what must precede them. All text leaves through raw, which goes quiet after
 * the sink's first error while the nesting state still moves on. Callers must pair each begin with
 * its end and, inside an object, follow each key with exactly one value.
 */
#include "base/json/json_writer.h"

#include <cstdio>

namespace qv::base::json {
namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0 when it is not one.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    std::size_t length = 0;
    std::uint32_t min_code = 0;
    std::uint32_t code = 0;
    // C0 and C1 could only start overlong forms, 80 to BF are continuation bytes, and F5 upwards
    // would pass U+10FFFF, so none of them may lead.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2, min_code = 0x80, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, min_code = 0x800, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, min_code = 0x10000, code = c & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Catches what the lead byte alone cannot: overlong forms (E0 80 80 gives 0), surrogates (ED
    // A0 80 gives D800) and codes past the end (F4 90 80 80 gives 110000).
    if (code < min_code || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\b': out += "\\b"; break;
                case '\t': out += "\\t"; break;
                case '\n': out += "\\n"; break;
                case '\f': out += "\\f"; break;
                case '\r': out += "\\r"; break;
                default:
                    if (c < 0x20) {
                        char buf[8];
                        std::snprintf(buf, sizeof buf, "\\u%04x", c);
                        out += buf;
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        const std::size_t length = utf8_sequence_length(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is passed over, so the next one is tried as a new start: E2 82
            // followed by "A" becomes two U+FFFD and then "A".
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    out += '"';
}

JsonWriter::JsonWriter(JsonSink sink, JsonStyle style) : sink_(std::move(sink)), style_(style) {}

JsonWriter JsonWriter::into(std::string& out, JsonStyle style) {
    return JsonWriter(
        [&out](std::string_view piece) -> Status<std::string> {
            out.append(piece);
            return ok_unit();
        },
        style);
}

void JsonWriter::raw(std::string_view text) {
    if (error_) return;
    auto written = sink_(text);
    if (!written) error_ = std::move(written.error());
}

void JsonWriter::newline_and_indent(std::size_t level) {
    std::string text = "\n";
    text.append(level * 2, ' ');
    raw(text);
}

// A value after a key takes no separator, since the key already placed it. Otherwise the item is
// marked in its container, with a comma before it unless it is the first; a top-level value gets
// nothing.
void JsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (container_has_items_.empty()) return;
    const bool first = !container_has_items_.back();
    container_has_items_.back() = true;
    if (!first) raw(",");
    if (style_ == JsonStyle::Pretty) newline_and_indent(container_has_items_.size());
}

void JsonWriter::open(char bracket) {
    before_value();
    raw(std::string_view(&bracket, 1));
    // Pushed only after before_value has run, so the new container counts as an item of its parent
    // and itself starts empty.
    container_has_items_.push_back(false);
}

void JsonWriter::close(char bracket) {
    const bool had_items = !container_has_items_.empty() && container_has_items_.back();
    // Popped before indenting, so the closing bracket lines up with the line that opened it; an
    // empty container stays on one line as {} or [].
    if (!container_has_items_.empty()) container_has_items_.pop_back();
    if (had_items && style_ == JsonStyle::Pretty) newline_and_indent(container_has_items_.size());
    raw(std::string_view(&bracket, 1));
}

void JsonWriter::begin_object() { open('{'); }
void JsonWriter::end_object() { close('}'); }
void JsonWriter::begin_array() { open('['); }
void JsonWriter::end_array() { close(']'); }

void JsonWriter::key(std::string_view name) {
    before_value();
    std::string text;
    append_json_string(text, name);
    text += style_ == JsonStyle::Pretty ? ": " : ":";
    raw(text);
    // Set last, because before_value above would take it as the mark of an earlier key and leave
    // out the comma.
    after_key_ = true;
}

void JsonWriter::string_value(std::string_view text) {
    before_value();
    std::string quoted;
    append_json_string(quoted, text);
    raw(quoted);
}

void JsonWriter::u64_value(std::uint64_t number) {
    before_value();
    raw(std::to_string(number));
}

void JsonWriter::bool_value(bool value) {
    before_value();
    raw(value ? "true" : "false");
}

void JsonWriter::null_value() {
    before_value();
    raw("null");
}

void JsonWriter::i64_value(std::int64_t number) {
    before_value();
    raw(std::to_string(number));
}

// The text goes out unchanged, so in the pretty style it keeps its own compact layout.
void JsonWriter::raw_value(std::string_view json_text) {
    before_value();
    raw(json_text);
}

}  // namespace qv::base::json
