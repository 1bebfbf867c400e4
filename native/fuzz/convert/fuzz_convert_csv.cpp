// Feeds arbitrary text to the converter's CSV reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/utf8.h"
#include "convert/csv_conversion_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The read job refuses a file that is not UTF-8 before the reader sees it.
    if (!qv::base::is_valid_utf8(text)) return 0;
    (void)qv::convert::import_csv_for_conversion(text);
    return 0;
}
