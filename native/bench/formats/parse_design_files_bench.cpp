// Parses BSDL and pin-assignment files given on the command line and prints, per file,
// what was read and how long it took. With --synthetic it also parses generated BSDL
// texts of growing size (up to 16 MiB) and prints the time per MiB, which stays flat
// when parsing grows linearly. The readers' one-time set-up is timed and printed apart first.
//
//   parse_design_files_bench [--synthetic] file...

#include "platform/text_files.h"
#include "formats/bsdl/bsdl_reader.h"
#include "formats/pins/pin_assignments.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool looks_like_bsdl(const std::string& path) {
    for (const char* ext : {".bsd", ".bsdl", ".bsm", ".BSD", ".BSDL", ".BSM"}) {
        if (path.size() >= std::string(ext).size() && path.ends_with(ext)) return true;
    }
    return false;
}

// A BSDL text of just under `bytes` bytes: one pin and three boundary cells per port.
std::string synthetic_bsdl(std::size_t bytes) {
    std::string ports_clause, pin_map, cells;
    for (std::size_t i = 0; ports_clause.size() + pin_map.size() + cells.size() + 1024 < bytes; ++i) {
        const std::string name = "IO" + std::to_string(i);
        ports_clause += name + " : inout bit;\n";
        pin_map += std::string(i ? ",\n" : "") + "\"" + name + ":P" + std::to_string(i) + "\"";
        const std::size_t base = (3 * i) % 524'000;
        cells += "\"" + std::to_string(base) + " (BC_1, " + name + ", input, X), \" &\n";
        cells += "\"" + std::to_string(base + 1) + " (BC_1, *, control, 1), \" &\n";
        cells += "\"" + std::to_string(base + 2) + " (BC_1, " + name + ", output3, X, " + std::to_string(base + 1) +
                 ", 1, Z), \" &\n";
    }
    return "entity SYNTH is\nport (TCK : in bit;\n" + ports_clause + "TDO : out bit);\n" +
           "attribute INSTRUCTION_LENGTH of SYNTH : entity is 10;\n"
           "attribute INSTRUCTION_OPCODE of SYNTH : entity is \"SAMPLE (0000000101), IDCODE (0000000110)\";\n"
           "attribute IDCODE_REGISTER of SYNTH : entity is \"00000010110100010010000011011101\";\n"
           "attribute BOUNDARY_LENGTH of SYNTH : entity is 524000;\n"
           "constant PKG : PIN_MAP_STRING := " + pin_map + ";\n"
           "attribute BOUNDARY_REGISTER of SYNTH : entity is\n" + cells + "\"\";\nend SYNTH;\n";
}

void report_bsdl(const std::string& label, const std::string& text, const std::string& path) {
    const auto start = Clock::now();
    auto device = qv::formats::bsdl::parse_bsdl(text, path);
    const double ms = milliseconds_since(start);
    if (!device) {
        std::printf("%-48s BSDL error: %s (%.2f ms)\n", label.c_str(), device.error().message().c_str(), ms);
        return;
    }
    std::printf("%-48s entity %-32s IR %-4u BSR %-7s pins %-6zu %9.2f ms  %8.2f ms/MiB\n", label.c_str(),
                device->name.c_str(), device->ir_length,
                device->bsr_length ? std::to_string(*device->bsr_length).c_str() : "-", device->pins.size(), ms,
                ms / (static_cast<double>(text.size()) / (1 << 20)));
}

void report_pins(const std::string& path, const std::string& text) {
    const auto start = Clock::now();
    auto assignments = qv::formats::pins::parse_pin_assignments(text);
    const double ms = milliseconds_since(start);
    if (!assignments) {
        std::printf("%-48s pin assignment error: %s\n", path.c_str(), assignments.error().message.c_str());
        return;
    }
    std::size_t from_file = 0;
    for (const auto& a : *assignments) from_file += a.direction_from_file ? 1 : 0;
    const auto dot = path.rfind('.');
    const std::string format = dot == std::string::npos ? "?" : path.substr(dot + 1);
    std::printf("%-48s format %-6s IR -    BSR -       pins %-6zu (%zu directions from the file) %9.2f ms\n",
                path.c_str(), format.c_str(), assignments->size(), from_file, ms);
}

}  // namespace

int main(int argc, char** argv) {
    bool synthetic = false;
    // Every reader compiles its patterns on first use: one line of each format, timed and
    // reported on its own, keeps that one-time cost out of the first file's figure.
    auto start = Clock::now();
    (void)qv::formats::pins::parse_pin_assignments(
        "set_location_assignment PIN_A1 -to LED[0]\n"
        "NET \"a\" LOC = \"A1\";\n"
        "set_property PACKAGE_PIN A1 [get_ports a]\n"
        "LOCATE COMP \"a\" SITE \"A1\";\n"
        "IOBUF PORT \"a\" IO_TYPE=LVCMOS33;\n"
        "a : A1 : output : 3.3-V LVTTL : : 8 : Y\n"
        "Pin,Name\nA1,a\n");
    const double pins_setup_ms = milliseconds_since(start);
    start = Clock::now();
    (void)qv::formats::bsdl::parse_bsdl("entity WARM is end;", "warm.bsd");
    std::printf("%-48s BSDL %.2f ms, pin assignments %.2f ms (not part of any file's figure)\n",
                "one-time set-up (pattern compile)", milliseconds_since(start), pins_setup_ms);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--synthetic") {
            synthetic = true;
            continue;
        }
        auto text = qv::platform::read_text_file_limited(arg);
        if (!text) {
            std::printf("%-48s %s\n", arg.c_str(), text.error().c_str());
            continue;
        }
        if (looks_like_bsdl(arg)) {
            report_bsdl(arg, *text, arg);
        } else {
            report_pins(arg, *text);
        }
    }
    if (synthetic) {
        for (std::size_t mib : {1, 2, 4, 8, 16}) {
            const std::string text = synthetic_bsdl(mib << 20);
            report_bsdl("synthetic " + std::to_string(mib) + " MiB (" + std::to_string(text.size()) + " bytes)", text,
                        "synthetic.bsd");
        }
    }
    return 0;
}
