// A comma- or tab-separated table: a row whose first or second non-empty field is a package
// pin gives (the other field, that pin); header rows are skipped.
#include "formats/pins/pin_format_readers.h"

namespace qv::formats::pins {

bool read_csv_table_line(std::string_view line, PinCollector& found) {
    if (line.find_first_of(",\t") == std::string_view::npos) return false;
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= line.size()) {
        auto end = line.find_first_of(",\t", start);
        if (end == std::string_view::npos) end = line.size();
        std::string field = trim_token_delimiters(line.substr(start, end - start));
        if (!field.empty()) fields.push_back(std::move(field));
        start = end + 1;
    }
    if (fields.size() < 2 || is_pin_table_header(fields)) return true;
    if (is_package_pin_name(fields[0])) {
        found.add(fields[1], fields[0]);
    } else if (is_package_pin_name(fields[1])) {
        found.add(fields[0], fields[1]);
    }
    return true;
}

}  // namespace qv::formats::pins
