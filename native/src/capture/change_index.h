#pragma once
// A summary of one pin's change words that finds, in a range of words, the first word of each
// level and drive code without reading every word: per node of 64 words (and of 64 nodes, and
// so on up to one root) it keeps the set of states that occur in it, so a range skips whole
// nodes that hold nothing still looked for. About one byte per 64 words. Words leaving the
// front cost in proportion to how many leave: the nodes keep their places and the first word
// moves on, until the nodes before it outweigh the list and it is indexed afresh.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "capture/change_word.h"

namespace qv::capture {

// One bit per state of a change word: bits 0-3 its level 0-3, bits 4-7 its drive code 0-3.
constexpr std::uint8_t state_bits_of(std::uint64_t word) {
    return static_cast<std::uint8_t>((1u << change_word_level(word)) | (1u << (4 + change_word_drive(word))));
}

class ChangeIndex {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // For each state bit, the index of its first word in the range, or kNone.
    using FirstWords = std::array<std::size_t, 8>;

    // Takes the next word of the list; amortised constant time.
    void append(std::uint64_t word);
    // Takes the next words of the list at once; the same index as appending them one by one.
    void append_words(std::span<const std::uint64_t> words);
    // Indexes the whole list afresh.
    void rebuild(std::span<const std::uint64_t> words);
    // Forgets the first `count` words of the list; `rest` is what the list holds after they
    // left, count < size() and rest.size() == size() - count. The same answers as rebuild(rest).
    void drop_front(std::span<const std::uint64_t> rest, std::size_t count);
    void clear();

    // Number of words indexed; the index answers for a list of exactly this many words.
    std::size_t size() const { return size_; }
    bool covers(std::span<const std::uint64_t> words) const { return words.size() == size_; }
    std::size_t memory_bytes() const;

    // The first word of each state in `wanted` among words[begin, end). words must be the
    // list this index covers and begin <= end <= size().
    FirstWords first_words(std::span<const std::uint64_t> words, std::size_t begin, std::size_t end,
                           std::uint8_t wanted) const;

private:
    // levels_[k][j]: the states of places [j × 64^(k+1), (j + 1) × 64^(k+1)); the last level
    // holds the single root. Word i of the list is at place first_ + i; the places before
    // first_ (words that left) hold no states.
    std::vector<std::vector<std::uint8_t>> levels_;
    std::size_t first_ = 0;
    std::size_t size_ = 0;

    // Notes `count` new words with the states `bits`, all in the bottom node of the first.
    void add_to_node(std::uint8_t bits, std::size_t count);
    // Sums the nodes on the path from the first word to the root again from what is left under
    // them, and empties those before them that held only words from [old_first, first_).
    void refresh_front(std::span<const std::uint64_t> words, std::size_t old_first);
    void search(std::span<const std::uint64_t> words, std::size_t level, std::size_t node, std::size_t begin,
                std::size_t end, std::uint8_t& wanted, FirstWords& found) const;
};

}  // namespace qv::capture
