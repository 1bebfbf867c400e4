#pragma once
// Bounds a waveform load keeps to, whatever the file claims.

#include <cstddef>
#include <cstdint>

namespace qv::formats {

// Signals a recording may hold, as many as a VCD may declare: every step after a load (the
// rows, the names, the lanes) is done per signal, so a file of a million is refused as its
// list is read.
inline constexpr std::size_t kMaxRecordingSignals = 20'000;

struct RecordingLoadLimits {
    // Decoded bytes of a native recording's JSON read for nothing the load keeps: the head
    // (device, signals, segments, markers) and the text around the rows. Past this the decoded
    // text may only grow with the level codes the load holds, so a recording of any length
    // this program wrote reads back, while a small file that inflates to white space or to
    // data the load drops is stopped here rather than inflated for minutes.
    std::uint64_t decompressed_base_bytes = std::uint64_t{1024} << 20;
    // Decoded bytes allowed per level code held. A written sample spends a key and a few bytes
    // on each level of its "values" and "drives", and each is held twice (the row read and the
    // row kept), so keys of some 500 bytes still fit; data the load drops earns nothing.
    std::uint64_t decompressed_bytes_per_level = 256;

    // Decoded bytes a load may have read once `levels` codes are held.
    std::uint64_t decompressed_allowance(std::uint64_t levels) const {
        const unsigned __int128 allowed =
            static_cast<unsigned __int128>(decompressed_bytes_per_level) * levels + decompressed_base_bytes;
        return allowed > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(allowed);
    }

    // Level codes held in dense rows: one per signal for each sample read, one per pin for each
    // converted sample. Their total may reach this base plus so many per byte of JSON text read,
    // so rows that cost far more than their text (thousands of signals with empty samples, a
    // device of many pins under a tiny file) are refused before they are allocated. A written
    // recording spends several bytes of text per signal and at least 40 per sample, so with the
    // factor below even one watched pin of a 5,000-pin device stays within the budget.
    std::uint64_t dense_levels_base = std::uint64_t{16} << 20;
    std::uint64_t dense_levels_per_text_byte = 128;
};

// The running count of dense level codes of one load, against its text.
class DenseLevelBudget {
public:
    explicit DenseLevelBudget(const RecordingLoadLimits& limits)
        : base_(limits.dense_levels_base), per_byte_(limits.dense_levels_per_text_byte) {}

    void count_text(std::uint64_t bytes) { text_bytes_ += bytes; }

    // Reserves `levels` more codes; false, and exceeded() from then on, when they do not fit.
    bool take(std::uint64_t levels) {
        const unsigned __int128 allowed = static_cast<unsigned __int128>(per_byte_) * text_bytes_ + base_;
        if (exceeded_ || static_cast<unsigned __int128>(taken_) + levels > allowed) {
            exceeded_ = true;
            return false;
        }
        taken_ += levels;
        return true;
    }
    // Whether take(levels) would succeed, without taking.
    bool fits(std::uint64_t levels) const {
        const unsigned __int128 allowed = static_cast<unsigned __int128>(per_byte_) * text_bytes_ + base_;
        return !exceeded_ && static_cast<unsigned __int128>(taken_) + levels <= allowed;
    }
    bool exceeded() const { return exceeded_; }
    std::uint64_t taken() const { return taken_; }

private:
    std::uint64_t base_;
    std::uint64_t per_byte_;
    std::uint64_t text_bytes_ = 0;
    std::uint64_t taken_ = 0;
    bool exceeded_ = false;
};

}  // namespace qv::formats
