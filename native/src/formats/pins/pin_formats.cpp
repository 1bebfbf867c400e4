/*
 * Runs one text through the table of format readers in two passes, first as statements cut at ';'
 * and then as lines. Within a pass, read_by offers a piece to the readers of that unit in table
 * order until one accepts it. Both passes fill the same collector, which drops a pair that the
 * second pass finds again.
 */
#include "formats/pins/pin_formats.h"

#include <array>

#include "base/unicode_text.h"
#include "formats/pins/pin_format_readers.h"

namespace qv::formats::pins {

namespace {

using Unit = PinFormatReader::Unit;

// These arrays need static storage, because the table entries hold spans that point into them.
constexpr std::array<std::string_view, 1> kPinReport = {"pin"};
constexpr std::array<std::string_view, 1> kQsfExtensions = {"qsf"};
constexpr std::array<std::string_view, 1> kLpf = {"lpf"};
constexpr std::array<std::string_view, 1> kXdcExtensions = {"xdc"};
constexpr std::array<std::string_view, 1> kUcfExtensions = {"ucf"};
constexpr std::array<std::string_view, 1> kCsv = {"csv"};

// Gives the table reader a function to name, so callers can call pattern_error on every entry
// without testing for null.
std::optional<std::string> no_patterns() { return std::nullopt; }

// Line readers are tried in this order; the first that recognises a line takes it.
constexpr std::array<PinFormatReader, 6> kReaders = {{
    {PinFormatId::Lpf, "lpf", "Lattice LPF", kLpf, Unit::Statement, read_lpf_statement, lpf_pattern_error},
    {PinFormatId::QuartusPinReport, "quartus_pin", "Quartus pin report", kPinReport, Unit::Line, read_quartus_pin_line,
     quartus_pin_pattern_error},
    {PinFormatId::Qsf, "qsf", "Quartus settings (QSF)", kQsfExtensions, Unit::Line, read_qsf_line, qsf_pattern_error},
    {PinFormatId::Xdc, "xdc", "Xilinx XDC", kXdcExtensions, Unit::Line, read_xdc_line, xdc_pattern_error},
    {PinFormatId::Ucf, "ucf", "Xilinx UCF", kUcfExtensions, Unit::Line, read_ucf_line, ucf_pattern_error},
    {PinFormatId::CsvTable, "csv", "Comma- or tab-separated pin table", kCsv, Unit::Line, read_csv_table_line,
     no_patterns},
}};

// Calls fn on each piece, empty ones included: "a;b;" gives "a", "b" and "", and an empty text
// gives one empty piece. The "<=" is what lets that last empty piece through.
template <typename Fn>
void for_each_piece(std::string_view text, char separator, Fn&& fn) {
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        fn(text.substr(start, end - start));
        start = end + 1;
    }
}

void read_by(Unit unit, std::string_view text, PinCollector& found) {
    for (const PinFormatReader& reader : kReaders) {
        // A reader that returns true ends the search even if it added nothing, so a recognised but
        // skipped row does not reach the later readers.
        if (reader.unit == unit && reader.read(text, found)) return;
    }
}

}  // namespace

std::span<const PinFormatReader> pin_format_readers() { return kReaders; }

void read_pin_formats(std::string_view text, PinCollector& found) {
    // Statements first (they may span lines), then lines: the order the pairs are listed in.
    for_each_piece(text, ';', [&](std::string_view piece) {
        if (base::trim_unicode_space(piece).empty()) return;
        // The collapsed text is a temporary that lives until read_by returns, so a reader must not
        // keep views into it.
        read_by(Unit::Statement, base::collapse_unicode_space(piece), found);
    });
    for_each_piece(text, '\n', [&](std::string_view raw_line) {
        if (raw_line.ends_with('\r')) raw_line.remove_suffix(1);
        const std::string_view line = base::trim_unicode_space(raw_line);
        if (!line.empty()) read_by(Unit::Line, line, found);
    });
}

}  // namespace qv::formats::pins
