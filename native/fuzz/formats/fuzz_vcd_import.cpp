// Feeds arbitrary text to the VCD importer and builds the waveform of what it accepts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/vcd/vcd_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto dump = qv::formats::vcd::parse_vcd_text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (dump) (void)qv::formats::vcd::build_vcd_waveform(std::move(dump.value()), "fuzz.vcd");
    return 0;
}
