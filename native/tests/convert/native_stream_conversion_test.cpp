// Long native recordings are converted as a stream: the program's own save (its blocks listed)
// and the converter's own output (its exact times after the samples) become VCD and CSV exactly
// as a whole read makes them, in a child whose memory is capped far below what holding the
// samples would take; a save whose block list is wrong converts as one stream; one damaged part
// way is refused with the whole read's sentence and leaves no target.

#include "base/gzip_blocks.h"
#include "convert/conversion_pipe.h"
#include "convert/conversion_writer.h"
#include "convert/exact_time_spool.h"
#include "convert/native_conversion_reader.h"
#include "convert/native_sample_text.h"
#include "convert/sample_spool.h"
#include "formats/qm/block_recording_load.h"
#include "formats/qm/recording_writer.h"
#include "support/capped_child.h"
#include "support/recording_test_support.h"
#include "support/test_files.h"
#include "support/byte_sizes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qv::convert {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kSamples = 300'000;
using qv::test::kMiB;

// The conversion of `bytes` through a whole read, as the converter made it before it streamed:
// the target's text, or the refusal.
std::string whole_conversion(const std::string& bytes, ConversionFormat format) {
    auto waveform = import_native_for_conversion(bytes);
    if (!waveform) return waveform.error().text();
    std::string out;
    auto writer = make_conversion_writer(format, [&out](std::string_view more) { out += more; return true; }, std::nullopt);
    CheckedSink checked(writer.get());
    auto done = stream_waveform(*waveform, checked);
    if (done) done = checked.finish();
    if (done) done = writer->finish();
    return done ? out : done.error().text();
}

// The conversion of the file at `source` to `target` in a child that may grow by far less than
// the whole read of these files takes: "<ok>" or the refusal.
std::string streamed_conversion(const fs::path& source, const fs::path& target, ConversionFormat format) {
    return test::run_in_capped_child(
        [&] {
            auto converted = convert_file({source, "", target, format, std::nullopt, nullptr});
            return converted ? std::string("<ok>") : converted.error().text();
        },
        128 * kMiB);
}

// The program's save of `samples` rows of two pins (all four levels, drives on every third row),
// its blocks listed in its header.
fs::path saved_recording(const fs::path& dir, std::uint64_t samples = kSamples) {
    formats::qm::RecordingWriteInput input;
    input.path = dir / ("saved-" + std::to_string(samples) + ".qm");
    input.device = test::make_device({test::make_pin("A1", "CLK"), test::make_pin("B2", "DATA", model::PinDirection::Bidir)});
    for (std::uint64_t i = 0; i < samples; ++i) {
        model::HistorySample& row = input.tail.emplace_back();
        row.levels = {static_cast<std::uint8_t>(i % 4), static_cast<std::uint8_t>((i / 7) % 4)};
        if (i % 3 == 0) row.drives = {3, static_cast<std::uint8_t>((i / 3) % 3)};
        row.index = i;
        row.time_us = 500 + i * 1000 + i % 7;
    }
    input.sample_count = samples;
    input.source = "generated-test";
    EXPECT_TRUE(formats::qm::write_recording(input, {}).ok());
    return input.path;
}

// The converter's own .qm of a VCD in femtoseconds, so every time needs the exact times the
// converter writes after the samples.
fs::path converted_recording(const fs::path& dir) {
    std::string vcd = "$timescale 1 fs $end\n$scope module top $end\n$var wire 1 ! a $end\n$var wire 1 \" b $end\n"
                      "$var wire 1 # c $end\n$upscope $end\n$enddefinitions $end\n";
    constexpr char kStates[] = "01xz";
    for (std::uint64_t i = 0; i < kSamples; ++i) {
        vcd += '#' + std::to_string(1'000'000'000'000 + i * 1'000'003) + '\n';
        vcd += kStates[i % 4];
        vcd += "!\n";
        if (i % 5 == 0) {
            vcd += kStates[(i / 5) % 4];
            vcd += "\"\n";
        }
        if (i == 0 || i % 11 == 0) {
            vcd += kStates[(i / 11 + 2) % 4];
            vcd += "#\n";
        }
    }
    test::write_file(dir / "source.vcd", vcd);
    const fs::path qm = dir / "converted.qm";
    auto converted = convert_file({dir / "source.vcd", "", qm, ConversionFormat::NativeRecording, std::nullopt, nullptr});
    EXPECT_TRUE(converted) << converted.error().text();
    return qm;
}

