#include "formats/csv/csv_writer.h"

#include <cstdio>

#include "platform/atomic_file.h"

namespace qv::formats::csv {

namespace {

char csv_char(std::uint8_t v) {
    switch (v) {
        case 0: return '0';
        case 1: return '1';
        case 2: return 'Z';
        default: return 'X';
    }
}

std::string csv_field(const std::string& label) {
    if (label.find_first_of("\",\n") == std::string::npos) return label;
    std::string out = "\"";
    for (const char c : label) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string build_csv_export(const std::vector<ExportColumn>& columns, const std::vector<model::HistorySample>& samples) {
    std::string out = "time_ms";
    for (const auto& c : columns) out += "," + csv_field(c.label);
    out += '\n';
    char time[48];
    for (const auto& s : samples) {
        std::snprintf(time, sizeof time, "%.6f", static_cast<double>(s.time_us) / 1000.0);
        out += time;
        for (const auto& c : columns) {
            out += ',';
            out += csv_char(export_column_level(c, s));
        }
        out += '\n';
    }
    return out;
}

Status<SaveError> write_csv_file(const std::filesystem::path& path, const model::JtagDevice& device,
                                 const std::vector<model::HistorySample>& samples, platform::ExistingTarget existing) {
    const std::string text = build_csv_export(export_column_list(device.pins, samples), samples);
    if (auto written = platform::replace_file_contents(path, text, existing); !written)
        return err(placement_failure(SaveErrorKind::WriteFailed, path.string(), written.error().code, written.error().text()));
    return ok_unit();
}

}  // namespace qv::formats::csv
