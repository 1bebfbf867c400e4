#include "formats/qm/raw_sample_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "base/ascii_text.h"
#include "base/short_bytes.h"
#include "formats/qm/recording_reader.h"

namespace qv::formats::qm {
namespace {

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Walks the text; every reader returns none where the event reader might read differently.
class TextCursor {
public:
    explicit TextCursor(std::string_view text) : begin_(text.data()), at_(text.data()), end_(text.data() + text.size()) {}

    std::size_t offset() const { return static_cast<std::size_t>(at_ - begin_); }

    bool eat(char c) {
        skip_space();
        if (at_ == end_ || *at_ != c) return false;
        ++at_;
        return true;
    }

    // A string of printable ASCII without escapes: its text is its bytes.
    std::optional<std::string_view> plain_string() {
        skip_space();
        if (at_ == end_ || *at_ != '"') return std::nullopt;
        const char* start = ++at_;
        for (; at_ != end_; ++at_) {
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') return std::string_view(start, static_cast<std::size_t>(at_++ - start));
            if (c < 0x20 || c > 0x7E || c == '\\') return std::nullopt;
        }
        return std::nullopt;
    }

    // The string `known` exactly, quotes included. A key the index holds matched this way is
    // what plain_string would read, as it was read that way when it entered the key order.
    bool eat_quoted(std::string_view known) {
        skip_space();
        const std::size_t n = known.size();
        if (static_cast<std::size_t>(end_ - at_) < n + 2 || at_[0] != '"' || at_[n + 1] != '"' ||
            !base::same_bytes(at_ + 1, known.data(), n))
            return false;
        at_ += n + 2;
        return true;
    }

    // The writer's own form of a map entry, with nothing between its parts: `quoted` (the key
    // and its colon) and the single digit 0 or 1 before a ',' or '}'. Its code; none, and
    // nothing read, for anything else.
    std::optional<std::uint8_t> writer_entry(std::string_view quoted) {
        const std::size_t n = quoted.size();
        if (static_cast<std::size_t>(end_ - at_) < n + 2 || !base::same_bytes(at_, quoted.data(), n)) return std::nullopt;
        const char digit = at_[n];
        const char after = at_[n + 1];
        if ((digit != '0' && digit != '1') || (after != ',' && after != '}')) return std::nullopt;
        at_ += n + 1;
        return static_cast<std::uint8_t>(digit - '0');
    }

    // A level written as the single digit 0 or 1 (the writer's form); its code, or none.
    std::optional<std::uint8_t> single_digit_level() {
        skip_space();
        if (end_ - at_ < 2 || (at_[0] != '0' && at_[0] != '1')) return std::nullopt;
        const char next = at_[1];
        if (base::is_ascii_digit(next) || next == '.' || next == 'e' || next == 'E') return std::nullopt;
        return static_cast<std::uint8_t>(*at_++ - '0');
    }

    // A number without sign; `whole` says whether it is an integer that fits 64 bits (the
    // parser's unsigned kind). The byte after it must be in the text: a cut number may go on.
    struct Number {
        std::string_view token;
        bool whole = false;
        std::uint64_t unsigned_value = 0;
    };
    std::optional<Number> plain_number() {
        skip_space();
        const char* start = at_;
        if (at_ == end_ || !base::is_ascii_digit(*at_)) return std::nullopt;
        if (*at_ == '0') {
            ++at_;
        } else {
            while (at_ != end_ && base::is_ascii_digit(*at_)) ++at_;
        }
        bool fraction_or_exponent = false;
        if (at_ != end_ && *at_ == '.') {
            fraction_or_exponent = true;
            if (!digits()) return std::nullopt;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            fraction_or_exponent = true;
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (!digits()) return std::nullopt;
        }
        if (at_ == end_ || base::is_ascii_digit(*at_) || *at_ == '.' || *at_ == 'e' || *at_ == 'E') return std::nullopt;
        Number number;
        number.token = std::string_view(start, static_cast<std::size_t>(at_ - start));
        if (!fraction_or_exponent) {
            const auto [ptr, ec] = std::from_chars(start, at_, number.unsigned_value);
            number.whole = ec == std::errc() && ptr == at_;
        }
        return number;
    }

    // true, false or null.
    std::optional<std::string_view> literal() {
        skip_space();
        for (const std::string_view word : {std::string_view("true"), std::string_view("false"), std::string_view("null")}) {
            if (static_cast<std::size_t>(end_ - at_) >= word.size() && std::string_view(at_, word.size()) == word) {
                at_ += word.size();
                return word;
            }
        }
        return std::nullopt;
    }

    char peek() {
        skip_space();
        return at_ == end_ ? '\0' : *at_;
    }

private:
    void skip_space() {
        while (at_ != end_ && is_json_space(*at_)) ++at_;
    }

    bool digits() {
        ++at_;
        const char* start = at_;
        while (at_ != end_ && base::is_ascii_digit(*at_)) ++at_;
        return at_ != start;
    }

