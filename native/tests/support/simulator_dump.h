#pragma once
// A VCD as a simulator writes it: Icarus Verilog (iverilog, vvp) runs the small testbench in
// tests/fixtures/convert and dumps it into the test's folder.

#include "base/result.h"
#include "platform/process.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qv::test {

// A program's captured output when it ran and succeeded; else why not.
inline Result<platform::CapturedOutput, std::string> run_peer_tool(const std::string& program, std::vector<std::string> args) {
    if (!platform::find_program(program)) return err(program + " is not installed (scripts/install-deps.sh installs it)");
    platform::SpawnOptions spawn;
    spawn.program = program;
    spawn.args = std::move(args);
    auto ran = platform::run_captured(spawn);
    if (!ran) return err(program + " could not be run");
    if (!ran->status.success()) return err(program + " failed: " + ran->stderr_text);
    return std::move(*ran);
}

// <dir>/tb.vcd, written by the simulator.
inline Result<std::filesystem::path, std::string> simulate_testbench(const std::filesystem::path& dir) {
    const auto testbench = std::filesystem::path(QV_TEST_FIXTURES) / "convert" / "simulator_testbench.v";
    const auto dump = dir / "tb.vcd";
    auto compiled = run_peer_tool("iverilog", {"-o", (dir / "tb.vvp").string(), "-DDUMPFILE=\"" + dump.string() + "\"", testbench.string()});
    if (!compiled) return err(compiled.error());
    auto ran = run_peer_tool("vvp", {"-n", (dir / "tb.vvp").string()});
    if (!ran) return err(ran.error());
    return dump;
}

}  // namespace qv::test
