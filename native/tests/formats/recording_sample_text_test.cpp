// Samples read straight from the text must come out exactly as the event reader reads them,
// and every refusal must keep its words and position. A source that hands over one byte at a
// time never has a whole element in hand, so it reads every sample through the event reader:
// the same document read in one piece and in pieces must give the same result.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "formats/load_limits.h"
#include "formats/qm/recording_reader.h"

namespace qv::formats {
namespace {

const std::string kSampleTextHead =
    R"({"schema":"s","signals":[{"key":"a","label":"A","direction":"input"},)"
    R"({"key":"b","label":"B","direction":"input"},{"key":"a","label":"A2","direction":"input"}],"samples":[)";
const std::string kFirst = R"({"index":0,"time_ms":0,"values":{"a":0,"b":1}})";

// The document read from a source that hands over `chunk` bytes per call.
Result<qm::WaveformRecording, std::string> read_in_chunks(const std::string& text, std::size_t chunk,
                                                          DenseLevelBudget* budget = nullptr) {
    std::size_t at = 0;
    const base::json::ByteChunkSource source = [&](std::span<char> out) -> Result<std::size_t, std::string> {
        const std::size_t n = std::min({chunk, out.size(), text.size() - at});
        std::copy_n(text.data() + at, n, out.data());
        at += n;
        return n;
    };
    return qm::read_recording_document(source, budget);
}

void expect_same_samples(const qm::WaveformRecording& got, const qm::WaveformRecording& want, const std::string& what) {
    ASSERT_EQ(got.samples.size(), want.samples.size()) << what;
    for (std::size_t i = 0; i < got.samples.size(); ++i) {
        const auto& g = got.samples[i];
        const auto& w = want.samples[i];
        EXPECT_EQ(g.index, w.index) << what;
        EXPECT_EQ(g.time_ms, w.time_ms) << what;
        EXPECT_EQ(g.values.by_signal, w.values.by_signal) << what;
        EXPECT_EQ(g.values.entries, w.values.entries) << what;
        EXPECT_EQ(g.drives.by_signal, w.drives.by_signal) << what;
        EXPECT_EQ(g.drives.entries, w.drives.entries) << what;
    }
}

TEST(RecordingSampleText, WholeAndBytewiseReadsAgree) {
    // Each element follows a plain first one, so the whole read takes it from the text when it can.
    const std::string samples[] = {
        R"({"index":1,"time_ms":0.001,"values":{"a":1,"b":"z"},"drives":{"a":0,"b":"x"}})",
        R"( { "time_ms" : 2.5e1 , "values" : { } , "index" : 18446744073709551615 } )",
        R"({"index":3,"time_ms":3,"values":{"a":"H","b":"low","a":"l"}})",  // the last of a repeated key wins
        R"({"index":4,"time_ms":4,"values":{"a":true,"b":false,"c":1},"drives":{}})",
        R"({"index":5,"time_ms":5,"values":{"a":null,"b":7}})",
        R"({"index":6,"time_ms":6,"values":{"a":"\u0031","b":"é"}})",  // escapes and UTF-8: the event reader's
        R"({"index":7,"time_ms":7,"values":{"a":1.0,"b":-1}})",
        R"({"index":8,"time_ms":18446744073709551616,"values":{}})",  // past 64 bits: a float
        R"({"index":9,"time_ms":1,"values":{},"other":[1,2]})",
        R"([10,10,{"a":1},{"b":0}])",
        R"({"index":11,"time_ms":1,"values":{"a":{"x":1},"b":[0]}})",
        // Refusals.
        R"({"index":-1,"time_ms":0,"values":{}})",
        R"({"index":1.5,"time_ms":0,"values":{}})",
        R"({"index":01,"time_ms":0,"values":{}})",
        R"({"index":1,"time_ms":0})",
        R"({"index":1,"index":2,"time_ms":0,"values":{}})",
        R"({"index":1,"time_ms":1e999,"values":{}})",
        R"({"index":1,"time_ms":"1","values":{}})",
        R"({"index":1,"time_ms":1,"values":{"a":tru}})",
        R"({"index":1,"time_ms":1,"values":{"a":1,}})",
        R"({"index":1,"time_ms":1,"values":[]})",
        R"({"index":1,"time_ms":1,"values":{"a":"ctl)" "\x01" R"("}})",
        R"({"index":1,"time_ms":1,"values":{}},])",
    };
    for (const std::string& sample : samples) {
        // Repeated so that runs of elements, not only single ones, are taken from the text.
        const std::string text = kSampleTextHead + kFirst + "," + sample + "," + sample + "," + sample + "]}";
        const auto bytewise = read_in_chunks(text, 1);
        for (const std::size_t chunk : {std::size_t{7}, std::size_t{64}, text.size()}) {
            const auto got = read_in_chunks(text, chunk);
            const std::string what = sample + " in pieces of " + std::to_string(chunk);
            ASSERT_EQ(got.ok(), bytewise.ok()) << what << (got.ok() ? bytewise.error() : got.error());
            if (!got.ok()) {
                EXPECT_EQ(got.error(), bytewise.error()) << what;
                continue;
            }
            expect_same_samples(*got, *bytewise, what);
        }
        const auto text_read = qm::read_recording_document_text(text);
        ASSERT_EQ(text_read.ok(), bytewise.ok()) << sample;
        if (text_read.ok()) expect_same_samples(*text_read, *bytewise, sample);
        else EXPECT_EQ(text_read.error(), bytewise.error()) << sample;
    }
}

TEST(RecordingSampleText, RefusalAfterSamplesReadFromTheTextKeepsItsPosition) {
    std::string text = kSampleTextHead + kFirst;
    for (int i = 1; i < 50; ++i)
        text += ",\n  " + std::string(R"({"index":)") + std::to_string(i) + R"(,"time_ms":1,"values":{"a":1,"b":0}})";
    // A number cut after its exponent mark: the parser's refusal, on the last sample's line.
    text += ",\n  " + std::string(R"({"index":50,"time_ms":1,"values":{"a":1,"b":0},"drives":{"a":2.5e}})") + "\n]}";
    const auto want = read_in_chunks(text, 1);
    ASSERT_FALSE(want.ok());
    EXPECT_NE(want.error().find("line 51"), std::string::npos) << want.error();
    for (const std::size_t chunk : {std::size_t{100}, text.size()}) {
        const auto got = read_in_chunks(text, chunk);
        ASSERT_FALSE(got.ok());
        EXPECT_EQ(got.error(), want.error());
    }
}

TEST(RecordingSampleText, LevelBudgetRunsOutAtTheSameRow) {
    std::string text = kSampleTextHead + kFirst;
    for (int i = 1; i < 200; ++i)
        text += R"(,{"index":)" + std::to_string(i) + R"(,"time_ms":1,"values":{"a":1},"drives":{"b":0}})";
    text += "]}";
    RecordingLoadLimits limits;
    limits.dense_levels_base = 500;  // room for about 80 samples of two rows of three signals
    limits.dense_levels_per_text_byte = 0;
    DenseLevelBudget whole(limits);
    DenseLevelBudget bytewise(limits);
    const auto got = read_in_chunks(text, text.size(), &whole);
    const auto want = read_in_chunks(text, 1, &bytewise);
    ASSERT_FALSE(want.ok());
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(), want.error());
    EXPECT_TRUE(whole.exceeded());
}

// Documents longer than the reader's buffer: elements cut at its end are read on after more
// text is brought in, and every outcome stays the one of a source that hands over a byte at a
// time (which never has a whole element in hand).
TEST(RecordingSampleText, DocumentsLongerThanTheBufferReadAsBytewise) {
    std::string samples;
    for (int i = 1; i < 4000; ++i)
        samples += ",\n" + std::string(R"({"index":)") + std::to_string(i) + R"(,"time_ms":)" + std::to_string(i) +
                   R"(,"values":{"a":)" + std::to_string(i % 2) + R"(,"b":"z"})" +
                   (i % 7 == 0 ? R"(,"drives":{"a":1})" : "") + "}";
    const std::string body = kSampleTextHead + kFirst + samples;
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"whole", body + "]}"},
        {"a refusal at the end", body + R"(,{"index":1,"time_ms":1,"values":{"a":2.5e}}]})"},
        {"an element the parser reads", body + R"(,[7,7,{"a":1},{"b":0}])" + samples + "]}"},
        {"a gap past its bound", body + "," + std::string(std::size_t{1} << 20, ' ') + kFirst + "]}"},
    };
    for (const Case& c : cases) {
        const auto want = read_in_chunks(c.text, 1);
        for (const std::size_t chunk : {std::size_t{1000}, std::size_t{40000}, c.text.size()}) {
            const auto got = read_in_chunks(c.text, chunk);
            const std::string what = std::string(c.name) + " in pieces of " + std::to_string(chunk);
            ASSERT_EQ(got.ok(), want.ok()) << what << (got.ok() ? want.error() : got.error());
            if (got.ok()) expect_same_samples(*got, *want, what);
            else EXPECT_EQ(got.error(), want.error()) << what;
        }
    }
}

