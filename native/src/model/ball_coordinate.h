#pragma once
// Package ball names such as "A1" or "AA12": a run of row letters and a column number, and the
// rank that orders rows the way package drawings do (A..Z, then AA, AB, ...).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::model {

struct BallCoordinate {
    std::string row;  // ASCII capitals
    std::uint32_t column = 0;  // 1 and up

    friend bool operator==(const BallCoordinate&, const BallCoordinate&) = default;
};

// A pin number read as a ball: surrounding white space is ignored, the letters may be of either
// case and the column may carry leading zeros ("a01" is A1). Anything else, a column of 0 or one
// past 32 bits gives none.
std::optional<BallCoordinate> parse_ball_coordinate(std::string_view number);

// A is 1, Z is 26, AA is 27: base-26 with saturation, so very long labels share the top rank.
std::uint64_t ball_row_rank(std::string_view row);

}  // namespace qv::model
