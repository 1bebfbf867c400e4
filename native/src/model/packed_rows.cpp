#include "model/packed_rows.h"

namespace qv::model {

void PackedRows::reserve(std::size_t rows) {
    times_us_.reserve(rows);
    levels_.reserve(rows * width_);
}

void PackedRows::push_back(std::uint64_t time_us, std::span<const std::uint8_t> levels) {
    times_us_.push_back(time_us);
    levels_.insert(levels_.end(), levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(width_));
}

HistorySample PackedRows::operator[](std::size_t row) const {
    HistorySample sample;
    // Samples made from one set of rows live and go together: their levels share the pool's blocks.
    sample.levels = pooled_pin_codes();
    copy_pin_codes(sample.levels, levels(row));
    sample.index = row;
    sample.time_us = times_us_[row];
    return sample;
}

void PackedRows::append_samples(std::size_t first, std::size_t count, std::vector<HistorySample>& out) const {
    out.reserve(out.size() + count);
    for (std::size_t row = first; row < first + count && row < size(); ++row) out.push_back((*this)[row]);
}

}  // namespace qv::model
