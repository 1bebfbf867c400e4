/*
 * Splits a pin number into row letters and a column, and ranks rows for sorting. Parsing
 * capitalises the letters, which the rank relies on.
 */
#include "model/ball_coordinate.h"

#include "base/ascii_text.h"
#include "base/saturating.h"
#include "base/unicode_text.h"


namespace qv::model {
namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::optional<BallCoordinate> parse_ball_coordinate(std::string_view number) {
    const std::string_view text = base::trim_unicode_space(number);
    std::size_t letters = 0;
    while (letters < text.size() && is_ascii_letter(text[letters])) ++letters;
    // Both parts are required: "12" has no letters and "AB" no column.
    if (letters == 0 || letters == text.size()) return std::nullopt;
    const auto column = base::parse_ascii_u32(text.substr(letters));
    if (!column || *column == 0) return std::nullopt;
    return BallCoordinate{base::ascii_upper(text.substr(0, letters)), *column};
}

std::uint64_t ball_row_rank(std::string_view row) {
    std::uint64_t rank = 0;
    for (char c : row) {
        // 'A' is 65 in ASCII, so it counts as 1. "AB" gives 1, then 1 * 26 + 2 = 28.
        const auto letter = static_cast<std::uint64_t>(static_cast<unsigned char>(c)) - 64;
        rank = base::sat_add(base::sat_mul(rank, 26), letter);
    }
    return rank;
}

}  // namespace qv::model
