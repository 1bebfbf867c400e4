#include "base/json/streamed_token_bounds.h"

#include <array>

#include "base/json/string_scan.h"

namespace qv::base::json {
namespace {

constexpr std::string_view kGapTooLong = kGapTooLongText;
constexpr std::string_view kValueTooLong = kValueTooLongText;

// White space and the structural characters: what lies between strings, numbers and literals.
constexpr std::array<bool, 256> kBetweenValues = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {' ', '\t', '\n', '\r', '[', ']', '{', '}', ',', ':'}) table[c] = true;
    return table;
}();

bool between_values(char c) { return kBetweenValues[static_cast<unsigned char>(c)]; }

}  // namespace

// Runs of one state are skipped in tight loops and counted at once; a bound is checked at the
// end of each run, so a refusal comes within the same piece as before.
std::optional<std::string_view> StreamedTokenBounds::take(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p != end) {
        const char* const start = p;
        switch (state_) {
            case State::Gap:
                while (p != end && between_values(*p)) ++p;
                run_ += static_cast<std::size_t>(p - start);
                if (run_ > kMaxStreamedGapBytes) return kGapTooLong;
                if (p == end) return std::nullopt;
                state_ = *p == '"' ? State::String : State::Bare;
                run_ = 1;
                ++p;
                break;
            case State::String:
                p = find_string_stop(p, end, false);
                run_ += static_cast<std::size_t>(p - start);
                if (run_ > kMaxStreamedValueBytes) return kValueTooLong;
                if (p == end) return std::nullopt;
                if (*p == '"') {
                    state_ = State::Gap;
                    run_ = 0;  // the closing quote ends the value
                } else {
                    state_ = State::StringEscape;
                    if (++run_ > kMaxStreamedValueBytes) return kValueTooLong;
                }
                ++p;
                break;
            case State::StringEscape:
                state_ = State::String;
                ++p;
                if (++run_ > kMaxStreamedValueBytes) return kValueTooLong;
                break;
            case State::Bare:
                while (p != end && !between_values(*p) && *p != '"') ++p;
                run_ += static_cast<std::size_t>(p - start);
                if (run_ > kMaxStreamedValueBytes) return kValueTooLong;
                if (p == end) return std::nullopt;
                if (*p == '"') {
                    state_ = State::String;
                    if (++run_ > kMaxStreamedValueBytes) return kValueTooLong;
                } else {
                    state_ = State::Gap;
                    run_ = 1;
                }
                ++p;
                break;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> StreamedTokenBounds::take_whole_values(std::string_view bytes) {
    std::size_t lead = 0;
    while (lead < bytes.size() && between_values(bytes[lead])) ++lead;
    std::size_t trail = 0;
    while (trail < bytes.size() && between_values(bytes[bytes.size() - 1 - trail])) ++trail;
    // Only white space and brackets, or no gap at the end: not what this shortcut is for.
    if (lead == bytes.size() || trail == 0) return take(bytes);
    if (state_ == State::Gap && run_ + lead > kMaxStreamedGapBytes) return kGapTooLong;
    // After the last value, a gap of the trailing bytes (a closing quote is not counted in it).
    state_ = State::Gap;
    run_ = trail;
    return std::nullopt;
}

}  // namespace qv::base::json
