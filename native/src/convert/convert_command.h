#pragma once
// The command-line converter: its arguments, and one conversion of a source file into a new
// target file through the same reader and writer the converter window uses. The caller prints
// the texts and exits with the status.

#include <string>
#include <vector>

namespace qv::convert {

struct ConvertCommandOutcome {
    int exit_status = 0;  // 0 saved, 1 the conversion was refused, 2 the arguments are wrong
    std::string output;   // standard output
    std::string errors;   // standard error
};

// `args` are the arguments after the program's name.
ConvertCommandOutcome run_convert_command(const std::vector<std::string>& args);

inline constexpr std::string_view kConvertUsage =
    "Usage: quellmar-vorn-convert SOURCE TARGET [--signals FILTER]\n"
    "Converts a .qm, .qmwave, .csv or .vcd file into a new file of the format TARGET's extension names.\n"
    "TARGET must not exist; it is never overwritten.\n"
    "--signals FILTER  keeps only the VCD signals whose names contain one of the comma-separated fragments.\n";

}  // namespace qv::convert
