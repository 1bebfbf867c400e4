/*
 * Turns waveform samples into CSV text, either as one string or straight into a file. Both routes
 * share the same header and row helpers, so they lay out columns alike. The column list is fixed
 * before the first row and passed to header and rows, which keeps the labels above their values.
 */
#include "formats/csv/csv_writer.h"

#include <cstdio>

#include "formats/chunked_text_file.h"

namespace qv::formats::csv {

namespace {

// Codes 0 to 2 map one to one; 3 and anything above it print as X.
char csv_char(std::uint8_t v) {
    switch (v) {
        case 0: return '0';
        case 1: return '1';
        case 2: return 'Z';
        default: return 'X';
    }
}

// Quotes a label only when it holds a quote, comma or newline, and doubles inner quotes: A"1,2
// becomes "A""1,2".
std::string csv_field(const std::string& label) {
    if (label.find_first_of("\",\n") == std::string::npos) return label;
    std::string out = "\"";
    for (const char c : label) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string export_csv_header(const std::vector<ExportColumn>& columns) {
    std::string out = "time_ms";
    for (const auto& c : columns) out += "," + csv_field(c.label);
    out += '\n';
    return out;
}

// Microseconds become milliseconds with six decimals, so 1234567 prints as 1234.567000.
void append_export_csv_row(std::string& out, const std::vector<ExportColumn>& columns, const model::HistorySample& s) {
    char time[48];
    std::snprintf(time, sizeof time, "%.6f", static_cast<double>(s.time_us) / 1000.0);
    out += time;
    for (const auto& c : columns) {
        out += ',';
        out += csv_char(export_column_level(c, s));
    }
    out += '\n';
}

}  // namespace

std::string build_csv_export(const std::vector<ExportColumn>& columns, const std::vector<model::HistorySample>& samples) {
    std::string out = export_csv_header(columns);
    for (const auto& s : samples) append_export_csv_row(out, columns, s);
    return out;
}

// Rows go directly into the file's buffer and are offered for flushing one by one, so memory stays
// near one chunk. Only the status from finish() tells whether the target was put in place.
Status<SaveError> write_csv_file(const std::filesystem::path& path, const model::JtagDevice& device,
                                 const std::vector<model::HistorySample>& samples, platform::ExistingTarget existing,
                                 const std::function<void()>& between_chunks) {
    const std::vector<ExportColumn> columns = export_column_list(device.pins, samples);
    auto file = ChunkedTextFile::create(path, existing, between_chunks);
    if (!file) return err(std::move(file.error()));
    if (!file->append(export_csv_header(columns))) return err(file->write_failure());
    for (const auto& s : samples) {
        append_export_csv_row(file->buffer(), columns, s);
        if (!file->flush_if_full()) return err(file->write_failure());
    }
    return file->finish();
}

}  // namespace qv::formats::csv
