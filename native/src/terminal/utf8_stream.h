#pragma once
// Decoding a byte stream that arrives in blocks: a character cut by the end of one block is kept
// and finished by the next; each maximal invalid subsequence (the Unicode recommendation for
// replacement) becomes one U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::terminal {

inline constexpr char32_t kReplacementChar = 0xFFFD;

struct Utf8Step {
    char32_t code_point = kReplacementChar;
    std::size_t length = 0;  // bytes consumed; 0 when the rest is an unfinished but valid start
};

// Decodes the character at the front of `bytes` (not empty).
Utf8Step decode_utf8_step(std::string_view bytes);

// Feeds every decoded character of `carry` + `block` to `emit`, leaving an unfinished valid
// start (at most 3 bytes) in `carry`.
template <typename Emit>
void decode_utf8_stream(std::string& carry, std::string_view block, Emit&& emit) {
    std::string joined;
    std::string_view bytes = block;
    if (!carry.empty()) {
        joined = std::move(carry);
        joined.append(block);
        bytes = joined;
    }
    carry.clear();
    std::size_t at = 0;
    while (at < bytes.size()) {
        const Utf8Step step = decode_utf8_step(bytes.substr(at));
        if (step.length == 0) {
            carry.assign(bytes.substr(at));
            return;
        }
        emit(step.code_point);
        at += step.length;
    }
}

}  // namespace qv::terminal
