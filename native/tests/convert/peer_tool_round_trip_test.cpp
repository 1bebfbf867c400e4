// Round trips through files that other tools write and read: Icarus Verilog's dump of a small
// testbench comes in, and what the converter writes goes out to GTKWave's vcd2fst and sigrok.
#include "convert/conversion_jobs.h"
#include "convert/converted_file_writer.h"
#include "support/simulator_dump.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qv::convert {
namespace {

// The simulator's dump in `dir`.
std::filesystem::path simulate(const std::filesystem::path& dir) {
    auto dump = test::simulate_testbench(dir);
    EXPECT_TRUE(dump) << dump.error();
    return dump ? *dump : dir / "tb.vcd";
}

// The state of every signal at `time`: the last sample at or before it.
const std::string* state_at(const ConvertedWaveform& waveform, u128 time) {
    const std::string* found = nullptr;
    for (const auto& sample : waveform.samples)
        if (sample.time_fs <= time) found = &sample.states;
    return found;
}

std::vector<std::string> sample_rows(const ConvertedWaveform& waveform) {
    std::vector<std::string> rows;
    for (const auto& sample : waveform.samples) rows.push_back(u128_text(sample.time_fs) + " " + sample.states);
    return rows;
}

ConvertedWaveform read_back(const std::filesystem::path& path) {
    auto read = read_conversion_source(path, "");
    EXPECT_TRUE(read) << path << ": " << read.error().text();
    return read ? std::move(*read) : ConvertedWaveform{};
}

ConvertedWaveform convert(const ConvertedWaveform& waveform, const std::filesystem::path& path, ConversionFormat format) {
    auto written = encode_converted_waveform(waveform, path, format);
    EXPECT_TRUE(written) << path << ": " << written.error().text();
    return read_back(path);
}

TEST(PeerToolRoundTrip, SimulatorDumpThroughQmCsvAndVcdKeepsEveryTimestamp) {
    const auto dir = test::fresh_test_dir("convert");
    const auto dump = simulate(dir);
    const std::string text = test::read_file(dump);
    ASSERT_NE(text.find("$timescale\n\t1ps\n$end"), std::string::npos) << "the simulator writes its timescale over lines";

    const auto source = read_back(dump);
    EXPECT_EQ(source.signals,
              (std::vector<std::string>{"tb.bus[1]", "tb.bus[0]", "tb.clk", "tb.data[3]", "tb.data[2]", "tb.data[1]", "tb.data[0]", "tb.en"}));
    // Times in picoseconds from the dump itself, each an exact number of femtoseconds.
    std::vector<std::string> stamps;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("#")) stamps.push_back(u128_text(*parse_u128(line.substr(1)) * 1000));
    std::vector<std::string> times;
    for (const auto& sample : source.samples) times.push_back(u128_text(sample.time_fs));
    EXPECT_EQ(times, stamps);
    EXPECT_EQ(sample_rows(source)[0], "0 zz0xxxx0");
    EXPECT_EQ(sample_rows(source)[3], "6750000 x1001x11");
    EXPECT_EQ(source.warnings.size(), 2u) << "the vector note and the sub-microsecond note";

    const auto qm = convert(source, dir / "from-vcd.qm", ConversionFormat::NativeRecording);
    const auto csv = convert(qm, dir / "from-qm.csv", ConversionFormat::Csv);
    const auto vcd = convert(csv, dir / "from-csv.vcd", ConversionFormat::Vcd);
    for (const auto* copy : {&qm, &csv, &vcd}) {
        EXPECT_EQ(copy->signals, source.signals);
        EXPECT_EQ(sample_rows(*copy), sample_rows(source));
    }
}

