/*
 * Checks single JSON events against the scalar rules, stores what passes, and builds the sentences
 * used when a record is refused. Each reader wraps its rule in a ScalarReader whose lambda keeps
 * the bare `out` pointer, so the target must stay at its address until the value has been fed. A
 * rule either stores and returns true, or sets `error`, returns false and leaves the target as it
 * was. The integer readers all end in take_unsigned, which holds the range checks.
 */
#include "base/json/json_record_reader.h"

#include <limits>

namespace qv::base::json {
namespace {

// Kept as 64 bits so the range is checked before take_u32 narrows: 4294967296 is refused instead
// of wrapping to 0.
constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

// The unsigned-number rules for a field of `bits` width (32 or 64).
bool take_unsigned(const Event& event, std::string& error, std::uint64_t max, std::string_view what,
                   std::uint64_t& out) {
    switch (event.kind) {
        case EventKind::Unsigned:
            if (event.unsigned_number > max) {
                error = "invalid value: integer `" + std::to_string(event.unsigned_number) + "`, expected " +
                        std::string(what);
                return false;
            }
            out = event.unsigned_number;
            return true;
        case EventKind::Integer:
            // Leaving the switch gives the wrong-type message below, while a negative such as -5
            // gets the wrong-value message that quotes the number.
            if (event.integer == 0) break;  // -0 reads as a float
            error = "invalid value: integer `" + std::to_string(event.integer) + "`, expected " + std::string(what);
            return false;
        default:
            break;
    }
    error = invalid_type(event, what);
    return false;
}

// The plain values an optional field may also hold; each writes `out` only when the value fits.
bool take_u32(const Event& event, std::string& error, std::uint32_t& out) {
    std::uint64_t value = 0;
    if (!take_unsigned(event, error, kU32Max, "u32", value)) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

// With the largest 64-bit value as `max` the range check cannot fail, so only negative numbers and
// non-integers are refused.
bool take_u64(const Event& event, std::string& error, std::uint64_t& out) {
    return take_unsigned(event, error, std::numeric_limits<std::uint64_t>::max(), "u64", out);
}

bool take_text(const Event& event, std::string& error, std::string& out) {
    if (event.kind != EventKind::String) {
        error = invalid_type(event, "a string");
        return false;
    }
    out.assign(event.text);
    return true;
}

template <typename T, typename Take>
std::unique_ptr<ValueReader> plain_reader(T* out, Take take) {
    return std::make_unique<ScalarReader>([out, take](const Event& event, std::string& error) { return take(event, error, *out); });
}

// Null empties the field; any other value is read as the plain field reads it.
template <typename T, typename Take>
std::unique_ptr<ValueReader> optional_reader(std::optional<T>* out, Take take) {
    return std::make_unique<ScalarReader>([out, take](const Event& event, std::string& error) {
        // Null has to be caught before `take`, whose rules accept only their own kind and would
        // refuse it.
        if (event.kind == EventKind::Null) {
            out->reset();
            return true;
        }
        // Read into a local first, so a refused value leaves the optional as it was rather than
        // holding a default.
        T value{};
        if (!take(event, error, value)) return false;
        *out = std::move(value);
        return true;
    });
}

}  // namespace

std::unique_ptr<ValueReader> read_bool(bool* out) {
    return std::make_unique<ScalarReader>([out](const Event& event, std::string& error) {
        if (event.kind != EventKind::Boolean) {
            error = invalid_type(event, "a boolean");
            return false;
        }
        *out = event.boolean;
        return true;
    });
}

std::unique_ptr<ValueReader> read_u32(std::uint32_t* out) { return plain_reader(out, take_u32); }

std::unique_ptr<ValueReader> read_optional_u32(std::optional<std::uint32_t>* out) { return optional_reader(out, take_u32); }

std::unique_ptr<ValueReader> read_u64(std::uint64_t* out) { return read_unsigned(out, "u64"); }

// `what` only words the message; the accepted range is the full 64 bits even for "usize". The
// lambda keeps the view, not the characters, so the text behind it must outlive the reader, as a
// literal does.
std::unique_ptr<ValueReader> read_unsigned(std::uint64_t* out, std::string_view what) {
    return std::make_unique<ScalarReader>([out, what](const Event& event, std::string& error) {
        return take_unsigned(event, error, std::numeric_limits<std::uint64_t>::max(), what, *out);
    });
}

std::unique_ptr<ValueReader> read_optional_u64(std::optional<std::uint64_t>* out) { return optional_reader(out, take_u64); }

std::unique_ptr<ValueReader> read_text(std::string* out) { return plain_reader(out, take_text); }

std::unique_ptr<ValueReader> read_optional_text(std::optional<std::string>* out) { return optional_reader(out, take_text); }

// An empty list matches neither short form and yields "one of " with no names after it.
std::string expected_names(std::span<const std::string_view> names) {
    const auto quoted = [](std::string_view name) { return "`" + std::string(name) + "`"; };
    if (names.size() == 1) return quoted(names[0]);
    if (names.size() == 2) return quoted(names[0]) + " or " + quoted(names[1]);
    std::string text = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + quoted(names[i]);
    return text;
}

std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

std::string unknown_field(std::string_view key, std::span<const std::string_view> keys) {
    return "unknown field `" + std::string(key) + "`, expected " + expected_names(keys);
}

// `fields` is the full field count, not the least length: one element for a record with two
// required fields out of four reads "invalid length 1, expected struct Pin with 4 elements".
std::string short_array(std::size_t count, std::string_view expecting, std::size_t fields) {
    return "invalid length " + std::to_string(count) + ", expected " + std::string(expecting) + " with " +
           std::to_string(fields) + (fields == 1 ? " element" : " elements");
}

// RecordReader calls this at the end of the array, so `count` includes the skipped extras: five
// elements for three fields read "invalid length 5, expected 3 elements in sequence".
// TrailingCharacters never gets here from there, because that form fails at the first extra
// element.
std::string long_array(std::size_t count, Overlong form, std::size_t fields) {
    if (form == Overlong::ElementsInSequence)
        return "invalid length " + std::to_string(count) + ", expected " + std::to_string(fields) +
               " elements in sequence";
    return "invalid length " + std::to_string(count) + ", expected fewer elements in array";
}

}  // namespace qv::base::json
