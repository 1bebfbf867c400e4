// The fake jtagconfig, quartus_stp and vivado run as child processes, as the product runs them,
// with the scripts the product generates.

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/scenario.h"
#include "platform/process.h"
#include "support/test_files.h"
#include "testing/sim_environment.h"

using namespace qv::sim;
namespace fs = std::filesystem;

namespace {

fs::path tool_work_dir(const std::string& name) {
    // The root folder is created once per process. Each call empties and remakes the named folder,
    // so asking for a name again deletes what an earlier call put there. Do not reuse a name while
    // an environment or script in that folder is still needed; the tests use separate names for
    // this reason.
    static const qv::test::TempFolder root;
    fs::path dir = root.path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Result of one finished tool run. code stays -1 when the tool could not be run or ended without
// an exit code. lines is out split at newlines, without the newline characters.
struct ToolRun {
    int code = -1;
    std::string out;
    std::string err;
    std::vector<std::string> lines;
};

ToolRun run_tool(const SimEnvironment& env, const fs::path& program, std::vector<std::string> args) {
    qv::platform::SpawnOptions options;
    options.program = program;
    options.args = std::move(args);
    // The child gets its environment from SimEnvironment, so the tool reads that environment's
    // scenario and not one set in the test process.
    options.env = env.child_environment();
    qv::platform::RunLimits limits;
    // Puts an upper bound on a script that never ends, as the Quartus streaming loop would without
    // a failure knob.
    limits.timeout = std::chrono::seconds(30);
    auto result = qv::platform::run_captured(options, limits);
    ToolRun run;
    if (!result) {
        // A run that could not be carried out is recorded as a failure without stopping the test.
        // The caller gets the defaults, so its check of the exit code fails as well.
        ADD_FAILURE() << result.error().message();
        return run;
    }
    run.code = result->status.code.value_or(-1);
    run.out = result->stdout_text;
    run.err = result->stderr_text;
    std::istringstream in(run.out);
    // An empty line in the output becomes an empty entry, and a last line without a newline still
    // counts.
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

// The tools are addressed below their install root, in the bin64 folder for Quartus and in bin for
// Vivado.
fs::path quartus_tool(const char* name) { return built_sim_paths().quartus_root / "bin64" / name; }
fs::path vivado_tool() { return built_sim_paths().vivado_root / "bin" / "vivado"; }

std::vector<std::string> with_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
    // Keeps the order of the lines and cuts the prefix off, so QUELLMAR_READY=x gives x. Searching
    // backwards from position 0 can only match at the very start, so text further along a line
    // does not count.
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    return out;
}

// The de1_soc scenario with extra top-level members mixed in.
std::string de1_with(const std::string& extra_json_members) {
    std::ifstream in(built_sim_paths().scenarios_dir / "de1_soc.json");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // The combined text is stored in a test's work folder, where the scenario's relative BSDL path
    // would lead nowhere, so it is replaced by an absolute one. rel has to match the text in
    // de1_soc.json exactly: if it is not found, replace throws.
    const fs::path bsdl = fs::path(QV_TEST_FIXTURES) / "bsdl" / "5CSEMA5F31C6.bsd";
    const std::string rel = "../../../native/tests/fixtures/bsdl/5CSEMA5F31C6.bsd";
    text.replace(text.find(rel), rel.size(), bsdl.string());
    // The last closing brace ends the top-level object. The new members go in just before it,
    // after a comma, so they must not be empty and must not end in a comma themselves.
    const std::size_t brace = text.rfind('}');
    return text.substr(0, brace) + "," + extra_json_members + "}";
}

// The product's Quartus streaming script, capture target filter and all, for a 1485-bit register.
std::string quartus_stream_script() {
    // Each failure has its own exit code, which is how the tests tell the stages apart: 5 for
    // opening, locking or loading the instruction, 6 for a failed data shift. The filter drops
    // names containing HPS, leaving one of the two devices on this board. The fill is 372 hex
    // digits, since 1485 bits need 371.25 digits rounded up. The sample loop has no end of its
    // own, so a run finishes only when a shift fails or the process is killed.
    return "package require ::quartus::jtag\n"
           "set hardware_names [get_hardware_names]\n"
           "if {[llength $hardware_names] == 0} {\n"
           "    puts \"QUELLMAR_ERROR=No JTAG hardware found\"\n    flush stdout\n    exit 2\n}\n"
           "if {[llength $hardware_names] > 1} {\n"
           "    puts \"QUELLMAR_ERROR=Multiple JTAG hardware cables found\"\n    flush stdout\n    exit 3\n}\n"
           "set hw [lindex $hardware_names 0]\n"
           "set device_names [get_device_names -hardware_name $hw]\n"
           "if {[llength $device_names] == 0} {\n"
           "    puts \"QUELLMAR_ERROR=No JTAG devices found\"\n    flush stdout\n    exit 3\n}\n"
           "set capture_targets {}\n"
           "foreach candidate $device_names {\n"
           "    set name [string toupper $candidate]\n"
           "    if {[string first \"HPS\" $name] < 0 && [string first \"SOCVHPS\" $name] < 0} {\n"
           "        lappend capture_targets $candidate\n    }\n}\n"
           "if {[llength $capture_targets] != 1} {\n"
           "    puts \"QUELLMAR_ERROR=No single capture target\"\n    flush stdout\n    exit 4\n}\n"
           "set dev [lindex $capture_targets 0]\n"
           "if {[catch {\n"
           "    open_device -hardware_name $hw -device_name $dev\n"
           "    device_lock -timeout 10000\n"
           "    device_ir_shift -ir_value 0x005 -no_captured_ir_value\n"
           "} message]} {\n"
           "    puts \"QUELLMAR_ERROR=$message\"\n    flush stdout\n    exit 5\n}\n"
           "puts \"QUELLMAR_READY=$dev,10,1485\"\n"
           "flush stdout\n"
           "set t0 [clock microseconds]\n"
           "set i 0\n"
           "while {1} {\n"
           "    if {[catch {set dr [device_dr_shift -length 1485 -dr_value " +
           std::string(372, '0') +
           " -value_in_hex]} message]} {\n"
           "        puts \"QUELLMAR_ERROR=$message\"\n        flush stdout\n        exit 6\n    }\n"
           "    set now [clock microseconds]\n"
           "    puts \"QUELLMAR_SAMPLE=$i,[expr {$now - $t0}],$dr\"\n"
           "    incr i\n"
           "    flush stdout\n"
           "}\n";
}

int hex_bit(const std::string& hex, int bit) {
    // The last digit holds bits 0 to 3, so digits are counted from the end. In "A1", bit 5 is in
    // the second digit from the right, A, at place 1, which gives 1. The text has to be long
    // enough for the bit and use capital letters, as the conversion covers only 0 to 9 and A to F.
    const char c = hex[hex.size() - 1 - static_cast<std::size_t>(bit / 4)];
    const int v = (c >= '0' && c <= '9') ? c - '0' : c - 'A' + 10;
    return (v >> (bit % 4)) & 1;
}

fs::path write_script(const fs::path& dir, const std::string& text) {
    // The file name is fixed, so a second script in the same folder replaces the first. Tests that
    // run several scripts can share a folder because each run has ended before the next script is
    // written.
    fs::path p = dir / "script.tcl";
    std::ofstream(p) << text;
    return p;
}

}  // namespace

TEST(FakeJtagconfig, ListsCablesAndDevices) {
    auto env = SimEnvironment::create(built_sim_paths().scenarios_dir / "de1_soc.json", tool_work_dir("jtagconfig"));
    ASSERT_TRUE(env) << env.error();
    ToolRun run = run_tool(*env, quartus_tool("jtagconfig"), {});
    EXPECT_EQ(run.code, 0);
    // The whole output is compared, spacing and closing blank line included. The devices are
    // listed with the HPS first, the reverse of the order in which their IDCODEs leave the chain
    // in the D2XX test.
    EXPECT_EQ(run.out, "1) DE-SoC [1-3]\n  4BA00477   SOCVHPS\n  02D120DD   5CSEMA5\n\n");
}

TEST(FakeJtagconfig, Knobs) {
    struct Case {
        const char* name;
        std::string knobs;
        std::vector<std::string> args;
        std::function<void(const ToolRun&)> check;
    };
    // The two size cases sit on either side of 256 KiB, 262144 and 262145 bytes, and both have to
    // arrive complete. Cases without knobs still get an empty jtagconfig object, which keeps the
    // JSON valid.
    const Case cases[] = {
        {"devices only with -n", R"("devices_only_with_n":true)", {},
         [](const ToolRun& r) { EXPECT_EQ(r.out, "1) DE-SoC [1-3]\n\n"); }},
        {"-n lists them", R"("devices_only_with_n":true)", {"-n"},
         [](const ToolRun& r) { EXPECT_NE(r.out.find("02D120DD"), std::string::npos); }},
        {"exactly 256 KiB", R"("stdout_total_bytes":262144)", {},
         [](const ToolRun& r) { EXPECT_EQ(r.out.size(), 262144u); }},
        {"one byte over", R"("stdout_total_bytes":262145)", {},
         [](const ToolRun& r) { EXPECT_EQ(r.out.size(), 262145u); }},
        {"exit code and stderr", R"("exit_code":3,"stderr_text":"cable busy")", {},
         [](const ToolRun& r) {
             // The tool ends the configured text with a newline of its own, and its exit code is
             // passed through unchanged.
             EXPECT_EQ(r.code, 3);
             EXPECT_EQ(r.err, "cable busy\n");
         }},
        {"chatter first", R"("chatter":["Warning: some chatter"])", {},
         [](const ToolRun& r) { EXPECT_EQ(r.lines.front(), "Warning: some chatter"); }},
        {"unknown option", "", {"--bogus"}, [](const ToolRun& r) { EXPECT_EQ(r.code, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same folder name is used in every round, so each case starts with an emptied folder.
        // The environment of the round before is gone by then.
        auto env = SimEnvironment::from_json(de1_with(R"("jtagconfig":{)" + c.knobs + "}"), tool_work_dir("jtagconfig-knobs"));
        ASSERT_TRUE(env) << env.error();
        c.check(run_tool(*env, quartus_tool("jtagconfig"), c.args));
    }
    // Written out in full because the fault belongs to the chain and not to the tool's own
    // settings. With its data output stuck at 1 the chain cannot be read, and the tool has to say
    // so in place of a device list.
    auto broken = SimEnvironment::from_json(R"({"chains":{"b":{"devices":[{"ir_length":4,"idcode":"0x4BA00477"}],
        "tdo_stuck":1}},"quartus":{"cables":[{"name":"USB-Blaster [2-1]","chain":"b"}]}})",
                                            tool_work_dir("jtagconfig-broken"));
    ASSERT_TRUE(broken) << broken.error();
    EXPECT_NE(run_tool(*broken, quartus_tool("jtagconfig"), {}).out.find("JTAG chain broken"), std::string::npos);
}