TEST(PeerToolRoundTrip, OurVcdReadsInVcd2fstAndSigrokWithoutMismatches) {
    const auto dir = test::fresh_test_dir("convert");
    const auto qm = convert(read_back(simulate(dir)), dir / "recording.qm", ConversionFormat::NativeRecording);
    const auto ours = convert(qm, dir / "ours.csv", ConversionFormat::Csv);
    ASSERT_TRUE(encode_converted_waveform(qm, dir / "ours.vcd", ConversionFormat::Vcd));

    // GTKWave's converter: to FST and back to VCD, then compared at each of our times, X and Z included.
    auto to_fst = test::run_peer_tool("vcd2fst", {(dir / "ours.vcd").string(), (dir / "ours.fst").string()});
    ASSERT_TRUE(to_fst) << to_fst.error();
    auto from_fst = test::run_peer_tool("fst2vcd", {(dir / "ours.fst").string()});
    ASSERT_TRUE(from_fst) << from_fst.error();
    test::write_file(dir / "from-fst.vcd", from_fst->stdout_text);
    const auto gtkwave = read_back(dir / "from-fst.vcd");
    ASSERT_EQ(gtkwave.signals.size(), ours.signals.size());
    for (std::size_t i = 0; i < ours.signals.size(); ++i) EXPECT_EQ(gtkwave.signals[i], "quellmar." + ours.signals[i]);
    std::size_t fst_mismatches = 0;
    for (const auto& sample : ours.samples) {
        const std::string* theirs = state_at(gtkwave, sample.time_fs);
        if (theirs == nullptr || *theirs != sample.states) ++fst_mismatches;
    }
    EXPECT_EQ(fst_mismatches, 0u);

    // sigrok samples each picosecond tick and knows only 0 and 1 (X and Z read as 0).
    auto sigrok = test::run_peer_tool("sigrok-cli", {"-I", "vcd", "-i", (dir / "ours.vcd").string(), "-O", "csv"});
    ASSERT_TRUE(sigrok) << sigrok.error();
    std::istringstream rows(sigrok->stdout_text);
    std::string line;
    while (std::getline(rows, line) && !line.starts_with("logic")) {
    }
    std::size_t tick = 0, sigrok_mismatches = 0;
    for (; std::getline(rows, line); ++tick) {
        const std::string* states = state_at(ours, u128{tick} * 1000);
        std::string expected;
        for (const char state : *states) expected += std::string(expected.empty() ? "" : ",") + (state == '1' ? "1" : "0");
        if (line != expected) ++sigrok_mismatches;
    }
    EXPECT_EQ(sigrok_mismatches, 0u);
    // The last time has no duration, so sigrok's rows end there.
    EXPECT_EQ(u128{tick} * 1000, ours.samples.back().time_fs);
}

TEST(PeerToolRoundTrip, WhatCannotBeHeldExactlyIsRefusedAndNothingIsWritten) {
    const auto dir = test::fresh_test_dir("convert");
    const std::string simulated = test::read_file(simulate(dir));
    const auto declarations = simulated.find("$var");
    struct Case {
        std::string name;
        std::string source;
        ConversionFormat output;
        std::string error;
    };
    const Case cases[] = {
        {"string.vcd", simulated.substr(0, declarations) + "$var string 1 % label $end\n" + simulated.substr(declarations), ConversionFormat::Csv,
         "Unsupported VCD variable type string; real/string/event values are not silently dropped"},
        {"glitch.vcd", simulated + "1\"\n0\"\n", ConversionFormat::Csv,
         "VCD changes a signal more than once at one timestamp; delta-cycle glitches are not silently collapsed"},
        {"attoseconds.csv", "time_ns,a\n0.0000001,1\n", ConversionFormat::Vcd,
         "Sub-femtosecond timestamps are not supported; no rounding was applied"},
        {"far.csv", "time_fs,a\n0,1\n18446744073709551616,0\n", ConversionFormat::Vcd, "VCD timestamp counter exceeds 64 bits"},
    };
    for (const auto& c : cases) {
        test::write_file(dir / c.name, c.source);
        const auto output = dir / ("out-" + c.name + (c.output == ConversionFormat::Vcd ? ".vcd" : ".csv"));
        auto read = read_conversion_source(dir / c.name, "");
        std::string error = read ? "" : read.error().text();
        if (read) {
            auto written = encode_converted_waveform(*read, output, c.output);
            error = written ? "<written>" : written.error().text();
        }
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_FALSE(std::filesystem::exists(output)) << c.name;
    }
}

}  // namespace
}  // namespace qv::convert
