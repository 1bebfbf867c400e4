#pragma once
// Keeps a streamed JSON text within what the parser can hold. The parser's lexer keeps every
// byte it reads from the start of the last string, number or literal until the next one, so
// white space or brackets between values, and any single value, are held whole: a small
// compressed file could expand to gigabytes of blanks and exhaust memory. Watching the bytes
// as they arrive, this refuses a gap between values or a single value that grows beyond a
// bound no real document comes near.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv::base::json {

inline constexpr std::size_t kMaxStreamedGapBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxStreamedValueBytes = std::size_t{16} << 20;
inline constexpr std::string_view kGapTooLongText = "more than 1 MiB of white space or brackets between values";
inline constexpr std::string_view kValueTooLongText = "a single value longer than 16 MiB";

class StreamedTokenBounds {
public:
    // Takes the next bytes of the text; the refusal sentence once a bound is passed.
    std::optional<std::string_view> take(std::string_view bytes);

    // Takes the next bytes when they end a run of whole values read straight from the text
    // (see RawElementTaker) that began at a gap inside the same buffer, far shorter than either
    // bound: no run that starts within them can pass a bound, so only a gap carried into them is
    // checked, and the state left is the one take() would leave, without walking every byte.
    std::optional<std::string_view> take_whole_values(std::string_view bytes);

private:
    enum class State : std::uint8_t { Gap, String, StringEscape, Bare };
    State state_ = State::Gap;
    std::size_t run_ = 0;  // bytes of the current gap or value
};

}  // namespace qv::base::json