TEST(FakeQuartusStp, StreamingScriptLoadsSampleOnceAndStreamsSamples) {
    auto env = SimEnvironment::from_json(de1_with(R"("quartus":{"cables":[{"name":"DE-SoC [1-3]","chain":"de1"}],
        "fail_after_samples":6,"fail_message":"Cable was unplugged","chatter":["Info: chatter line"]})"),
                                         tool_work_dir("quartus"));
    ASSERT_TRUE(env) << env.error();
    // The script is put beside the scenario file, in the work folder this environment already has.
    fs::path script = write_script(fs::path(env->scenario_path()).parent_path(), quartus_stream_script());
    ToolRun run = run_tool(*env, quartus_tool("quartus_stp"), {"-t", script.string()});
    // 6 is the script's own exit code for a failed shift. That six samples were also asked for is
    // a coincidence: with another sample count the code would still be 6.
    EXPECT_EQ(run.code, 6) << run.out << run.err;
    EXPECT_EQ(with_prefix(run.lines, "QUELLMAR_READY="), std::vector<std::string>{"@2: 5CSE(BA5|MA5)/5CSTFD5D5/.. (0x02D120DD),10,1485"});
    EXPECT_EQ(with_prefix(run.lines, "QUELLMAR_ERROR="), std::vector<std::string>{"Cable was unplugged"});
    std::vector<std::string> samples = with_prefix(run.lines, "QUELLMAR_SAMPLE=");
    // Fatal, because the checks that follow rely on exactly these six samples.
    ASSERT_EQ(samples.size(), 6u);

    // The second TAP is the FPGA, matching the @2 in its device name. The cell numbers come from
    // the BSDL data the scenario loaded, so they agree with what the tool simulates.
    const BsdlSummary& bsdl = *env->scenario().chains.at("de1").taps[1].bsdl;
    const int clock = level_cells_of_port(bsdl, "AF14")[0];
    const int sw0 = level_cells_of_port(bsdl, "AB12")[0];
    for (std::size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(samples[i].substr(0, 30));
        // A sample reads index,time,hex. The two commas give the first and last field; the time
        // between them varies from run to run and is not checked.
        const std::size_t c1 = samples[i].find(',');
        const std::size_t c2 = samples[i].find(',', c1 + 1);
        EXPECT_EQ(samples[i].substr(0, c1), std::to_string(i));
        const std::string hex = samples[i].substr(c2 + 1);
        // 372 digits hold 1488 bits, so the top three are padding above the 1485 register bits.
        ASSERT_EQ(hex.size(), 372u);
        EXPECT_EQ(hex_bit(hex, clock), static_cast<int>(i % 2));
        EXPECT_EQ(hex_bit(hex, sw0), 1);
    }
    LogSummary log = env->read_log();
    // One load for all six samples shows that the script does not reload the instruction on each
    // round. No EXTEST and zero fill only show that the scans observed the pins without driving
    // them.
    EXPECT_EQ(log.ir_loads["SAMPLE"], 1);
    EXPECT_EQ(log.ir_loads["EXTEST"], 0);
    // The shift that failed after the sixth sample is not counted.
    EXPECT_EQ(log.boundary_shifts, 6u);
    EXPECT_TRUE(log.boundary_zero_fill_only);
}

