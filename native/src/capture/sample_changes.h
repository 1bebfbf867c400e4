#pragma once
// What the decoder already knows about a batch of kept samples: per sample, the level indices
// whose level or drive may differ from the sample kept before it, with their codes in it. The
// store then looks only at those, without reading either sample's codes again (a frame's samples
// have long left the cache by the time the store takes them).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qv::capture {

struct SampleChanges {
    // Per sample, where its indices start in `pins`; one more entry than samples.
    std::vector<std::uint32_t> begin{0};
    std::vector<std::uint32_t> pins;
    // Per listed index, its level and drive code in the sample (drive 0 when samples have none).
    std::vector<std::uint8_t> levels;
    std::vector<std::uint8_t> drives;
    // Per sample: 1 when its indices hold every pin that differs (more may be listed), 0 when
    // nothing is known and every pin must be compared.
    std::vector<std::uint8_t> known;

    void clear() {
        begin.assign(1, 0);
        pins.clear();
        levels.clear();
        drives.clear();
        known.clear();
    }
    std::size_t samples() const { return known.size(); }
    void add_unknown() {
        known.push_back(0);
        begin.push_back(static_cast<std::uint32_t>(pins.size()));
    }
    // `sample_levels` and `sample_drives` (empty, or as long) are the sample's codes.
    void add(std::span<const std::uint32_t> differing, std::span<const std::uint8_t> sample_levels,
             std::span<const std::uint8_t> sample_drives) {
        for (const std::uint32_t p : differing) {
            pins.push_back(p);
            levels.push_back(sample_levels[p]);
            drives.push_back(sample_drives.empty() ? 0 : sample_drives[p]);
        }
        known.push_back(1);
        begin.push_back(static_cast<std::uint32_t>(pins.size()));
    }
    // Whether sample `i`'s indices are known; they are begin[i] .. begin[i + 1] of the lists.
    bool knows(std::size_t i) const { return i < known.size() && known[i] != 0; }
};

}  // namespace qv::capture
