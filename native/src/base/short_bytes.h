#pragma once
// Comparing short byte runs (a JSON key, a few digits) inline a few words at a time, the last
// word overlapping the one before, instead of through a library call per run: the text readers
// compare millions of them.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qv::base {

template <typename Word>
Word word_at(const char* p) {
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

[[gnu::always_inline]] inline bool same_bytes(const char* a, const char* b, std::size_t n) {
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 <= n; i += 8)
            if (word_at<std::uint64_t>(a + i) != word_at<std::uint64_t>(b + i)) return false;
        return word_at<std::uint64_t>(a + n - 8) == word_at<std::uint64_t>(b + n - 8);
    }
    if (n >= 4)
        return word_at<std::uint32_t>(a) == word_at<std::uint32_t>(b) &&
               word_at<std::uint32_t>(a + n - 4) == word_at<std::uint32_t>(b + n - 4);
    if (n >= 2)
        return word_at<std::uint16_t>(a) == word_at<std::uint16_t>(b) &&
               word_at<std::uint16_t>(a + n - 2) == word_at<std::uint16_t>(b + n - 2);
    return n == 0 || *a == *b;
}

}  // namespace qv::base
