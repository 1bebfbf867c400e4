/*
 * Turns a list of arguments into one file conversion and describes the result as an exit status
 * and two texts, printing nothing itself. The arguments are parsed first, then the two extensions,
 * the filter and the target path are checked, and only after that is convert_file called. A
 * failure past the parsing goes through refused and ends with status 1, while wrong arguments give
 * status 2 and the usage text. Nothing is kept between calls.
 */
#include "convert/convert_command.h"

#include "convert/conversion_pipe.h"
#include "convert/conversion_rules.h"
#include "convert/converted_file_writer.h"

#include <filesystem>
#include <optional>
#include <variant>

namespace qv::convert {
namespace {

constexpr int kSaved = 0;
constexpr int kRefused = 1;
constexpr int kBadArguments = 2;

struct ConvertArguments {
    std::filesystem::path source;
    std::filesystem::path target;
    std::string signals;
};

struct ArgumentError {
    std::string text;
};

constexpr std::string_view kSignalsOption = "--signals";

// The parsed arguments, or the reason they cannot be.
std::variant<ConvertArguments, ArgumentError> parse_arguments(const std::vector<std::string>& args) {
    std::vector<std::string> paths;
    std::optional<std::string> signals;
    bool options_end = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A single dash does not make an option, so "-x" is taken as a path. Once "--" has been
        // seen everything is a path: "-- --a.csv b.vcd" names the files --a.csv and b.vcd.
        if (options_end || !arg.starts_with("--")) {
            paths.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
        } else if (arg == kSignalsOption || arg.starts_with(std::string(kSignalsOption) + "=")) {
            // The optional tells "not given" from "given empty", so "--signals=" followed by
            // another --signals is still refused.
            if (signals) return ArgumentError{"--signals is given twice"};
            if (arg == kSignalsOption) {
                if (i + 1 == args.size()) return ArgumentError{"--signals needs a FILTER"};
                // The next argument is taken whatever it looks like, even with leading dashes, and
                // the increment keeps the loop from reading it again as a path.
                signals = args[++i];
            } else {
                // The extra 1 skips the equals sign: "--signals=clk,rst" gives "clk,rst".
                signals = std::string(arg.substr(kSignalsOption.size() + 1));
            }
        } else {
            return ArgumentError{"Unknown option " + std::string(arg)};
        }
    }
    if (paths.size() != 2) return ArgumentError{"Expected a SOURCE and a TARGET file"};
    return ConvertArguments{paths[0], paths[1], signals.value_or("")};
}

ConvertCommandOutcome refused(const ConversionError& error, std::string warnings = {}) {
    return {kRefused, {}, std::move(warnings) + error.text() + "\n"};
}

}  // namespace

ConvertCommandOutcome run_convert_command(const std::vector<std::string>& args) {
    // Help is recognised only as the sole argument; beside others, "--help" is an unknown option
    // and "-h" a path.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) return {kSaved, std::string(kConvertUsage), {}};
    const auto parsed = parse_arguments(args);
    if (const auto* bad = std::get_if<ArgumentError>(&parsed))
        return {kBadArguments, {}, bad->text + "\n" + std::string(kConvertUsage)};
    const auto& arguments = std::get<ConvertArguments>(parsed);

    // What can be refused without reading the source is refused first.
    auto source_format = conversion_format_from_path(arguments.source);
    if (!source_format) return refused(source_format.error());
    auto target_format = conversion_format_from_path(arguments.target);
    if (!target_format) return refused(target_format.error());
    // An empty filter counts as none, so it passes with any source format.
    if (!arguments.signals.empty() && *source_format != ConversionFormat::Vcd)
        return refused(ConversionError("The signal filter applies only to a VCD source"));
    // This only looks at the path and does not reserve the name, which can still be taken while
    // the conversion runs.
    if (auto fresh = check_new_target(arguments.target); !fresh) return refused(fresh.error());

    // One streaming pass (a VCD target first finds its unit in a pass of its own).
    // Ctrl+C ends the tool at once (its temporary removed by the signal handler): nothing to stop.
    auto converted = convert_file({arguments.source, arguments.signals, arguments.target, *target_format, std::nullopt, nullptr, nullptr, std::nullopt});
    if (!converted) return refused(converted.error());
    std::string warnings;
    // Warnings go to the error text even though the status is 0, so standard output carries just
    // the saved line.
    for (const auto& warning : converted->header.warnings) warnings += "Warning: " + warning + "\n";
    return {kSaved, "Saved: " + arguments.target.string() + "\n", std::move(warnings)};
}

}  // namespace qv::convert