// A stray sample line in the chatter comes out where a real tool could print it: after the script
// loaded its instruction and said it was ready, before the first sample. Other chatter leads.
TEST(FakeQuartusStp, ChatterSampleLineComesAfterTheInstructionLoad) {
    auto env = SimEnvironment::from_json(de1_with(R"("quartus":{"cables":[{"name":"DE-SoC [1-3]","chain":"de1"}],
        "fail_after_samples":2,"chatter":["Info: banner","QUELLMAR_SAMPLE=5,oops,00"]})"),
                                         tool_work_dir("quartus-stray"));
    ASSERT_TRUE(env) << env.error();
    fs::path script = write_script(fs::path(env->scenario_path()).parent_path(), quartus_stream_script());
    ToolRun run = run_tool(*env, quartus_tool("quartus_stp"), {"-t", script.string()});
    EXPECT_EQ(run.code, 6) << run.out << run.err;
    // Gives the index of the first line with this prefix. If there is none, it records a failure
    // and returns the number of lines, which lies past the end, so the checked access below throws
    // instead of reading stray memory.
    auto at = [&](const std::string& prefix) {
        for (std::size_t i = 0; i < run.lines.size(); ++i)
            if (run.lines[i].rfind(prefix, 0) == 0) return i;
        ADD_FAILURE() << "no line starts with " << prefix;
        return run.lines.size();
    };
    EXPECT_LT(at("Info: banner"), at("QUELLMAR_READY="));
    // The first line starting like a sample has to come directly behind the ready line. The next
    // check confirms that this line is the stray one and not a real sample.
    EXPECT_EQ(at("QUELLMAR_SAMPLE="), at("QUELLMAR_READY=") + 1);
    EXPECT_EQ(run.lines.at(at("QUELLMAR_SAMPLE=")), "QUELLMAR_SAMPLE=5,oops,00");
    // One stray line plus the two real samples allowed before the failure.
    EXPECT_EQ(with_prefix(run.lines, "QUELLMAR_SAMPLE=").size(), 3u);
    EXPECT_EQ(env->read_log().ir_loads["SAMPLE"], 1);
}

