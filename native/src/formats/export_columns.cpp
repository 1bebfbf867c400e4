/*
 * Decides which columns an export has and reads one column's level from a sample. Each column
 * stores its pin's index in the full pin list, hidden pins included, because samples are indexed
 * that way.
 */
#include "formats/export_columns.h"

namespace qv::formats {

std::vector<ExportColumn> export_column_list(const std::vector<model::Pin>& pins,
                                             const std::vector<model::HistorySample>& samples) {
    std::vector<ExportColumn> columns;
    for (std::size_t i = 0; i < pins.size(); ++i) {
        const model::Pin& pin = pins[i];
        if (!pin.visible || !model::direction_is_signal(pin.direction)) continue;
        const std::string label = pin.display_name();
        columns.push_back({ExportColumn::Kind::Level, i, label});
        for (const auto& s : samples) {
            // One driven sample is enough: a pin labelled TX then gets TX followed directly by
            // TX_out. A pin with only code 3 or short drive lists gets no second column.
            if (i < s.drives.size() && s.drives[i] != 3) {
                columns.push_back({ExportColumn::Kind::Driver, i, label + "_out"});
                break;
            }
        }
    }
    return columns;
}

std::uint8_t export_column_level(const ExportColumn& column, const model::HistorySample& sample) {
    const auto& list = column.kind == ExportColumn::Kind::Level ? sample.levels : sample.drives;
    // Sample lists may be shorter than the pin list.
    return column.pin < list.size() ? list[column.pin] : 3;
}

}  // namespace qv::formats
