/*
 * Turns JSON values into plain C++ types, with a fallback for a missing key and a message naming
 * the path of a bad value. The keyed readers build that path from the caller's prefix and the key,
 * and u64 and bytes leave the conversion to number. Reads after a failure still run and return
 * usable values, so results count only once failed() has been checked at the end.
 */
#pragma once
// Reads the members of a scenario's JSON objects with one shared error slot: the first problem
// wins and later reads are no-ops, so a reader goes straight through and checks once at the end.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qv::sim {

using nlohmann::json;

struct FieldReader {
    std::string error;

    bool failed() const { return !error.empty(); }
    void fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = where + ": " + what;
    }

    // Accepts unsigned integers, signed integers that are not negative, and decimal or 0x-prefixed
    // text. Floating-point values are rejected, even whole ones such as 3.0.
    std::optional<std::uint64_t> number(const json& value, const std::string& where) {
        if (value.is_number_unsigned()) return value.get<std::uint64_t>();
        if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
            return static_cast<std::uint64_t>(value.get<std::int64_t>());
        if (value.is_string()) {
            std::string text = value.get<std::string>();
            int base = 10;
            // A bare "0x" is too short to match, stays decimal and fails on its x.
            if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
                text = text.substr(2);
                base = 16;
            }
            // Sixteen digits fit in 64 bits in either base, so accepted text cannot overflow v.
            // "0x1F" arrives here as "1F" and gives 1 * 16 + 15 = 31.
            if (!text.empty() && text.size() <= 16) {
                std::uint64_t v = 0;
                bool ok = true;
                for (char c : text) {
                    int d = (c >= '0' && c <= '9') ? c - '0'
                            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                     : 99;
                    // The 99 given to other characters exceeds both bases, and the letters A to F
                    // fail in decimal, so "1F" without its prefix is refused.
                    if (d >= base) ok = false;
                    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
                }
                if (ok) return v;
            }
        }
        fail(where, "expected a non-negative number or a hex text such as \"0x1F\"");
        return std::nullopt;
    }

    std::uint64_t u64(const json& obj, const char* key, std::uint64_t fallback, const std::string& where) {
        // Only an absent key gets the fallback silently; a key that is present with null is
        // reported as an error.
        if (!obj.contains(key)) return fallback;
        return number(obj.at(key), where + "." + key).value_or(fallback);
    }

    int integer(const json& obj, const char* key, int fallback, const std::string& where) {
        if (!obj.contains(key)) return fallback;
        const json& v = obj.at(key);
        // Negative values are allowed here, unlike in number, but numeric text is not.
        if (v.is_number_integer()) return static_cast<int>(v.get<std::int64_t>());
        fail(where + "." + key, "expected an integer");
        return fallback;
    }

    std::string text(const json& obj, const char* key, const std::string& fallback, const std::string& where) {
        if (!obj.contains(key)) return fallback;
        if (obj.at(key).is_string()) return obj.at(key).get<std::string>();
        fail(where + "." + key, "expected a string");
        return fallback;
    }

    bool flag(const json& obj, const char* key, bool fallback, const std::string& where) {
        if (!obj.contains(key)) return fallback;
        if (obj.at(key).is_boolean()) return obj.at(key).get<bool>();
        fail(where + "." + key, "expected true or false");
        return fallback;
    }

    std::vector<std::uint8_t> bytes(const json& value, const std::string& where) {
        std::vector<std::uint8_t> out;
        if (!value.is_array()) {
            fail(where, "expected an array of bytes");
            return out;
        }
        for (const json& b : value) {
            auto v = number(b, where);
            if (v && *v > 0xFF) fail(where, "byte above 0xFF");
            // A bad element still adds a byte, 0 if it was unreadable, so the result keeps the
            // array's length and later elements their positions.
            out.push_back(static_cast<std::uint8_t>(v.value_or(0)));
        }
        return out;
    }

    std::vector<std::string> strings(const json& obj, const char* key, const std::string& where) {
        std::vector<std::string> out;
        if (!obj.contains(key)) return out;
        const json& v = obj.at(key);
        if (!v.is_array()) {
            fail(where + "." + key, "expected an array of strings");
            return out;
        }
        for (const json& s : v) {
            // Unlike in bytes, a bad element is left out, so after an error the list may be
            // shorter than the array.
            if (s.is_string()) out.push_back(s.get<std::string>());
            else fail(where + "." + key, "expected an array of strings");
        }
        return out;
    }
};

}  // namespace qv::sim
