/*
 * Checks which JSON shapes the recording reader accepts for signals, samples, segments and whole
 * documents, and what values it takes from them. Objects and positional arrays are both valid
 * forms, so each kind is tried in both. Most tests wrap a fragment in an otherwise valid document,
 * so a refusal can be put down to that fragment. The last two tests cover the nesting limit and
 * the mapping of JSON values to logic level codes.
 */
#include "formats/qm/recording_reader.h"

#include <gtest/gtest.h>

namespace qv::formats {
namespace {

// Leaves the samples array open, so whoever appends to it must close the text with ]}. It declares
// one signal, k, so by_signal has a single slot.
const std::string kHead = R"({"schema":"s","signals":[{"key":"k","label":"L","direction":"input"}],"samples":[)";

// Reads a document whose samples array holds `samples`.
bool reads_samples(const std::string& samples) { return qm::read_recording_document_text(kHead + samples + "]}").ok(); }

std::string with_signal(const std::string& signal) {
    return R"({"schema":"s","signals":[)" + signal + R"(],"samples":[]})";
}

TEST(RecordReaders, SignalForms) {
    struct Case {
        std::string signal;
        bool ok;
    };
    // An unknown key is ignored, but a known key given twice is refused. For bsr_cell, null means
    // absent, while 4294967296 is one more than 32 bits can hold and 1.0 is not an integer. A
    // direction may also be an object with the word as key and null as value. The array form must
    // be complete: one element less fails.
    const Case cases[] = {
        {R"({"key":"k","label":"L","direction":"input"})", true},
        {R"({"key":"k","label":"L"})", false},
        {R"({"key":"k","label":"L","direction":"input","bsr_cell":null})", true},
        {R"({"key":"k","label":"L","direction":"input","bsr_cell":4294967296})", false},
        {R"({"key":"k","label":"L","direction":"input","bsr_cell":-1})", false},
        {R"({"key":"k","label":"L","direction":"input","bsr_cell":1.0})", false},
        {R"({"key":"k","key":"k","label":"L","direction":"input"})", false},
        {R"({"key":"k","label":"L","direction":"Input"})", false},
        {R"({"key":"k","label":"L","direction":{"input":null}})", true},
        {R"({"key":"k","label":"L","direction":{"input":1}})", false},
        {R"({"Key":"k","key":"k","label":"L","direction":"input","u":[1,{"a":2}]})", true},
        {R"(["k","L","input",null,null,null,null,null,null,null,null])", true},
        {R"(["k","L","input",null,null,null,null,null,null,null])", false},
    };
    for (const auto& c : cases) EXPECT_EQ(qm::read_recording_document_text(with_signal(c.signal)).ok(), c.ok) << c.signal;
    auto doc = qm::read_recording_document_text(with_signal(R"({"key":"k","label":"L","direction":"input","pin_name":""})"));
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc->signals[0].pin_name, "");  // present and empty, not absent
    EXPECT_FALSE(doc->signals[0].pin_id);
}

TEST(RecordReaders, SampleForms) {
    struct Case {
        std::string sample;
        bool ok;
    };
    // The index must be written as an integer, so 3.0 fails, while time_ms takes whole, fractional
    // and negative numbers but no text. Leaving out drives is fine, yet an explicit null is not.
    // The misspelt timeMs counts as an unknown key, so the sample fails for lack of time_ms. In
    // array form the fourth element, the drives, may be left out, but a fifth is refused.
    const Case cases[] = {
        {R"({"index":3,"time_ms":12,"values":{}})", true},
        {R"({"index":3,"time_ms":-0.5,"values":{}})", true},
        {R"({"index":3,"time_ms":"12","values":{}})", false},
        {R"({"index":3.0,"time_ms":1,"values":{}})", false},
        {R"({"index":3,"time_ms":1,"values":{},"drives":null})", false},
        {R"({"index":3,"timeMs":1,"values":{}})", false},
        {R"({"index":3,"time_ms":1,"values":{},"x":[1,{"a":[]}]})", true},
        {R"([7,1.5,{"k":1}])", true},
        {R"([7,1.5])", false},
        {R"([7,1.5,{},{},1])", false},
    };
    for (const auto& c : cases) EXPECT_EQ(reads_samples(c.sample), c.ok) << c.sample;
    auto doc = qm::read_recording_document_text(kHead + R"([7,12,{"k":"H","k":"low"}])" + "]}");
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc->samples[0].index, 7u);
    EXPECT_EQ(doc->samples[0].time_ms, 12.0);
    EXPECT_EQ(doc->samples[0].values.by_signal, std::vector<std::uint8_t>{0});  // the last of a repeated key wins
    // The three-element array has no drives, which leaves the table empty.
    EXPECT_EQ(doc->samples[0].drives.entries, 0u);
}

