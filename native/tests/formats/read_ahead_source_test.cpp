// The read-ahead source must hand over exactly the bytes, end and failure of its source, in
// order, whatever the sizes on either side, and a reader that gives up early must not hang.
#include "formats/qm/read_ahead_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace qv::formats::qm {
namespace {

// A source that hands over `text` in pieces of at most `piece` bytes, then `failure` if any.
ReadAheadSource::Fill pieces_of(const std::string& text, std::size_t piece, std::optional<std::string> failure,
                                std::atomic<int>* calls = nullptr) {
    auto at = std::make_shared<std::size_t>(0);
    return [=](std::span<char> out) -> Result<std::size_t, std::string> {
        if (calls) ++*calls;
        const std::size_t n = std::min({piece, out.size(), text.size() - *at});
        if (n == 0 && failure) return err(*failure);
        std::copy_n(text.data() + *at, n, out.data());
        *at += n;
        return n;
    };
}

// Everything the reader gets, reading `read` bytes at a time, and how it ended.
std::string drain(ReadAheadSource& source, std::size_t read, std::string& ended) {
    std::string got;
    std::string buffer(read, '\0');
    for (;;) {
        auto r = source.read(std::span<char>(buffer.data(), buffer.size()));
        if (!r) {
            ended = r.error();
            return got;
        }
        if (*r == 0) {
            ended = "<end>";
            return got;
        }
        got.append(buffer.data(), *r);
    }
}

TEST(ReadAheadSource, HandsOverTheSameBytesEndAndFailure) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += static_cast<char>('a' + i % 26);
    struct Case {
        std::size_t slots, slot_bytes, piece, read;
    };
    for (const Case c : {Case{2, 1, 1, 1}, Case{2, 7, 5, 3}, Case{4, 64, 1000, 17}, Case{3, 4096, 4096, 65536}}) {
        for (const bool fails : {false, true}) {
            const std::string what = std::to_string(c.slots) + " slots of " + std::to_string(c.slot_bytes) +
                                     ", pieces of " + std::to_string(c.piece) + ", reads of " +
                                     std::to_string(c.read) + (fails ? ", failing" : "");
            ReadAheadSource source(pieces_of(text, c.piece, fails ? std::optional<std::string>("disk gone") : std::nullopt),
                                   c.slots, c.slot_bytes);
            std::string ended;
            EXPECT_EQ(drain(source, c.read, ended), text) << what;
            EXPECT_EQ(ended, fails ? "disk gone" : "<end>") << what;
            // The end and the failure stay where they are.
            char byte = 0;
            auto again = source.read(std::span<char>(&byte, 1));
            EXPECT_EQ(again.ok() ? "<end>" : again.error(), ended) << what;
            if (again.ok()) EXPECT_EQ(*again, 0u) << what;
        }
    }
}

TEST(ReadAheadSource, ReaderThatGivesUpEarlyStopsTheWorker) {
    const std::string text(1 << 20, 'x');
    std::atomic<int> calls{0};
    {
        ReadAheadSource source(pieces_of(text, 100, std::nullopt, &calls), 2, 100);
        char byte = 0;
        ASSERT_EQ(*source.read(std::span<char>(&byte, 1)), 1u);
        // Dropped here with the ring full and most of the source unread.
    }
    const int after_drop = calls.load();
    EXPECT_LE(after_drop, 4);  // the ring's two slots, the one being emptied, and one in flight
}

}  // namespace
}  // namespace qv::formats::qm