    const char* begin_;
    const char* at_;
    const char* end_;
};

// The level code of one map value, as logic_state_of_event gives it.
std::optional<std::uint8_t> level_code(TextCursor& cursor) {
    if (const auto digit = cursor.single_digit_level()) return digit;
    const char c = cursor.peek();
    if (c == '"') {
        const auto text = cursor.plain_string();
        if (!text) return std::nullopt;
        return logic_state_of_text(*text);
    }
    if (base::is_ascii_digit(c)) {
        const auto number = cursor.plain_number();
        if (!number || !number->whole) return std::nullopt;
        return number->unsigned_value == 0 ? 0 : number->unsigned_value == 1 ? 1 : 3;
    }
    const auto word = cursor.literal();
    if (!word) return std::nullopt;
    return *word == "true" ? 1 : *word == "false" ? 0 : 3;
}

using KeyOrder = std::vector<OrderedKey>;

// The signals of the k-th key of a map: the k-th of the last map when the key is the same.
const SignalKeyIndex::value_type* signals_of(std::string_view key, std::size_t k, const SignalKeyIndex& index,
                                             KeyOrder& order) {
    if (k < order.size() && order[k].entry && order[k].entry->first == key) return order[k].entry;
    const auto found = index.find(key);
    const SignalKeyIndex::value_type* entry = found == index.end() ? nullptr : &*found;
    if (k >= order.size()) order.resize(k + 1);
    order[k].entry = entry;
    order[k].quoted = entry ? "\"" + entry->first + "\":" : std::string();
    order[k].one_signal = entry && entry->second.size() == 1;
    order[k].first_signal = order[k].one_signal ? entry->second.front() : 0;
    return entry;
}

bool read_level_map(TextCursor& cursor, const SignalKeyIndex& index, std::size_t signal_count, SampleLevelMap& out,
                    KeyOrder& order) {
    if (!cursor.eat('{')) return false;
    out.by_signal.assign(signal_count, 3);
    out.entries = 0;
    if (cursor.eat('}')) return true;
    for (;;) {
        // Maps list their keys in the same order: the k-th key is matched as bytes first, with
        // its value when the entry is the writer's.
        const std::size_t k = out.entries;
        const SignalKeyIndex::value_type* entry = k < order.size() ? order[k].entry : nullptr;
        if (entry) {
            const OrderedKey& known = order[k];
            if (const auto code = cursor.writer_entry(known.quoted)) {
                if (known.one_signal)
                    out.by_signal[known.first_signal] = *code;
                else
                    for (const auto i : entry->second) out.by_signal[i] = *code;
                ++out.entries;
                if (cursor.eat(',')) continue;
                return cursor.eat('}');
            }
        }
        if (!entry || !cursor.eat_quoted(entry->first)) {
            const auto key = cursor.plain_string();
            if (!key) return false;
            entry = signals_of(*key, k, index, order);
        }
        if (!cursor.eat(':')) return false;
        const auto code = level_code(cursor);
        if (!code) return false;
        // The last of a repeated key wins, as in the event reader.
        if (entry)
            for (const auto i : entry->second) out.by_signal[i] = *code;
        ++out.entries;
        if (cursor.eat(',')) continue;
        return cursor.eat('}');
    }
}

bool read_time_ms(TextCursor& cursor, double& out) {
    const auto number = cursor.plain_number();
    if (!number) return false;
    if (number->whole) {
        out = static_cast<double>(number->unsigned_value);
        return true;
    }
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(number->token.data(), number->token.data() + number->token.size(), value);
    if (ec != std::errc() || ptr != number->token.data() + number->token.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

}  // namespace

std::optional<RawSampleExtent> read_raw_sample(std::string_view text, const SignalKeyIndex& index,
                                           std::size_t signal_count, RecordingSample& out, SampleKeyOrder& order) {
    static constexpr std::array<std::string_view, 4> kKeys = {"index", "time_ms", "values", "drives"};
    TextCursor cursor(text);
    if (!cursor.eat('{')) return std::nullopt;
    // Emptied, not freed: a reused sample keeps its rows' storage.
    out.drives.by_signal.clear();
    out.drives.by_key.clear();
    out.drives.entries = 0;
    std::array<bool, 4> given{};
    for (;;) {
        const auto key = cursor.plain_string();
        if (!key || !cursor.eat(':')) return std::nullopt;
        std::size_t field = kKeys.size();
        for (std::size_t i = 0; i < kKeys.size(); ++i)
            if (*key == kKeys[i]) field = i;
        if (field == kKeys.size() || given[field]) return std::nullopt;
        given[field] = true;
        bool read = false;
        switch (field) {
            case 0: {
                const auto number = cursor.plain_number();
                read = number && number->whole;
                if (read) out.index = number->unsigned_value;
                break;
            }
            case 1: read = read_time_ms(cursor, out.time_ms); break;
            case 2: read = read_level_map(cursor, index, signal_count, out.values, order.values); break;
            default: read = read_level_map(cursor, index, signal_count, out.drives, order.drives); break;
        }
        if (!read) return std::nullopt;
        if (cursor.eat(',')) continue;
        if (!cursor.eat('}')) return std::nullopt;
        break;
    }
    if (!given[0] || !given[1] || !given[2]) return std::nullopt;
    return RawSampleExtent{cursor.offset(), given[3]};
}

}  // namespace qv::formats::qm
