#pragma once
// Level rows kept packed: a time and the same number of level codes per row, no drives, each
// row's index its position. A VCD import holds its rows this way (some 16 bytes a row for eight
// signals, against about 90 as samples) and they become samples a batch at a time where they go.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/history_sample.h"

namespace qv::model {

class PackedRows {
public:
    PackedRows() = default;
    explicit PackedRows(std::size_t width) : width_(width) {}

    std::size_t width() const { return width_; }
    std::size_t size() const { return times_us_.size(); }
    bool empty() const { return times_us_.empty(); }
    // Room for `rows` rows; only the pages the rows fill are touched.
    void reserve(std::size_t rows);
    // `levels` holds width() codes.
    void push_back(std::uint64_t time_us, std::span<const std::uint8_t> levels);

    std::uint64_t time_us(std::size_t row) const { return times_us_[row]; }
    std::span<const std::uint8_t> levels(std::size_t row) const { return {levels_.data() + row * width_, width_}; }
    // The row as a sample, its levels from the pin-code pool.
    HistorySample operator[](std::size_t row) const;
    HistorySample front() const { return (*this)[0]; }
    HistorySample back() const { return (*this)[size() - 1]; }
    // Appends rows [first, first + count) to `out` as samples.
    void append_samples(std::size_t first, std::size_t count, std::vector<HistorySample>& out) const;

    // The storage reserved, for memory advice.
    std::span<std::uint64_t> time_storage() { return {times_us_.data(), times_us_.capacity()}; }
    std::span<std::uint8_t> level_storage() { return {levels_.data(), levels_.capacity()}; }

private:
    std::size_t width_ = 0;
    std::vector<std::uint64_t> times_us_;
    std::vector<std::uint8_t> levels_;
};

}  // namespace qv::model