TEST(FakeQuartusStp, ReportsScriptErrorsAndDeviceNames) {
    auto env = SimEnvironment::from_json(de1_with(R"("quartus":{"cables":[{"name":"DE-SoC [1-3]","chain":"de1"}],
        "lock_error":"Device is in use by another application"})"),
                                         tool_work_dir("quartus-errors"));
    ASSERT_TRUE(env) << env.error();
    fs::path dir = fs::path(env->scenario_path()).parent_path();
    // This script only asks for names and opens no device, so the configured lock error does not
    // affect it. It shows that the names are right before the next run meets the error.
    ToolRun names = run_tool(*env, quartus_tool("quartus_stp"),
                         {"-t", write_script(dir, "package require ::quartus::jtag\n"
                                                  "foreach d [get_device_names -hardware_name [lindex [get_hardware_names] 0]] "
                                                  "{ puts \"NAME=$d\" }\n")
                                    .string()});
    EXPECT_EQ(names.code, 0);
    EXPECT_EQ(with_prefix(names.lines, "NAME="),
              (std::vector<std::string>{"@1: SOCVHPS (0x4BA00477)", "@2: 5CSE(BA5|MA5)/5CSTFD5D5/.. (0x02D120DD)"}))
        << "Quartus names the FPGA by its part family";

    ToolRun locked = run_tool(*env, quartus_tool("quartus_stp"), {"-t", write_script(dir, quartus_stream_script()).string()});
    // The lock fails inside the script's catch block, so the message is printed as an error line
    // and the script chooses its own exit code.
    EXPECT_EQ(locked.code, 5);
    EXPECT_EQ(with_prefix(locked.lines, "QUELLMAR_ERROR="),
              std::vector<std::string>{"Device is in use by another application"});

    // Without the package the procedures do not exist; an uncaught error ends with code 3.
    ToolRun bare = run_tool(*env, quartus_tool("quartus_stp"), {"-t", write_script(dir, "get_hardware_names\n").string()});
    EXPECT_EQ(bare.code, 3);
    EXPECT_NE(bare.out.find("Evaluation of Tcl script"), std::string::npos);
}

