#pragma once
// The pin-assignment formats, in one table. Nothing looks at a file's extension: every
// reader reads every text, so a file of one format that holds lines of another still gives
// all its pairs. Statement readers see the text cut at ';' with white space collapsed; line
// readers see each trimmed line, and the first reader that recognises a line takes it.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats/pins/pin_collector.h"

namespace qv::formats::pins {

enum class PinFormatId : std::uint8_t { QuartusPinReport, Qsf, Lpf, Xdc, Ucf, CsvTable };

struct PinFormatReader {
    PinFormatId id;
    std::string_view key;                          // stable, e.g. "xdc"
    std::string_view display_name;
    std::span<const std::string_view> extensions;  // what such files are usually called
    enum class Unit { Statement, Line } unit;
    // True when the reader recognised the statement or line (it may still add nothing).
    bool (*read)(std::string_view text, PinCollector& found);
    // The error of the first of the reader's fixed patterns that failed to build, if any.
    std::optional<std::string> (*pattern_error)();
};

std::span<const PinFormatReader> pin_format_readers();

// Runs every reader over the comment-free text.
void read_pin_formats(std::string_view text, PinCollector& found);

}  // namespace qv::formats::pins
