#include "base/json/json_record_reader.h"

#include <limits>

namespace qv::base::json {
namespace {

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
            if (event.integer == 0) break;  // -0 reads as a float
            error = "invalid value: integer `" + std::to_string(event.integer) + "`, expected " + std::string(what);
            return false;
        default:
            break;
    }
    error = invalid_type(event, what);
    return false;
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

std::unique_ptr<ValueReader> read_u32(std::uint32_t* out) {
    return std::make_unique<ScalarReader>([out](const Event& event, std::string& error) {
        std::uint64_t value = 0;
        if (!take_unsigned(event, error, kU32Max, "u32", value)) return false;
        *out = static_cast<std::uint32_t>(value);
        return true;
    });
}

std::unique_ptr<ValueReader> read_optional_u32(std::optional<std::uint32_t>* out) {
    return std::make_unique<ScalarReader>([out](const Event& event, std::string& error) {
        if (event.kind == EventKind::Null) {
            out->reset();
            return true;
        }
        std::uint64_t value = 0;
        if (!take_unsigned(event, error, kU32Max, "u32", value)) return false;
        *out = static_cast<std::uint32_t>(value);
        return true;
    });
}

std::unique_ptr<ValueReader> read_u64(std::uint64_t* out) {
    return std::make_unique<ScalarReader>([out](const Event& event, std::string& error) {
        return take_unsigned(event, error, std::numeric_limits<std::uint64_t>::max(), "u64", *out);
    });
}

std::unique_ptr<ValueReader> read_text(std::string* out) {
    return std::make_unique<ScalarReader>([out](const Event& event, std::string& error) {
        if (event.kind != EventKind::String) {
            error = invalid_type(event, "a string");
            return false;
        }
        out->assign(event.text);
        return true;
    });
}

std::unique_ptr<ValueReader> read_optional_text(std::optional<std::string>* out) {
    return std::make_unique<ScalarReader>([out](const Event& event, std::string& error) {
        if (event.kind == EventKind::Null) {
            out->reset();
            return true;
        }
        if (event.kind != EventKind::String) {
            error = invalid_type(event, "a string");
            return false;
        }
        out->emplace(event.text);
        return true;
    });
}

}  // namespace qv::base::json