// Any text given to the BSDL reader gives a device or one of its error sentences.

#include "formats/bsdl/bsdl_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto device = qv::formats::bsdl::parse_bsdl(text, "fuzz.bsd");
    if (device) {
        if (device->pins.empty()) std::abort();
        if (device->idcode_patterns.size() > qv::formats::bsdl::kMaxIdcodePatterns) std::abort();
        for (const qv::model::Pin& pin : device->pins) {
            if (pin.bsr_cell && *pin.bsr_cell >= 524'296u) std::abort();
        }
    } else if (device.error().message().empty()) {
        std::abort();
    }
    return 0;
}
