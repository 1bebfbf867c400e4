// Fake Quartus `jtagconfig`: lists the scenario's Quartus cables and, under each, one line per
// TAP with its IDCODE and device name, the way the real tool does. "-n" lists devices even when
// the scenario's devices_only_with_n knob hides them from the plain listing.

#include <cinttypes>
#include <cstdio>
#include <string>

#include "tools/tool_common.h"

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

using namespace qv::sim;

namespace {

std::string listing(const Scenario& s, bool with_n) {
    std::string out;
    int number = 1;
    for (const CableSpec& cable : s.quartus_cables) {
        out += std::to_string(number++) + ") " + cable.name + "\n";
        const ChainSpec* chain = find_chain(s, cable.chain);
        if (!chain) {
            out += "  Unable to read device chain - Hardware not attached\n\n";
            continue;
        }
        if (chain->tdo_stuck) {
            out += "  Unable to read device chain - JTAG chain broken\n\n";
            continue;
        }
        if (s.jtagconfig.devices_only_with_n && !with_n) {
            out += "\n";
            continue;
        }
        for (const TapSpec& tap : chain->taps) {
            char line[160];
            if (tap.idcode)
                std::snprintf(line, sizeof line, "  %08" PRIX32 "   %s\n", *tap.idcode, tap.name.c_str());
            else
                std::snprintf(line, sizeof line, "  Unknown device   %s\n", tap.name.c_str());
            out += line;
        }
        out += "\n";
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    bool with_n = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-n" || arg == "--enum") {
            with_n = true;
        } else {
            std::fprintf(stderr, "Error: Unknown option %s\nUsage: jtagconfig [-n]\n", arg.c_str());
            return 1;
        }
    }
    auto ctx = load_tool_context("jtagconfig");
    if (!ctx) return 1;
    const Scenario& s = *ctx->scenario;
    const ToolKnobs& knobs = s.jtagconfig;
    apply_start_knobs(knobs);

    std::string out;
    for (const std::string& line : knobs.chatter) out += line + "\n";
    out += listing(s, with_n);
    if (s.quartus_cables.empty()) out += "No JTAG hardware available\n";
    if (knobs.stdout_total_bytes && out.size() < *knobs.stdout_total_bytes) {
        // Filler lines that no parser takes for a cable or a device.
        std::size_t missing = *knobs.stdout_total_bytes - out.size();
        while (missing > 0) {
            const std::size_t line = std::min<std::size_t>(missing, 80);
            out += std::string(line - 1, '#') + "\n";
            missing -= line;
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    if (!knobs.stderr_text.empty()) std::fprintf(stderr, "%s\n", knobs.stderr_text.c_str());
    ctx->log->note("jtagconfig", with_n ? "listed with -n" : "listed");
    if (knobs.hang_ms) sleep_ms(knobs.hang_ms);
    return knobs.exit_code.value_or(0);
}
