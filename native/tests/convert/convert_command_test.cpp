// The command-line converter run as a process, the way a script runs it.
#include "convert/conversion_jobs.h"
#include "platform/process.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

namespace qv::convert {
namespace {

// What one run of the tool leaves behind. `status` stays empty when the process could not be run
// at all, and an empty optional never equals an exit code, so the callers' status checks fail too
// instead of passing by accident.
struct Ran {
    std::optional<int> status;
    std::string out;
    std::string err;
};

// Arguments go to the tool as a list, so an empty list is a run with none and a path needs no
// quoting. The output strings are moved out of the captured result.
Ran run_tool(std::vector<std::string> args) {
    platform::SpawnOptions spawn;
    spawn.program = QV_CONVERT_TOOL_PATH;
    spawn.args = std::move(args);
    auto ran = platform::run_captured(spawn);
    EXPECT_TRUE(ran) << "the tool could not be run";
    // EXPECT_TRUE records the failure but lets the function go on, so this return keeps the next
    // line from reading a result that is not there.
    if (!ran) return {};
    return {ran->status.code, std::move(ran->stdout_text), std::move(ran->stderr_text)};
}

// Puts a waveform's samples into text such as "1500000 1x", one state per signal in signal order,
// so that a whole table compares at once and a mismatch prints readably.
std::vector<std::string> tool_rows(const ConvertedWaveform& waveform) {
    std::vector<std::string> rows;
    for (const auto& sample : waveform.samples) rows.push_back(u128_text(sample.time_fs) + " " + sample.states);
    return rows;
}

TEST(ConvertCommand, ConvertsByExtensionAndSaysWhereItSaved) {
    const auto dir = test::fresh_test_dir("convert");
    // 1.5 ns is 1,500,000 fs, a time that whole nanoseconds could not hold; z and x are there to
    // show that neither is flattened to 0 or 1 on the way.
    test::write_file(dir / "in.csv", "time_ns,a,b\n0,0,z\n1.5,1,x\n");
    const auto vcd = dir / "out.vcd";
    const auto ran = run_tool({(dir / "in.csv").string(), vcd.string()});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "Saved: " + vcd.string() + "\n");
    // Times finer than a microsecond carry the converter's note, as in the window.
    EXPECT_NE(ran.err.find("Warning: The converter preserves X/Z"), std::string::npos) << ran.err;
    // Read back in this process through the library's reader, so the check covers names, times and
    // states without depending on how the VCD is laid out.
    auto back = read_conversion_source(vcd, "");
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(back->signals, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(tool_rows(*back), (std::vector<std::string>{"0 0z", "1500000 1x"}));

    // On through a recording, keeping only the signals the filter names (with the option last).
    const auto qm = dir / "filtered.qm";
    // The source is now the VCD written above. Dropping `a` removes the first state of each row:
    // "1500000 1x" becomes "1500000 x", while the times stay.
    const auto filtered = run_tool({vcd.string(), qm.string(), "--signals", "b"});
    EXPECT_EQ(filtered.status, 0) << filtered.err;
    EXPECT_EQ(filtered.out, "Saved: " + qm.string() + "\n");
    auto kept = read_conversion_source(qm, "");
    ASSERT_TRUE(kept) << kept.error().text();
    EXPECT_EQ(kept->signals, std::vector<std::string>{"b"});
    EXPECT_EQ(tool_rows(*kept), (std::vector<std::string>{"0 z", "1500000 x"}));

    // A table sigrok wrote, to CSV.
    const auto sigrok = std::filesystem::path(QV_TEST_FIXTURES) / "convert" / "sigrok" / "demo-5GHz-units.csv";
    const auto csv = dir / "from-sigrok.csv";
    // The option also works in its `=` form and ahead of the paths. With nothing after the sign it
    // filters nothing: both channels arrive, and this CSV source is not refused as one with a real
    // filter is.
    const auto from_sigrok = run_tool({"--signals=", sigrok.string(), csv.string()});
    EXPECT_EQ(from_sigrok.status, 0) << from_sigrok.err;
    auto table = read_conversion_source(csv, "");
    ASSERT_TRUE(table) << table.error().text();
    EXPECT_EQ(table->signals, (std::vector<std::string>{"D0", "D1"}));
    EXPECT_EQ(tool_rows(*table), (std::vector<std::string>{"200000 10", "400000 01", "600000 01", "800000 01"}));
}

// A dump mixing real and digital variables converts its digital signals and names the real ones
// in a warning, which does not fail the run.
TEST(ConvertCommand, RealVariablesAreListedInAWarning) {
    const auto dir = test::fresh_test_dir("convert");
    // The dump uses `#` as the identifier code of `t` as well as the mark of a time, so `r0 #` has
    // to be read as a value change and `#0` as a timestamp.
    test::write_file(dir / "mixed.vcd",
                     "$timescale 1 us $end\n$scope module tb $end\n$var real 64 ! vref $end\n$var wire 1 \" clk $end\n"
                     "$var realtime 64 # t $end\n$upscope $end\n$enddefinitions $end\n#0\nr3.3 !\n0\"\nr0 #\n#1\n1\"\nr1.5 !\n");
    const auto csv = dir / "mixed.csv";
    const auto ran = run_tool({(dir / "mixed.vcd").string(), csv.string()});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "Saved: " + csv.string() + "\n");
    EXPECT_EQ(ran.err, "Warning: VCD real variables were not converted: tb.vref, tb.t\n");
    // One tick is 1 us, so `#1` becomes 1000000000 fs. The real values set at both times leave no
    // column and no extra row.
    EXPECT_EQ(test::read_file(csv), "time_fs,\"tb.clk\"\n0,0\n1000000000,1\n");
}

// Covers refusals over the files themselves: exit status 1, one message on the error stream,
// nothing on standard output, and no target created or altered.
TEST(ConvertCommand, RefusalsLeaveTheTargetAsItWas) {
    const auto dir = test::fresh_test_dir("convert");
    test::write_file(dir / "good.csv", "time_us,a\n0,1\n");
    test::write_file(dir / "bad.csv", "time_us,a\n0,1\n1,H\n");
    test::write_file(dir / "kept.vcd", "someone's file");
    // The content is a valid table, so the refusal can come from the extension alone.
    test::write_file(dir / "notes.txt", "time_us,a\n0,1\n");
    const auto path = [&](const char* name) { return (dir / name).string(); };
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // Each case has a target of its own, which lets the checks after the loop tell which refusal
    // left a file behind. The target must stay the second argument, as `args[1]` labels the
    // failures.
    const Case cases[] = {
        {{path("good.csv"), path("kept.vcd")}, 1,
         "Cannot create " + path("kept.vcd") + ". Choose a new filename; existing files are never overwritten: File exists (os error 17)\n"},
        {{path("bad.csv"), path("out1.vcd")}, 1,
         "CSV row 3: Invalid digital state \"H\"; expected 0, 1, X or Z (blank is not Z)\n"},
        {{path("notes.txt"), path("out2.vcd")}, 1, "Choose a .qm, .qmwave, .csv or .vcd file\n"},
        {{path("good.csv"), path("out3.bin")}, 1, "Choose a .qm, .qmwave, .csv or .vcd file\n"},
        {{path("missing.csv"), path("out4.vcd")}, 1, "Unable to open " + path("missing.csv") + ": No such file or directory\n"},
        {{path("good.csv"), path("out5.vcd"), "--signals", "a"}, 1, "The signal filter applies only to a VCD source\n"},
    };
    for (const auto& c : cases) {
        const auto ran = run_tool(c.args);
        EXPECT_EQ(ran.status, c.status) << c.args[1];
        EXPECT_EQ(ran.err, c.err) << c.args[1];
        EXPECT_EQ(ran.out, "") << c.args[1];
    }
    // This target existed beforehand, so its content is compared; the others must not exist at
    // all.
    EXPECT_EQ(test::read_file(dir / "kept.vcd"), "someone's file");
    for (const char* made : {"out1.vcd", "out2.vcd", "out3.bin", "out4.vcd", "out5.vcd"})
        EXPECT_FALSE(std::filesystem::exists(dir / made)) << made;
}

// A command line that cannot be understood ends with status 2, apart from the 1 of a refused
// conversion.
TEST(ConvertCommand, WrongArgumentsShowTheUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"only.csv"}, {"a.csv", "b.vcd", "c.vcd"}, {"a.vcd", "b.csv", "--signals"}, {"a.vcd", "b.csv", "--signal=x"},
        {"a.vcd", "b.csv", "--signals", "x", "--signals", "y"},
    };
    // The named files are never created here. A command line wrongly accepted would go on to a
    // missing source and end with 1, so the status check would still catch it.
    for (const auto& args : cases) {
        const auto ran = run_tool(args);
        EXPECT_EQ(ran.status, 2) << testing::PrintToString(args);
        EXPECT_NE(ran.err.find("Usage: quellmar-vorn-convert SOURCE TARGET [--signals FILTER]"), std::string::npos) << ran.err;
    }
    // Help that was asked for is a success and goes to standard output, whereas the usage after a
    // mistake goes to the error stream.
    const auto help = run_tool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: quellmar-vorn-convert")) << help.out;
}

}  // namespace
}  // namespace qv::convert
