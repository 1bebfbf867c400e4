#pragma once
// One sample of a native recording read straight from the document's text, in the plain forms
// this program's writers give it: {"index":N,"time_ms":T,"values":{...},"drives":{...}}, its
// members in any order, no white space, keys and states as plain texts. Only what the event
// reader reads to the very same draft is taken; anything else is left to it, which also words
// the refusals.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv::convert {

// What a sample's members hold besides its states; each empty when the sample has no such member.
struct NativeSampleText {
    std::string_view time_ms;  // the number as written
    std::string_view index;    // its compact JSON text
    std::string_view drives;
};

class NativeSampleReader {
public:
    // `keys`: the signals' keys in signal order (distinct).
    explicit NativeSampleReader(const std::vector<std::string>& keys);

    // Reads the element at the start of `text`: its members into `out`, and with `states` its
    // states by signal (kept '\0' where it names none). The element's length, or none when it is
    // not in a plain form or does not end inside `text`.
    std::optional<std::size_t> read(std::string_view text, NativeSampleText& out, std::string* states);

private:
    std::optional<std::size_t> read_values(std::string_view text, std::size_t at, std::string* states);
    std::optional<std::size_t> drives_end(std::string_view text, std::size_t at);

    std::vector<std::string> keys_;
    std::unordered_map<std::string_view, std::uint32_t> signal_of_key_;
    // The keys of the last "values" in order, `"key":` and its signal (-1: none), so the next
    // sample's are matched as bytes.
    std::vector<std::pair<std::string, std::int64_t>> order_;
    // The keys of the last "drives" in order, `"key":`, matched the same way.
    std::vector<std::string> drive_keys_;
};

}  // namespace qv::convert