TEST(FakeVivado, ChainAndStreamingScripts) {
    auto env = SimEnvironment::create(built_sim_paths().scenarios_dir / "de1_soc.json", tool_work_dir("vivado"));
    ASSERT_TRUE(env) << env.error();
    // A folder of its own for the scripts: asking for "vivado" again would empty the folder the
    // environment was set up in.
    fs::path dir = tool_work_dir("vivado-scripts");
    // Shared opening of both scripts. It connects, picks the target by the cable serial and opens
    // it in JTAG mode, using exit codes 2 to 5. Finding no matching target or more than one is an
    // error, so the script never works on an arbitrary cable.
    const std::string prologue =
        "proc quellmar_fail {code message} {\n    puts \"QUELLMAR_ERROR=$message\"\n    flush stdout\n    exit $code\n}\n"
        "if {[catch {open_hw_manager} message]} {\n    quellmar_fail 2 $message\n}\n"
        "if {[catch {connect_hw_server} message]} {\n    quellmar_fail 3 $message\n}\n"
        "set targets [get_hw_targets]\n"
        "set matching_targets {}\n"
        "foreach candidate $targets {\n    if {[string match \"*210249A2F3C1*\" $candidate]} {\n"
        "        lappend matching_targets $candidate\n    }\n}\n"
        "if {[llength $matching_targets] != 1} {\n"
        "    quellmar_fail 4 \"Expected exactly one Vivado target matching cable serial 210249A2F3C1\"\n}\n"
        "set target [lindex $matching_targets 0]\n"
        "current_hw_target $target\n"
        "if {[catch {open_hw_target -jtag_mode on} message]} {\n    quellmar_fail 5 $message\n}\n";
    const std::string chain_script = prologue +
        "puts \"QUELLMAR_CABLE=[get_property NAME $target]\"\n"
        "set devices [get_hw_devices -of_objects [current_hw_target]]\n"
        "if {[llength $devices] == 0} {\n    quellmar_fail 6 \"No AMD/Xilinx JTAG devices found\"\n}\n"
        "set index 1\n"
        "foreach device $devices {\n    set idcode [get_property IDCODE $device]\n"
        "    set part [get_property PART $device]\n"
        "    puts \"QUELLMAR_DEVICE=$index|$idcode|$part\"\n    incr index\n}\nflush stdout\n";
    // -source has to stay last, because args appends the script path right behind it.
    const std::vector<std::string> batch = {"-mode", "batch", "-nolog", "-nojournal", "-notrace", "-source"};
    auto args = [&](const std::string& text) {
        std::vector<std::string> a = batch;
        a.push_back(write_script(dir, text).string());
        return a;
    };
    ToolRun chain = run_tool(*env, vivado_tool(), args(chain_script));
    EXPECT_EQ(chain.code, 0) << chain.out;
    EXPECT_EQ(with_prefix(chain.lines, "QUELLMAR_CABLE="),
              std::vector<std::string>{"localhost:3121/xilinx_tcf/Digilent/210249A2F3C1"});
    // The fields are position, IDCODE and part. This cable's chain holds a single device, so there
    // is one line.
    EXPECT_EQ(with_prefix(chain.lines, "QUELLMAR_DEVICE="), std::vector<std::string>{"1|0362D093|xc7a35t"});

    // Unlike the Quartus script, the loop stops after 8 samples, so a good run ends with code 0.
    // The register is 16 bits long and the fill is four zero digits.
    const std::string stream_script = prologue +
        "set devices [get_hw_devices -of_objects [current_hw_target]]\n"
        "if {[llength $devices] != 1} {\n    quellmar_fail 6 \"one device\"\n}\n"
        "if {[catch {\n    run_state_hw_jtag RESET\n    run_state_hw_jtag IDLE\n    scan_ir_hw_jtag 6 -tdi 01\n"
        "} message]} {\n    quellmar_fail 7 $message\n}\n"
        "set dev [lindex $devices 0]\nset part [get_property PART $dev]\n"
        "puts \"QUELLMAR_READY=$part,6,16\"\nflush stdout\nset t0 [clock microseconds]\nset i 0\n"
        "while {$i < 8} {\n    if {[catch {set dr [scan_dr_hw_jtag 16 -tdi 0000]} message]} {\n"
        "        quellmar_fail 8 $message\n    }\n    set now [clock microseconds]\n"
        "    puts \"QUELLMAR_SAMPLE=$i,[expr {$now - $t0}],$dr\"\n    incr i\n    flush stdout\n}\n";
    ToolRun stream = run_tool(*env, vivado_tool(), args(stream_script));
    EXPECT_EQ(stream.code, 0) << stream.out;
    EXPECT_EQ(with_prefix(stream.lines, "QUELLMAR_READY="), std::vector<std::string>{"xc7a35t,6,16"});
    std::vector<std::string> samples = with_prefix(stream.lines, "QUELLMAR_SAMPLE=");
    ASSERT_EQ(samples.size(), 8u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The data is whatever follows the last comma, so the index and time before it need no
        // parsing. Four hex digits cover the 16 bits, with bit 15 at the top of the first digit.
        const std::string hex = samples[i].substr(samples[i].rfind(',') + 1);
        ASSERT_EQ(hex.size(), 4u);
        EXPECT_EQ(hex_bit(hex, 0), static_cast<int>(i % 2));        // counter bit 0
        EXPECT_EQ(hex_bit(hex, 3), static_cast<int>(i % 4 >= 2));  // clock of period 4
        EXPECT_EQ(hex_bit(hex, 15), 1);
    }
    LogSummary log = env->read_log();
    // The log covers both runs in this environment. The chain script loads no instruction, so the
    // single load belongs to the streaming script.
    EXPECT_EQ(log.ir_loads["SAMPLE"], 1);
    EXPECT_TRUE(log.boundary_zero_fill_only);

    // Raw JTAG without -jtag_mode on is refused; the script's catch turns it into code 7.
    std::string no_jtag_mode = stream_script;
    // 28 is the length of the searched text and has to change with it. The result is the same
    // script with only the option removed.
    no_jtag_mode.replace(no_jtag_mode.find("open_hw_target -jtag_mode on"), 28, "open_hw_target");
    EXPECT_EQ(run_tool(*env, vivado_tool(), args(no_jtag_mode)).code, 7);
}

