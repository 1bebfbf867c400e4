#include "base/json/streamed_token_bounds.h"

namespace qv::base::json {
namespace {

constexpr std::string_view kGapTooLong = "more than 1 MiB of white space or brackets between values";
constexpr std::string_view kValueTooLong = "a single value longer than 16 MiB";

// White space and the structural characters: what lies between strings, numbers and literals.
bool between_values(char c) {
    switch (c) {
        case ' ': case '\t': case '\n': case '\r':
        case '[': case ']': case '{': case '}': case ',': case ':': return true;
        default: return false;
    }
}

}  // namespace

std::optional<std::string_view> StreamedTokenBounds::take(std::string_view bytes) {
    for (const char c : bytes) {
        switch (state_) {
            case State::Gap:
                if (between_values(c)) {
                    if (++run_ > kMaxStreamedGapBytes) return kGapTooLong;
                    continue;
                }
                state_ = c == '"' ? State::String : State::Bare;
                run_ = 1;
                continue;
            case State::String:
                if (c == '\\') state_ = State::StringEscape;
                else if (c == '"') state_ = State::Gap;
                break;
            case State::StringEscape:
                state_ = State::String;
                break;
            case State::Bare:
                if (between_values(c)) {
                    state_ = State::Gap;
                    run_ = 1;
                    continue;
                }
                if (c == '"') state_ = State::String;
                break;
        }
        if (state_ == State::Gap) {
            run_ = 0;  // the closing quote ends the value
            continue;
        }
        if (++run_ > kMaxStreamedValueBytes) return kValueTooLong;
    }
    return std::nullopt;
}

}  // namespace qv::base::json
