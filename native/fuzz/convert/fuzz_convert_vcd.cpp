// Feeds arbitrary text to the converter's VCD reader, the first line taken as the name filter.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/utf8.h"
#include "convert/vcd_conversion_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t line = bytes.find('\n');
    const std::string_view filter = line == std::string_view::npos ? std::string_view() : bytes.substr(0, line);
    const std::string_view text = line == std::string_view::npos ? bytes : bytes.substr(line + 1);
    // The read job refuses a file that is not UTF-8 before the reader sees it.
    if (!qv::base::is_valid_utf8(bytes)) return 0;
    (void)qv::convert::import_vcd_for_conversion(text, filter);
    return 0;
}