TEST(FakeTools, GrandchildHoldsThePipesUntilTheGroupIsKilled) {
    // The hold of 20 seconds is longer than the 15 seconds the test waits for jtagconfig itself to
    // end, so the pipe should still be held when that wait is over.
    auto env = SimEnvironment::from_json(de1_with(R"("jtagconfig":{"grandchild_hold_ms":20000})"),
                                         tool_work_dir("grandchild"));
    ASSERT_TRUE(env) << env.error();
    qv::platform::SpawnOptions options;
    options.program = quartus_tool("jtagconfig");
    options.env = env->child_environment();
    // Spawned directly because the test has to watch the pipe and the process separately while
    // both are still live.
    auto child = qv::platform::ChildProcess::spawn(options);
    ASSERT_TRUE(child);
    std::string out;
    char buf[4096];
    pollfd pfd{child->stdout_pipe().get(), POLLIN, 0};
    // Its output arrives, but end of file does not while the grandchild lives, even after
    // jtagconfig itself has ended (looked at without reaping it, which would end its group).
    bool eof = false;
    // Collects output until the time is up, end of file is reached or stop says so. Each poll
    // waits at most 20 ms, so stop is asked again soon even when no data comes.
    auto read_for = [&](std::chrono::milliseconds span, auto stop) {
        const auto until = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < until && !eof && !stop()) {
            if (poll(&pfd, 1, 20) > 0) {
                const ssize_t n = read(pfd.fd, buf, sizeof buf);
                if (n <= 0) eof = true;
                else out.append(buf, static_cast<std::size_t>(n));
            }
        }
    };
    auto leader_ended = [&] {
        // With WNOHANG, waitid also returns 0 when the child has not ended, leaving the process id
        // at zero. The structure is therefore zeroed first and the id compared. WNOWAIT leaves the
        // child to be reaped later.
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(child->pid()), &info, WEXITED | WNOWAIT | WNOHANG) == 0 &&
               info.si_pid == child->pid();
    };
    read_for(std::chrono::seconds(15), leader_ended);
    ASSERT_TRUE(leader_ended());
    // The leader is gone now, so end of file would show up within this span if nothing else held
    // the pipe. This call also picks up output still in the pipe, which the final read depends on.
    read_for(std::chrono::milliseconds(300), [] { return false; });
    EXPECT_FALSE(eof);
    EXPECT_NE(out.find("DE-SoC"), std::string::npos);
    child->kill_tree();
    // Killing the whole group closes the last write end, and poll reports that as an event. The
    // read then returns 0, meaning end of file with no output left over.
    ASSERT_EQ(poll(&pfd, 1, 5000), 1);
    EXPECT_EQ(read(pfd.fd, buf, sizeof buf), 0);
}

