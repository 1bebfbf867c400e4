#include "capture/change_index.h"

#include <algorithm>
#include <bit>

namespace qv::capture {
namespace {

constexpr unsigned kShift = 6;  // 64 children per node

void note_first(std::uint8_t hits, std::size_t at, std::uint8_t& wanted, ChangeIndex::FirstWords& found) {
    wanted = static_cast<std::uint8_t>(wanted & ~hits);
    while (hits) {
        found[static_cast<std::size_t>(std::countr_zero(hits))] = at;
        hits = static_cast<std::uint8_t>(hits & (hits - 1));
    }
}

// One level above `below`: each node the states of its 64 children. Sized as appending one
// node at a time would leave it.
std::vector<std::uint8_t> summarise_level(std::span<const std::uint8_t> below) {
    const std::size_t nodes = (below.size() + 63) >> kShift;
    std::vector<std::uint8_t> level;
    level.reserve(std::bit_ceil(nodes));
    level.resize(nodes, 0);
    for (std::size_t i = 0; i < below.size(); ++i) level[i >> kShift] |= below[i];
    return level;
}

}  // namespace

void ChangeIndex::append(std::uint64_t word) { add_to_node(state_bits_of(word), 1); }

void ChangeIndex::append_words(std::span<const std::uint64_t> words) {
    // The words up to the end of a bottom node share their path to the root: that path is
    // walked once for all of them, with the union of their states.
    std::size_t i = 0;
    while (i < words.size()) {
        const std::size_t room = (std::size_t{1} << kShift) - ((first_ + size_) & ((std::size_t{1} << kShift) - 1));
        const std::size_t count = std::min(room, words.size() - i);
        std::uint8_t bits = 0;
        for (const std::uint64_t word : words.subspan(i, count)) bits = static_cast<std::uint8_t>(bits | state_bits_of(word));
        add_to_node(bits, count);
        i += count;
    }
}

void ChangeIndex::add_to_node(std::uint8_t bits, std::size_t count) {
    std::size_t node = first_ + size_;
    size_ += count;
    for (std::size_t k = 0;; ++k) {
        node >>= kShift;
        if (k == levels_.size()) {
            // A new root over the old one, which has just got a sibling.
            std::uint8_t all = 0;
            if (k > 0)
                for (const std::uint8_t b : levels_[k - 1]) all |= b;
            levels_.emplace_back(1, all);
        }
        auto& level = levels_[k];
        const bool created = node == level.size();
        if (created) level.push_back(0);
        const bool grew = (level[node] & bits) != bits;
        level[node] |= bits;
        // A parent holds every state of its children: nothing new here, nothing new above.
        if (!created && !grew) return;
        if (k + 1 == levels_.size() && level.size() == 1) return;
    }
}

void ChangeIndex::rebuild(std::span<const std::uint64_t> words) {
    clear();
    if (words.empty()) return;
    // Level by level rather than word by word: the same nodes as appending each word.
    const std::size_t nodes = (words.size() + 63) >> kShift;
    std::vector<std::uint8_t> bottom;
    bottom.reserve(std::bit_ceil(nodes));
    bottom.resize(nodes, 0);
    for (std::size_t i = 0; i < words.size(); ++i) bottom[i >> kShift] |= state_bits_of(words[i]);
    levels_.push_back(std::move(bottom));
    while (levels_.back().size() > 1) levels_.push_back(summarise_level(levels_.back()));
    size_ = words.size();
}

void ChangeIndex::drop_front(std::span<const std::uint64_t> rest, std::size_t count) {
    if (count == 0) return;
    if (count >= size_ || rest.size() != size_ - count) {
        rebuild(rest);
        return;
    }
    const std::size_t old_first = first_;
    first_ += count;
    size_ -= count;
    // Once more places lie before the first word than after it, indexing afresh costs no more
    // than the words that left since the last time, and the empty front is given back.
    if (first_ > size_) {
        rebuild(rest);
        return;
    }
    refresh_front(rest, old_first);
}

void ChangeIndex::refresh_front(std::span<const std::uint64_t> words, std::size_t old_first) {
    const std::size_t end = first_ + size_;
    for (std::size_t k = 0; k < levels_.size(); ++k) {
        auto& level = levels_[k];
        const unsigned shift = kShift * static_cast<unsigned>(k + 1);
        const std::size_t node = first_ >> shift;
        std::fill(level.begin() + static_cast<std::ptrdiff_t>(old_first >> shift),
                  level.begin() + static_cast<std::ptrdiff_t>(node), std::uint8_t{0});
        std::uint8_t bits = 0;
        const std::size_t node_end = std::min(end, (node + 1) << shift);
        if (k == 0) {
            for (std::size_t p = first_; p < node_end; ++p) bits = static_cast<std::uint8_t>(bits | state_bits_of(words[p - first_]));
        } else {
            const auto& below = levels_[k - 1];
            const unsigned child_shift = shift - kShift;
            const std::size_t last_child = std::min(below.size(), ((node_end - 1) >> child_shift) + 1);
            for (std::size_t c = first_ >> child_shift; c < last_child; ++c) bits = static_cast<std::uint8_t>(bits | below[c]);
        }
        level[node] = bits;
    }
}

void ChangeIndex::clear() {
    levels_.clear();
    first_ = 0;
    size_ = 0;
}

std::size_t ChangeIndex::memory_bytes() const {
    std::size_t bytes = sizeof(*this);
    for (const auto& level : levels_) bytes += sizeof(level) + level.capacity();
    return bytes;
}

ChangeIndex::FirstWords ChangeIndex::first_words(std::span<const std::uint64_t> words, std::size_t begin,
                                                 std::size_t end, std::uint8_t wanted) const {
    FirstWords found;
    found.fill(kNone);
    end = std::min({end, size_, words.size()});
    if (begin >= end || levels_.empty()) return found;
    search(words, levels_.size() - 1, 0, first_ + begin, first_ + end, wanted, found);
    for (std::size_t& at : found)
        if (at != kNone) at -= first_;
    return found;
}

// begin and end are places, and so are the answers until first_words turns them into words.
void ChangeIndex::search(std::span<const std::uint64_t> words, std::size_t level, std::size_t node,
                         std::size_t begin, std::size_t end, std::uint8_t& wanted, FirstWords& found) const {
    if ((levels_[level][node] & wanted) == 0) return;
    const std::size_t first = node << (kShift * (level + 1));
    const std::size_t from = std::max(begin, first);
    const std::size_t to = std::min(end, first + (std::size_t{1} << (kShift * (level + 1))));
    if (level == 0) {
        for (std::size_t i = from; i < to && wanted; ++i)
            if (const std::uint8_t hits = state_bits_of(words[i - first_]) & wanted) note_first(hits, i, wanted, found);
        return;
    }
    const unsigned child_shift = kShift * static_cast<unsigned>(level);
    const auto& children = levels_[level - 1];
    const std::size_t last_child = std::min(((to - 1) >> child_shift) + 1, children.size());
    for (std::size_t c = from >> child_shift; c < last_child && wanted; ++c)
        if (children[c] & wanted) search(words, level - 1, c, begin, end, wanted, found);
}

}  // namespace qv::capture
