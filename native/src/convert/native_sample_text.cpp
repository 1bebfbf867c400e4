#include "convert/native_sample_text.h"

#include "base/ascii_text.h"
#include "base/json/string_scan.h"
#include "base/short_bytes.h"

#include <cstring>

namespace qv::convert {
namespace {

// A string without escapes or control characters from `at` (its opening quote): the index past
// its closing quote, or none.
std::optional<std::size_t> plain_string_end(std::string_view text, std::size_t at) {
    if (at >= text.size() || text[at] != '"') return std::nullopt;
    const char* const end = text.data() + text.size();
    const char* const stop = base::json::find_string_stop(text.data() + at + 1, end, true);
    if (stop == end || *stop != '"') return std::nullopt;
    return static_cast<std::size_t>(stop - text.data()) + 1;
}

// An unsigned integer as the event reader writes it back: no sign, no leading zero, at most 19
// digits (so it fits and reads back the same); the index past it, or none.
std::optional<std::size_t> plain_unsigned_end(std::string_view text, std::size_t at) {
    std::size_t i = at;
    while (i < text.size() && base::is_ascii_digit(text[i])) ++i;
    const std::size_t digits = i - at;
    if (digits == 0 || digits > 19 || (digits > 1 && text[at] == '0') || i == text.size()) return std::nullopt;
    return i;
}

// A number as written: the time texts are parsed from their own digits, so any JSON number in
// a plain form is taken as its text; the index past it, or none.
std::optional<std::size_t> number_end(std::string_view text, std::size_t at) {
    std::size_t i = at;
    const std::size_t integer_from = i;
    while (i < text.size() && base::is_ascii_digit(text[i])) ++i;
    const std::size_t integer_digits = i - integer_from;
    if (integer_digits == 0 || (integer_digits > 1 && text[integer_from] == '0')) return std::nullopt;
    bool fraction_or_exponent = false;
    if (i < text.size() && text[i] == '.') {
        const std::size_t from = ++i;
        while (i < text.size() && base::is_ascii_digit(text[i])) ++i;
        if (i == from) return std::nullopt;
        fraction_or_exponent = true;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t from = i;
        while (i < text.size() && base::is_ascii_digit(text[i])) ++i;
        if (i == from) return std::nullopt;
        fraction_or_exponent = true;
    }
    // An integer is written back from its value, the same text only when it fits.
    if (!fraction_or_exponent && integer_digits > 19) return std::nullopt;
    if (i == text.size()) return std::nullopt;
    return i;
}

// A state as the writers give it: 0 or 1 as a number, or one of 0 1 x z X Z as a text; the state
// and the index past it, which is always inside the text (the caller reads the byte there).
std::optional<std::pair<char, std::size_t>> plain_state(std::string_view text, std::size_t at) {
    if (at + 1 >= text.size()) return std::nullopt;
    const char c = text[at];
    if ((c == '0' || c == '1') && !base::is_ascii_digit(text[at + 1]) && text[at + 1] != '.' && text[at + 1] != 'e' && text[at + 1] != 'E')
        return std::pair{c, at + 1};
    if (c != '"' || at + 3 >= text.size() || text[at + 2] != '"') return std::nullopt;
    switch (text[at + 1]) {
        case '0': return std::pair{'0', at + 3};
        case '1': return std::pair{'1', at + 3};
        case 'x': case 'X': return std::pair{'x', at + 3};
        case 'z': case 'Z': return std::pair{'z', at + 3};
        default: return std::nullopt;
    }
}

}  // namespace

NativeSampleReader::NativeSampleReader(const std::vector<std::string>& keys) : keys_(keys) {
    for (std::uint32_t i = 0; i < keys_.size(); ++i) signal_of_key_.emplace(keys_[i], i);
}

std::optional<std::size_t> NativeSampleReader::read_values(std::string_view text, std::size_t at, std::string* states) {
    if (at >= text.size() || text[at] != '{') return std::nullopt;
    ++at;
    // A repeated "values" replaces the one before, as in the event reader.
    if (states) std::memset(states->data(), 0, states->size());
    if (at < text.size() && text[at] == '}') return at + 1;
    for (std::size_t j = 0;; ++j) {
        std::int64_t signal = -1;
        if (j < order_.size() && text.size() - at > order_[j].first.size() &&
            base::same_bytes(text.data() + at, order_[j].first.data(), order_[j].first.size())) {
            signal = order_[j].second;
            at += order_[j].first.size();
        } else {
            const auto key_end = plain_string_end(text, at);
            if (!key_end || *key_end >= text.size() || text[*key_end] != ':') return std::nullopt;
            const std::string_view key = text.substr(at + 1, *key_end - at - 2);
            const auto found = signal_of_key_.find(key);
            signal = found == signal_of_key_.end() ? -1 : static_cast<std::int64_t>(found->second);
            order_.resize(j);
            order_.emplace_back(std::string(text.substr(at, *key_end + 1 - at)), signal);
            at = *key_end + 1;
        }
        const auto state = plain_state(text, at);
        if (!state) return std::nullopt;
        if (states && signal >= 0) (*states)[static_cast<std::size_t>(signal)] = state->first;
        at = state->second;
        if (text[at] == '}') return at + 1;
        if (text[at] != ',') return std::nullopt;
        ++at;
    }
}

// The end of a "drives" map whose keys and states are plain; each key is matched as bytes against
// the key at its place in the last sample's map before it is read afresh.
std::optional<std::size_t> NativeSampleReader::drives_end(std::string_view text, std::size_t at) {
    if (at >= text.size() || text[at] != '{') return std::nullopt;
    ++at;
    if (at < text.size() && text[at] == '}') return at + 1;
    for (std::size_t j = 0;; ++j) {
        if (j < drive_keys_.size() && text.size() - at > drive_keys_[j].size() &&
            base::same_bytes(text.data() + at, drive_keys_[j].data(), drive_keys_[j].size())) {
            at += drive_keys_[j].size();
        } else {
            const auto key_end = plain_string_end(text, at);
            if (!key_end || *key_end >= text.size() || text[*key_end] != ':') return std::nullopt;
            drive_keys_.resize(j);
            drive_keys_.emplace_back(text.substr(at, *key_end + 1 - at));
            at = *key_end + 1;
        }
        const auto state = plain_state(text, at);
        if (!state) return std::nullopt;
        at = state->second;
        if (at >= text.size()) return std::nullopt;
        if (text[at] == '}') return at + 1;
        if (text[at] != ',') return std::nullopt;
        ++at;
    }
}

std::optional<std::size_t> NativeSampleReader::read(std::string_view text, NativeSampleText& out, std::string* states) {
    out = {};
    if (text.empty() || text[0] != '{') return std::nullopt;
    std::size_t at = 1;
    unsigned seen = 0;
    if (at < text.size() && text[at] == '}') return std::nullopt;  // no time: left to the event reader
    for (;;) {
        const auto key_end = plain_string_end(text, at);
        if (!key_end || *key_end >= text.size() || text[*key_end] != ':') return std::nullopt;
        const std::string_view key = text.substr(at + 1, *key_end - at - 2);
        at = *key_end + 1;
        unsigned bit = 0;
        if (key == "time_ms") {
            bit = 1;
            const auto end = number_end(text, at);
            if (!end) return std::nullopt;
            out.time_ms = text.substr(at, *end - at);
            at = *end;
        } else if (key == "index") {
            bit = 2;
            const auto end = plain_unsigned_end(text, at);
            if (!end) return std::nullopt;
            out.index = text.substr(at, *end - at);
            at = *end;
        } else if (key == "values") {
            bit = 4;
            const auto end = read_values(text, at, states);
            if (!end) return std::nullopt;
            at = *end;
        } else if (key == "drives") {
            // Kept as its text, which is its compact copy when its keys and states are plain.
            bit = 8;
            const auto end = drives_end(text, at);
            if (!end) return std::nullopt;
            out.drives = text.substr(at, *end - at);
            at = *end;
        } else {
            return std::nullopt;
        }
        if (seen & bit) return std::nullopt;  // a repeated member is left to the event reader
        seen |= bit;
        if (at >= text.size()) return std::nullopt;
        if (text[at] == '}') return (seen & 1) ? std::optional<std::size_t>(at + 1) : std::nullopt;
        if (text[at] != ',') return std::nullopt;
        ++at;
    }
}

}  // namespace qv::convert