TEST(FakeTools, NeverReadyPrintsNothing) {
    auto env = SimEnvironment::from_json(de1_with(R"("quartus":{"cables":[{"name":"DE-SoC [1-3]","chain":"de1"}],
        "never_ready":true})"),
                                         tool_work_dir("never-ready"));
    ASSERT_TRUE(env) << env.error();
    qv::platform::SpawnOptions options;
    options.program = quartus_tool("quartus_stp");
    // The script gets its own folder, so the environment's work folder is not emptied.
    options.args = {"-t", write_script(tool_work_dir("never-ready-script"), quartus_stream_script()).string()};
    options.env = env->child_environment();
    auto child = qv::platform::ChildProcess::spawn(options);
    ASSERT_TRUE(child);
    pollfd pfd{child->stdout_pipe().get(), POLLIN, 0};
    // A result of 0 means that neither output nor end of file came within 300 ms. Had the tool
    // ended, the closed pipe would have made poll return 1; the next check confirms that it is
    // still running.
    EXPECT_EQ(poll(&pfd, 1, 300), 0);
    EXPECT_FALSE(child->try_wait());
    // The tool would not finish by itself, so the test has to end it.
    child->kill_tree();
}

TEST(FakeTools, BadScenarioIsReportedNotCrashed) {
    auto dir = tool_work_dir("bad-scenario");
    std::ofstream(dir / "bad.json") << "{ not json";
    qv::platform::SpawnOptions options;
    options.program = quartus_tool("jtagconfig");
    // The variable is set by hand, without SimEnvironment, so that the unreadable file reaches the
    // tool itself.
    options.env = {{"QV_SIM_SCENARIO", (dir / "bad.json").string()}};
    auto run = qv::platform::run_captured(options);
    ASSERT_TRUE(run);
    // Comparing with 1 also rules out a crash, since a process ended by a signal has no exit code
    // to compare.
    EXPECT_EQ(run->status.code, 1);
    EXPECT_NE(run->stderr_text.find("scenario is not a JSON object"), std::string::npos);
}
