#pragma once
// The distinct change times of one Bus's members, merged once and kept in step with their
// change lists, so that a Bus row over a long window counts and picks its value times by
// position instead of merging every member word in view each frame. Eight bytes per distinct
// time.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qv::capture {

class BusTimeline {
public:
    // Follows the members' lists as the capture store changes them: nothing to do when they are
    // as last seen; only the new words merged in when words were appended; built afresh when the
    // members changed or a list lost words or was replaced. Call it once per frame before the
    // Bus row's query; a list rewritten in place to the same length and ends needs rebuild().
    void refresh(std::span<const std::optional<std::size_t>> members, std::span<const std::vector<std::uint64_t>> store);
    void rebuild(std::span<const std::optional<std::size_t>> members, std::span<const std::vector<std::uint64_t>> store);

    // True when the timeline was last refreshed for these members and these lists as they are now.
    bool covers(std::span<const std::optional<std::size_t>> members, std::span<const std::vector<std::uint64_t>> store) const;

    // Every time at which some member's list has a word, ascending, each once.
    std::span<const std::uint64_t> times() const { return times_; }
    std::size_t memory_bytes() const;

private:
    // What a member's list looked like when last merged: a list that still starts with the same
    // word and holds the same word at the old end has only grown.
    struct Seen {
        std::size_t size = 0;
        std::uint64_t first = 0, last = 0;
    };
    std::vector<std::optional<std::size_t>> members_;
    std::vector<Seen> seen_;
    std::vector<std::uint64_t> times_;
};

}  // namespace qv::capture