// A source that fails after a long valid run: its failure is what the read reports, and a
// refusal in the text before the failure still comes first.
TEST(RecordingSampleText, SourceFailureAfterALongRunKeepsItsPlace) {
    std::string text = kSampleTextHead + kFirst;
    for (int i = 1; i < 3000; ++i) text += R"(,{"index":1,"time_ms":1,"values":{"a":1,"b":0}})";
    const auto failing_after = [](const std::string& prefix) {
        auto at = std::make_shared<std::size_t>(0);
        return base::json::ByteChunkSource([prefix, at](std::span<char> out) -> Result<std::size_t, std::string> {
            const std::size_t n = std::min(out.size(), prefix.size() - *at);
            if (n == 0) return err(std::string("disk gone"));
            std::copy_n(prefix.data() + *at, n, out.data());
            *at += n;
            return n;
        });
    };
    EXPECT_EQ(qm::read_recording_document(failing_after(text)).error(), "disk gone");
    const std::string refused = text + R"(,{"index":1,"time_ms":1,"values":{"a":tru}})";
    const auto want = read_in_chunks(refused + "]}", 1);
    ASSERT_FALSE(want.ok());
    EXPECT_EQ(qm::read_recording_document(failing_after(refused)).error(), want.error());
}

}  // namespace
}  // namespace qv::formats
