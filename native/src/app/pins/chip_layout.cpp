/*
 * Turns pin numbers into what a package drawing needs: a ball grid with a hashed lookup, or a
 * plain pin table when too few numbers parse as balls. The pins are parsed first and the row
 * labels ranked next, because a ball's key holds its row's place in the ranked list. Lookups build
 * the same key.
 */
#include "app/pins/chip_layout.h"

#include "model/ball_coordinate.h"

#include <algorithm>
#include <map>
#include <set>

namespace qv::app {
namespace {

// The column fills the low 32 bits and the row index the high ones: row 2, column 5 gives
// 0x200000005.
std::uint64_t ball_key(std::size_t row, std::uint32_t column) {
    return (static_cast<std::uint64_t>(row) << 32) | column;
}

struct ParsedBall {
    model::BallCoordinate ball;
    std::size_t pin;
};

}  // namespace

ChipCounts chip_counts(std::span<const model::Pin> pins) {
    ChipCounts counts;
    counts.pins = pins.size();
    for (const auto& pin : pins) {
        if (model::direction_is_signal(pin.direction)) ++counts.io;
        if (pin.bsr_cell) ++counts.boundary_cells;
    }
    return counts;
}

std::optional<std::size_t> ChipLayout::pin_at(std::size_t row, std::uint32_t column) const {
    const auto found = balls.find(ball_key(row, column));
    if (found == balls.end()) return std::nullopt;
    return found->second;
}

ChipLayout chip_layout(std::span<const model::Pin> pins) {
    ChipLayout layout;
    std::vector<ParsedBall> parsed;
    std::set<std::string> row_labels;
    std::set<std::uint32_t> columns;
    for (std::size_t i = 0; i < pins.size(); ++i) {
        auto ball = model::parse_ball_coordinate(pins[i].number);
        if (!ball) continue;
        row_labels.insert(ball->row);
        columns.insert(ball->column);
        parsed.push_back({std::move(*ball), i});
    }
    layout.parsed_balls = parsed.size();
    // Integer division rounds the threshold down, so 10 pins need 7 balls. One pin needs 0, which
    // is why having no ball at all is tested separately.
    if (row_labels.empty() || parsed.size() < pins.size() * 3 / 4) return layout;

    layout.view = PackageView::BallMap;
    // The set is in byte order, so labels whose rank saturates keep that order.
    layout.rows.assign(row_labels.begin(), row_labels.end());
    std::stable_sort(layout.rows.begin(), layout.rows.end(), [](const std::string& a, const std::string& b) {
        return model::ball_row_rank(a) < model::ball_row_rank(b);
    });
    layout.columns.assign(columns.begin(), columns.end());

    std::map<std::string, std::size_t, std::less<>> row_index;
    for (std::size_t r = 0; r < layout.rows.size(); ++r) row_index.emplace(layout.rows[r], r);
    layout.balls.reserve(parsed.size());
    for (const auto& entry : parsed) {
        // The at() lookup finds its row, since each parsed ball also put its label into
        // row_labels.
        layout.balls.insert_or_assign(ball_key(row_index.at(entry.ball.row), entry.ball.column), entry.pin);
    }
    return layout;
}

}  // namespace qv::app
