/*
 * Holds an index over a list of change words to the answers got by reading that list word by word.
 * Generated words go into a plain vector and into the index, then the same random ranges and state
 * masks are put to the index and to a slow reference. Each query passes the list as well, so list
 * and index have to be kept in step, which is what covers reports on. The last test leaves
 * appending, trimming and clearing to the history store and checks its index for each pin against
 * the same reference.
 */
#include "capture/change_index.h"

#include "capture/waveform_history.h"
#include "support/waveform_history_probe.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace qv::capture {
namespace {

// Slot b of the result is the position of the first word in [begin, end) whose state bits contain
// bit b, provided wanted contains it too. Positions count from the start of words, not from begin.
// Unwanted bits, states that do not occur and an empty range leave kNone.
ChangeIndex::FirstWords first_words_read_one_by_one(const std::vector<std::uint64_t>& words, std::size_t begin,
                                                    std::size_t end, std::uint8_t wanted) {
    ChangeIndex::FirstWords found;
    // The loop reads kNone as "not found yet", so each slot must hold it before the first word is
    // looked at.
    found.fill(ChangeIndex::kNone);
    for (std::size_t i = begin; i < end; ++i)
        for (std::size_t bit = 0; bit < 8; ++bit)
            if ((state_bits_of(words[i]) & wanted & (1u << bit)) && found[bit] == ChangeIndex::kNone) found[bit] = i;
    return found;
}

// Long runs of one state with rare others, so that whole nodes are skipped and the rare words
// sit at every depth of the index.
std::vector<std::uint64_t> words_with_rare_states(std::size_t n, double rare, std::mt19937_64& random) {
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::vector<std::uint64_t> words;
    words.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The draw is never below 0.0, so with rare at 0.0 the levels just alternate 0, 1, 0, 1
        // under drive 1. A rare draw may still pick the ordinary value.
        const bool odd = chance(random) < rare;
        const auto level = static_cast<std::uint8_t>(odd ? random() % 4 : i % 2);
        const auto drive = static_cast<std::uint8_t>(chance(random) < rare ? random() % 4 : 1);
        words.push_back(make_change_word(i, drive, level));
    }
    return words;
}

