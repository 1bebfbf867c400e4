// How far a compressed recording may inflate: past a base for the head, only as far as the rows
// the load keeps. A long capture this program wrote reads back however large its text; text the
// load drops is stopped at the base.

#include <gtest/gtest.h>

#include "base/gzip_member.h"
#include "formats/qm/recording_document.h"
#include "formats/qm/recording_load.h"
#include "formats/qm/recording_writer.h"
#include "support/hostile_recordings.h"
#include "support/recording_test_support.h"

namespace qv::formats {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

RecordingLoadLimits small_base(std::uint64_t mib) {
    RecordingLoadLimits limits;
    limits.decompressed_base_bytes = mib * kMiB;
    return limits;
}

std::string native(std::string_view json) {
    std::string out(reinterpret_cast<const char*>(qm::kRecordingMagic), 8);
    base::GzipMemberWriter w(
        [&](std::span<const std::uint8_t> b) {
            out.append(reinterpret_cast<const char*>(b.data()), b.size());
            return true;
        },
        1);
    w.write(json);
    w.finish();
    return out;
}

std::string load_message(const std::string& bytes, const RecordingLoadLimits& limits) {
    auto r = qm::read_recording_bytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                                      std::nullopt, limits);
    return r.ok() ? std::string("<ok>") : r.error().message();
}

// The decoded length a gzip member's trailer gives (modulo 4 GiB).
std::uint32_t decoded_length(const std::string& file) {
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= std::uint32_t{static_cast<std::uint8_t>(file[file.size() - 4 + i])} << (8 * i);
    return n;
}

TEST(RecordingExpansion, ALongWrittenCaptureReadsBackFarPastTheBase) {
    // Pins named as boundary-scan files name them, two with long custom names, every pin with
    // levels and drives in every sample: the writer's widest text per level.
    std::vector<model::Pin> pins;
    for (int p = 0; p < 48; ++p) {
        pins.push_back(test::make_pin("IO_L" + std::to_string(p) + "P_T1_MRCC_14", "IO_L" + std::to_string(p) + "P_T1_MRCC_14",
                                      model::PinDirection::Bidir));
        if (p % 24 == 5) pins.back().custom_name = std::string(400, 'n') + std::to_string(p);
    }
    qm::RecordingWriteInput input;
    const test::TempFolder dir;
    input.path = dir.path() / "long.qm";
    input.device = test::make_device(std::move(pins));
    for (std::uint64_t i = 0; i < 6000; ++i) {
        model::HistorySample s;
        for (std::size_t p = 0; p < 48; ++p) {
            s.levels.push_back(static_cast<std::uint8_t>((i >> (p % 7)) % 4));
            s.drives.push_back(static_cast<std::uint8_t>((i + p) % 3));
        }
        s.index = i;
        s.time_us = i * 1000;
        input.tail.push_back(std::move(s));
    }
    input.sample_count = input.tail.size();
    ASSERT_TRUE(qm::write_recording(input, {}).ok());

    const std::string file = test::read_file(input.path);
    EXPECT_GT(decoded_length(file), 16 * kMiB);  // far past the 1 MiB base below
    LoadProgress progress;
    auto loaded = qm::read_recording_file(input.path, std::nullopt, progress, small_base(1));
    ASSERT_TRUE(loaded.ok()) << loaded.error().message();
    ASSERT_EQ(loaded->samples.size(), input.tail.size());
    EXPECT_TRUE(loaded->samples == input.tail);
}

// Each document is valid and loads once the base covers it: with a base of 1 MiB the text it
// spends on nothing the load keeps is what refuses it.
TEST(RecordingExpansion, TextTheLoadDropsIsStoppedAtTheBase) {
    const std::string head = test::kRecordingHead + test::recording_signals(1, "s");
    const auto samples = [](std::size_t n, const std::string& values, const std::string& after) {
        std::string list = R"(,"samples":[)";
        for (std::size_t i = 0; i < n; ++i)
            list += (i ? "," : "") + std::string(R"({"index":)") + std::to_string(i) + R"(,"time_ms":)" +
                    std::to_string(i) + R"(,"values":{"s0":1)" + values + "}}" + after;
        return list + "]}";
    };
    std::string unknown_keys;
    for (int k = 0; k < 5; ++k) unknown_keys += R"(,"x)" + std::to_string(k) + R"(":")" + std::string(2000, 'a') + "\"";
    std::string repeated_key;
    for (int k = 0; k < 2000; ++k) repeated_key += R"(,"s0":0)";
    std::string numbers = R"({"extra":[0)";
    for (std::size_t k = 0; k < kMiB; ++k) numbers += ",0";
    numbers += "]," + head.substr(1);

    struct Case {
        const char* name;
        std::string json;
    };
    const Case cases[] = {
        {"white space between samples", head + samples(300, "", std::string(10000, ' '))},
        {"keys no signal has", head + samples(300, unknown_keys, "")},
        {"one key repeated", head + samples(300, repeated_key, "")},
        {"an unknown member of numbers", numbers + samples(2, "", "")},
    };
    for (const Case& c : cases) {
        const std::string file = native(c.json);
        EXPECT_GT(c.json.size(), 2 * kMiB) << c.name;
        EXPECT_EQ(load_message(file, small_base(1)), "Compressed Quellmar waveform expands beyond the 1 MiB load limit")
            << c.name;
        EXPECT_EQ(load_message(file, small_base(64)), "<ok>") << c.name;
    }
}

}  // namespace
}  // namespace qv::formats