TEST(RecordReaders, SegmentsHeaderAndArrayForms) {
    // The argument goes straight into the segments list, so [0,1000] is one segment in array form,
    // not two numbers.
    auto seg = [](const std::string& s) {
        return qm::read_recording_document_text(R"({"schema":"s","signals":[],"samples":[],"segments":[)" + s + "]}");
    };
    auto doc = seg("[0,1000]");
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc->segments[0], (model::CaptureSegment{0, 1000, std::nullopt}));
    EXPECT_FALSE(seg("[0]").ok());
    // The optional third element may be missing or null; a fourth is refused.
    EXPECT_TRUE(seg("[0,1000,null]").ok());
    EXPECT_FALSE(seg("[0,1000,null,5]").ok());
    doc = qm::read_recording_document_text(R"({"schema":"s","signals":[],"samples":[],"device":null})");
    ASSERT_TRUE(doc.ok());
    // A document without a version reads as version 0, and a null device as none.
    EXPECT_EQ(doc->version, 0u);
    EXPECT_FALSE(doc->device);
    // The whole document as an array has eight elements, with the markers sixth; the seven-element
    // one below is refused.
    doc = qm::read_recording_document_text(R"(["s",2,"src",null,[],[5],[],[]])");
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc->markers_us, std::vector<std::uint64_t>{5});
    EXPECT_FALSE(qm::read_recording_document_text(R"(["s",2,"src",null,[],[5],[]])").ok());
    EXPECT_FALSE(qm::read_recording_document_text(R"({"schema":"s","schema":"s","signals":[],"samples":[]})").ok());
}

TEST(RecordReaders, NestingBudgetCountsReadLevelsOnly) {
    // deep(3) gives [[[]]], three levels with nothing inside.
    const auto deep = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // Document, samples list, sample and values map hold four levels: an entry value may open
    // 123 more, and the 128th level in all fails.
    auto in_value = [&](int depth) { return R"({"index":0,"time_ms":0,"values":{"k":)" + deep(depth) + "}}"; };
    EXPECT_TRUE(reads_samples(in_value(123)));
    auto refused = qm::read_recording_document_text(kHead + in_value(124) + "]}");
    ASSERT_FALSE(refused.ok());
    // rfind with position 0 can match only at the start, so this tests how the message begins.
    EXPECT_EQ(refused.error().rfind("recursion limit exceeded", 0), 0u) << refused.error();

    // The values of unknown keys are skipped outside the budget, however deep, and the
    // budget is whole again after them.
    EXPECT_TRUE(reads_samples(R"({"index":0,"time_ms":0,"values":{},"note":)" + deep(5000) + "}"));
    EXPECT_TRUE(qm::read_recording_document_text(R"({"schema":"s","extra":)" + deep(5000) +
                                             R"(,"signals":[{"key":"k","label":"L","direction":"input","u":)" +
                                             deep(5000) + R"(}],"samples":[{"index":0,"time_ms":0,"values":{"k":)" +
                                             deep(123) + "}}]}")
                    .ok());
}

TEST(LogicState, ValuesAndTexts) {
    struct Case {
        const char* json;
        std::uint8_t code;
    };
    // Codes 0 and 1 are low and high, 2 is Z and 3 stands for everything else. Words match in any
    // case shown, but must match whole: " 1" with its blank and the text "true" give 3. Among
    // numbers just the integers 0 and 1 count, so 1.0 gives 3. An odd value does not make the
    // document fail.
    const Case cases[] = {{"false", 0}, {"0", 0},    {"\"0\"", 0},    {"\"l\"", 0},     {"\"Low\"", 0},
                          {"true", 1},  {"1", 1},    {"\"H\"", 1},    {"\"high\"", 1},  {"\"Z\"", 2},
                          {"\"X\"", 3}, {"null", 3}, {"1.0", 3},      {"0.0", 3},       {"\"true\"", 3},
                          {"2", 3},     {"-1", 3},   {"\"unknown\"", 3}, {"[1]", 3},    {"\" 1\"", 3}};
    for (const auto& c : cases) {
        auto doc = qm::read_recording_document_text(kHead + R"({"index":0,"time_ms":0,"values":{"k":)" + c.json + "}}]}");
        ASSERT_TRUE(doc.ok()) << c.json;
        EXPECT_EQ(doc->samples[0].values.by_signal[0], c.code) << c.json;
    }
}

}  // namespace
}  // namespace qv::formats