TEST(ChangeIndex, FindsTheSameFirstWordsAsReadingEveryWord) {
    std::mt19937_64 random(11);
    // The sizes sit around powers of 64: one below, at and above 64, then 4'097 = 64 * 64 + 1, and
    // 300'000, which is past 64 * 64 * 64 = 262'144.
    for (const std::size_t n : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{4097},
                                std::size_t{300'000}}) {
        for (const double rare : {0.0, 0.0001, 0.01, 0.5}) {
            const auto words = words_with_rare_states(n, rare, random);
            ChangeIndex index;
            for (const auto w : words) index.append(w);
            ASSERT_TRUE(index.covers(words));
            for (int q = 0; q < 200; ++q) {
                // Both ends run from 0 to n inclusive, so empty ranges and ranges that reach the
                // end of the list are drawn too.
                std::size_t begin = random() % (n + 1), end = random() % (n + 1);
                if (begin > end) std::swap(begin, end);
                // The first query asks for all eight bits; the cast keeps the low eight bits of
                // later draws, so a mask may also be 0.
                const auto wanted = static_cast<std::uint8_t>(q == 0 ? 0xFF : random());
                ASSERT_EQ(index.first_words(words, begin, end, wanted),
                          first_words_read_one_by_one(words, begin, end, wanted))
                    << "n " << n << " rare " << rare << " range " << begin << ".." << end;
            }
        }
    }
}

TEST(ChangeIndex, RebuildAndClearFollowTheList) {
    std::mt19937_64 random(5);
    auto words = words_with_rare_states(10'000, 0.001, random);
    ChangeIndex index;
    for (const auto w : words) index.append(w);
    // 4'321 is 67 * 64 + 33, so the words left do not fall into the same groups of 64 as before.
    // The index was not told and still counts 10'000 words against the 5'679 in the list.
    words.erase(words.begin(), words.begin() + 4'321);
    EXPECT_FALSE(index.covers(words));
    index.rebuild(words);
    ASSERT_TRUE(index.covers(words));
    EXPECT_EQ(index.first_words(words, 0, words.size(), 0xFF),
              first_words_read_one_by_one(words, 0, words.size(), 0xFF));
    // About one byte per 64 words.
    EXPECT_LT(index.memory_bytes(), 1'000u);
    index.clear();
    EXPECT_EQ(index.size(), 0u);
    // The range 0..0 is empty, so the cleared index is asked nothing about the words that the
    // vector still holds.
    EXPECT_EQ(index.first_words(words, 0, 0, 0xFF)[0], ChangeIndex::kNone);
}

TEST(ChangeIndex, WordsTakenInChunksIndexAsOneByOne) {
    std::mt19937_64 random(7);
    const auto words = words_with_rare_states(9'000, 0.01, random);
    ChangeIndex one_by_one;
    for (const auto w : words) one_by_one.append(w);
    // Chunks of 7 and 100 end in the middle of a group of 64 words, so a later call has to go on
    // with a group that an earlier one began. The last size hands over the whole list at once.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{100}, words.size()}) {
        ChangeIndex chunked;
        // The last chunk is cut to what is left: with chunks of 64, 140 full ones take 8'960 words
        // and the last has 40.
        for (std::size_t i = 0; i < words.size(); i += chunk)
            chunked.append_words(std::span(words).subspan(i, std::min(chunk, words.size() - i)));
        ASSERT_TRUE(chunked.covers(words)) << chunk;
        // How the words arrived must not show in the size of the index either.
        EXPECT_EQ(chunked.memory_bytes(), one_by_one.memory_bytes()) << chunk;
        for (int q = 0; q < 100; ++q) {
            std::size_t begin = random() % (words.size() + 1), end = random() % (words.size() + 1);
            if (begin > end) std::swap(begin, end);
            const auto wanted = static_cast<std::uint8_t>(random());
            ASSERT_EQ(chunked.first_words(words, begin, end, wanted), one_by_one.first_words(words, begin, end, wanted))
                << "chunk " << chunk << " range " << begin << ".." << end;
        }
    }
}

struct FrontTrimCase {
    const char* name;
    std::size_t start;    // words before the first trim
    std::size_t added;    // words appended before each trim
    std::size_t dropped;  // words leaving the front at each trim
    // Chance of a word drawing a random level, and separately of it drawing a random drive.
    double rare;
};

// Words leave the front of the list over and over, new ones arrive behind: after every trim the
// index answers every question as one built afresh over what the list holds, and the places of
// the words that left do not pile up.
TEST(ChangeIndex, WordsLeavingTheFrontAnswerAsAnIndexBuiltAfresh) {
    // The net change per round decides where a case goes. "across upper nodes" loses 100 words a
    // round and passes 262'144 on its way from 270'000 to 250'000; "growing while trimmed" gains
    // 635. "all but one word" appends empty spans and is over after one round.
    const FrontTrimCase cases[] = {
        {"one word at a time", 5'000, 1, 1, 0.01},
        {"less than a node", 20'000, 40, 37, 0.001},
        {"exactly a node", 10'000, 64, 64, 0.01},
        {"across upper nodes", 270'000, 1'000, 1'100, 0.0001},
        {"shrinking to a few words", 9'000, 3, 500, 0.05},
        {"growing while trimmed", 2'000, 700, 65, 0.02},
        {"all but one word", 4'097, 0, 4'096, 0.5},
    };
    std::mt19937_64 random(13);
    for (const FrontTrimCase& c : cases) {
        // Enough words for 200 rounds are made up front, so the spans taken at next stay inside
        // the vector.
        auto words = words_with_rare_states(c.start + 200 * c.added, c.rare, random);
        std::vector<std::uint64_t> list(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(c.start));
        std::size_t next = c.start;
        ChangeIndex trimmed;
        trimmed.append_words(list);
        // At least one word is always left, and the loop ends when only one is. "shrinking to a
        // few words" has 54 after 18 rounds; the next adds 3, drops 56 instead of 500 and is the
        // last.
        for (int round = 0; round < 200 && list.size() > 1; ++round) {
            trimmed.append_words(std::span(words).subspan(next, c.added));
            list.insert(list.end(), words.begin() + static_cast<std::ptrdiff_t>(next),
                        words.begin() + static_cast<std::ptrdiff_t>(next + c.added));
            next += c.added;
            const std::size_t drop = std::min(c.dropped, list.size() - 1);
            list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(drop));
            // The list is shortened first: drop_front gets the list as it now stands and the
            // number of words that left it.
            trimmed.drop_front(list, drop);
            ASSERT_TRUE(trimmed.covers(list)) << c.name << ", round " << round;

            ChangeIndex afresh;
            afresh.rebuild(list);
            // The fixed 256 bytes leave room when the list is down to a few words and twice a
            // fresh index would be a very tight bound.
            EXPECT_LE(trimmed.memory_bytes(), 2 * afresh.memory_bytes() + 256) << c.name << ", round " << round;
            const std::size_t n = list.size();
            for (int q = 0; q < 40; ++q) {
                std::size_t begin = q == 0 ? 0 : random() % (n + 1), end = q == 0 ? n : random() % (n + 1);
                if (begin > end) std::swap(begin, end);
                const auto wanted = static_cast<std::uint8_t>(q == 0 ? 0xFF : random());
                const auto expected = afresh.first_words(list, begin, end, wanted);
                ASSERT_EQ(trimmed.first_words(list, begin, end, wanted), expected)
                    << c.name << ", round " << round << ", range " << begin << ".." << end;
                // The fresh index against every word: twice a round is enough (the test above
                // holds it against every word on its own), and every query was most of this run.
                if (q < 2) {
                    ASSERT_EQ(expected, first_words_read_one_by_one(list, begin, end, wanted)) << c.name;
                }
            }
        }
    }
}

// Every pin's index answers for its list as it stands after each operation of the store.
void expect_indexes_follow_lists(const WaveformHistory& h, const char* after) {
    // An ASSERT in this helper returns from the helper alone; the calling test goes on with its
    // next step.
    ASSERT_EQ(capture::WaveformHistoryProbe::change_indexes(h).size(), h.change_lists().size()) << after;
    for (std::size_t p = 0; p < h.change_lists().size(); ++p) {
        const auto& list = h.change_lists()[p];
        const ChangeIndex* index = h.change_index(p);
        ASSERT_NE(index, nullptr) << after << ", pin " << p;
        for (std::size_t begin : {std::size_t{0}, list.size() / 3, list.size() / 2})
            ASSERT_EQ(index->first_words(list, begin, list.size(), 0xFF),
                      first_words_read_one_by_one(list, begin, list.size(), 0xFF))
                << after << ", pin " << p;
    }
}

TEST(ChangeIndex, TheStoreKeepsOneInStepWithEachList) {
    std::mt19937_64 random(3);
    WaveformHistory h;
    h.choose_storage_mode(HistoryStorageMode::MemoryOnly);  // rolls over: words leave the front
    // A budget of 0 MiB leaves the minimum of two blocks, here 1'000 samples, so the six batches
    // of 700 below are sure to roll over.
    capture::WaveformHistoryProbe::ram_buffer_mib(h) = 0;
    capture::WaveformHistoryProbe::block_samples(h) = 500;
    std::uint64_t t = 0;
    // t is captured by reference and runs on through the batches, so times keep rising by 10 from
    // one call to the next.
    auto batch = [&](std::size_t n) {
        std::vector<model::HistorySample> samples;
        for (std::size_t i = 0; i < n; ++i, t += 10) {
            std::vector<std::uint8_t> levels(5), drives(5);
            for (std::size_t p = 0; p < 5; ++p) {
                // Pin p draws a new level in about one sample of p + 1 and is 1 otherwise. Pin 0
                // draws in every sample and pin 4 in a fifth of them, so the lists differ in
                // length and are trimmed by different amounts.
                levels[p] = static_cast<std::uint8_t>(random() % (p + 1) == 0 ? random() % 4 : 1);
                drives[p] = static_cast<std::uint8_t>(random() % 8 == 0 ? random() % 4 : 0);
            }
            samples.push_back({model::to_pin_codes(levels), model::to_pin_codes(drives), 0, t});
        }
        return samples;
    };
    h.begin_capture({0, 1, 2, 3, 4}, 0);
    for (int round = 0; round < 6; ++round) h.ingest_batch(batch(700));
    EXPECT_FALSE(h.history_complete());
    expect_indexes_follow_lists(h, "appends and roll-over");
    EXPECT_GT(h.change_index_bytes(), 0u);

    h.begin_capture({0, 2, 6}, 5'000);  // a preserved capture keeps lists and adds one
    // These samples carry five levels, so pin 6 gets no words; its empty list must have an index
    // all the same.
    h.ingest_batch(batch(300));
    expect_indexes_follow_lists(h, "a preserved capture");

    h.load_recording(batch(5'000), {0, 1, 4}, {});
    expect_indexes_follow_lists(h, "a loaded recording");

    h.clear_samples();
    EXPECT_TRUE(capture::WaveformHistoryProbe::change_indexes(h).empty());
    h.begin_capture({0, 1, 2, 3, 4}, 0);  // clearing drops the lists; the next capture makes them
    h.ingest_batch(batch(10));
    expect_indexes_follow_lists(h, "a clear and new samples");

    // A list written directly has no index until the store appends to it again.
    capture::WaveformHistoryProbe::change_lists(h)[0].push_back(make_change_word(t, 0, 2));
    EXPECT_EQ(h.change_index(0), nullptr);
    // Pin 0 draws a level in every sample, so its list gets new words here, and the index must
    // then cover the directly written word as well.
    h.ingest_batch(batch(10));
    expect_indexes_follow_lists(h, "a list written directly");
}

}  // namespace
}  // namespace qv::capture