// A save of a few blocks with one block's text listed a byte longer than it is: the stream itself
// is whole, so every gzip reader reads it.
fs::path save_with_a_wrong_list(const fs::path& dir) {
    std::string bytes = test::read_file(saved_recording(dir, 40'000));
    const auto member = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()).subspan(8);
    auto index = base::read_gzip_block_index(member);
    EXPECT_TRUE(index && index->blocks.size() > 3);
    if (!index || index->blocks.size() <= 3) return {};
    index->blocks[2].text += 1;
    const auto header = base::gzip_block_header(index->blocks.size(), index->blocks);
    EXPECT_EQ(header.size(), index->header_bytes);
    std::copy(header.begin(), header.end(), bytes.begin() + 8);
    const fs::path path = dir / "wrong-list.qm";
    test::write_file(path, bytes);
    return path;
}

// Exact times put aside give back every time in order: steps of any size, times that fall
// back, times past 64 bits, across the move from memory to the scratch file and back.
TEST(NativeStreamConversion, ExactTimesComeBackInOrderFromMemoryAndScratchFile) {
    const fs::path dir = test::fresh_test_dir("convert");
    std::vector<u128> times;
    u128 time = 0;
    for (std::uint64_t i = 0; i < 3'000'000; ++i) {
        time += i % 1000 == 0 ? (u128{1} << 70) + i : 1'000'003 * (i % 5);
        times.push_back(i % 777'777 == 5 ? time / 3 : time);
    }
    for (const fs::path& folder : {fs::path(), dir}) {
        ExactTimeSpool spool(folder);
        for (const u128 t : times) ASSERT_TRUE(spool.add(t));
        ASSERT_TRUE(spool.rewind());
        for (std::size_t i = 0; i < times.size(); ++i) {
            auto back = spool.next();
            ASSERT_TRUE(back) << i;
            ASSERT_TRUE(*back == times[i]) << i << " " << folder;
        }
    }
    EXPECT_TRUE(fs::is_empty(dir));  // the scratch file had no name
}

// Samples put aside come back as they went in: times that step, fall back or are none, states
// that change a few at a time or all at once, across the move from memory to the scratch file.
TEST(NativeStreamConversion, SamplesComeBackInOrderFromMemoryAndScratchFile) {
    const fs::path dir = test::fresh_test_dir("convert");
    std::vector<SpooledSample> samples;
    std::string states = "01xz?";
    u128 time = 0;
    for (std::uint64_t i = 0; i < 2'000'000; ++i) {
        time += i % 1000 == 0 ? (u128{1} << 70) + i : 1'000'003 * (i % 5);
        states[i % 5] = "01xz"[(i / 5) % 4];
        if (i % 250'000 == 7) states.assign(5, "01"[i % 2]);
        std::optional<u128> kept = time;
        if (i % 777'777 == 5) kept = time / 3;
        if (i % 100'003 == 9) kept.reset();
        samples.push_back({kept, states});
    }
    for (const fs::path& folder : {fs::path(), dir}) {
        SampleSpool spool(folder);
        for (const SpooledSample& sample : samples) ASSERT_TRUE(spool.add(sample.time_fs, sample.states));
        ASSERT_TRUE(spool.rewind());
        SpooledSample back;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            ASSERT_TRUE(spool.next(back)) << i;
            ASSERT_EQ(back.time_fs.has_value(), samples[i].time_fs.has_value()) << i;
            if (back.time_fs) ASSERT_TRUE(*back.time_fs == *samples[i].time_fs) << i << " " << folder;
            ASSERT_EQ(back.states, samples[i].states) << i << " " << folder;
        }
        EXPECT_FALSE(spool.next(back)) << "read past the last sample";
    }
    EXPECT_TRUE(fs::is_empty(dir));  // the scratch file had no name
}

// A sample whose text stops right after a quoted state (the end of what has arrived) is left to
// the event reader, without reading the byte past the text: each text here sits alone in a heap
// block of its own size, so a sanitizer sees any read past it.
TEST(NativeStreamConversion, ASampleCutRightAfterAQuotedStateIsNotReadPastItsEnd) {
    for (const std::string whole : {R"({"time_ms":1,"values":{"a":"1"}})", R"({"time_ms":1,"values":{"a":1},"drives":{"a":"z"}})"}) {
        for (std::size_t cut = 1; cut < whole.size(); ++cut) {
            const std::vector<char> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            NativeSampleReader reader({"a"});
            NativeSampleText sample;
            std::string states(1, '\0');
            EXPECT_FALSE(reader.read(std::string_view(bytes.data(), bytes.size()), sample, &states)) << whole.substr(0, cut);
        }
        NativeSampleReader reader({"a"});
        NativeSampleText sample;
        std::string states(1, '\0');
        EXPECT_EQ(reader.read(whole, sample, &states), whole.size());
    }
}

TEST(NativeStreamConversion, LongRecordingsConvertExactlyInBoundedMemory) {
    const fs::path dir = test::fresh_test_dir("convert");
    const fs::path sources[] = {saved_recording(dir), converted_recording(dir)};
    // The save lists its blocks; both are far longer than one block.
    const std::string saved = test::read_file(sources[0]);
    ASSERT_GT(saved.size(), 24u);
    EXPECT_TRUE(formats::qm::lists_blocks(std::span(reinterpret_cast<const std::uint8_t*>(saved.data()) + 8, 16)));
    for (const fs::path& source : sources) {
        const std::string bytes = test::read_file(source);
        EXPECT_GT(bytes.size(), kMiB) << source;
        for (const auto& [format, extension] : {std::pair{ConversionFormat::Vcd, ".vcd"}, std::pair{ConversionFormat::Csv, ".csv"}}) {
            const fs::path target = dir / (source.stem().string() + extension);
            ASSERT_EQ(streamed_conversion(source, target, format), "<ok>") << target;
            const std::string expected = whole_conversion(bytes, format);
            const std::string got = test::read_file(target);
            EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), std::count(expected.begin(), expected.end(), '\n')) << target;
            EXPECT_TRUE(got == expected) << target << " differs from the whole read's conversion";
        }
    }
}

// The converter reads a save by its listed blocks; a list that does not match its blocks still
// converts, read as the one stream every gzip reader sees.
TEST(NativeStreamConversion, ABlockListThatIsWrongIsReadAsOneStream) {
    const fs::path dir = test::fresh_test_dir("convert");
    const fs::path source = save_with_a_wrong_list(dir);
    ASSERT_FALSE(source.empty());
    const fs::path target = dir / "wrong-list.vcd";
    auto converted = convert_file({source, "", target, ConversionFormat::Vcd, std::nullopt, nullptr});
    ASSERT_TRUE(converted) << converted.error().text();
    EXPECT_TRUE(test::read_file(target) == whole_conversion(test::read_file(source), ConversionFormat::Vcd));
}

TEST(NativeStreamConversion, DamagePartWayIsRefusedAsTheWholeReadRefusesIt) {
    const fs::path dir = test::fresh_test_dir("convert");
    for (const fs::path& source : {saved_recording(dir), converted_recording(dir)}) {
        const std::string bytes = test::read_file(source);
        std::string flipped = bytes;
        for (std::size_t i = bytes.size() * 3 / 5; i < bytes.size() * 3 / 5 + 64; ++i) flipped[i] = static_cast<char>(~flipped[i]);
        const std::pair<const char*, std::string> damaged[] = {{"cut", bytes.substr(0, bytes.size() / 2)}, {"flipped", flipped}};
        for (const auto& [what, broken] : damaged) {
            const fs::path path = dir / (std::string(what) + "-" + source.filename().string());
            test::write_file(path, broken);
            const fs::path target = dir / (std::string(what) + ".vcd");
            const std::string refusal = streamed_conversion(path, target, ConversionFormat::Vcd);
            EXPECT_EQ(refusal, whole_conversion(broken, ConversionFormat::Vcd)) << path;
            EXPECT_TRUE(refusal.starts_with("Invalid compressed QM recording") || refusal.starts_with("Invalid QM JSON")) << refusal;
            EXPECT_FALSE(fs::exists(target)) << path;
        }
    }
}

}  // namespace
}  // namespace qv::convert
