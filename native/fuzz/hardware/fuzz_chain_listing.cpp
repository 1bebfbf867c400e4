// Tool output is untrusted: the jtagconfig and Vivado readers must take any bytes without a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hardware/adapter_rules.h"
#include "hardware/jtagconfig_listing.h"
#include "hardware/vivado_chain_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The reports parsed from the input are kept for the cable match below; the other calls take
    // the raw bytes and don't depend on this one.
    const auto reports = qv::hardware::build_quartus_chain(text);
    // Constant adapter fields leave the parsed reports as the only thing that changes between runs
    // of the match.
    const qv::hardware::AdapterDescriptor adapter{"x", std::string("USB-Blaster"), 0x09FB, 0x6001, 0, 0,
                                                  qv::hardware::AdapterKind::UsbBlaster};
    (void)qv::hardware::match_quartus_cable(reports, adapter);
    (void)qv::hardware::parse_vivado_chain_output(text);
    (void)qv::hardware::collapse_whitespace(text);
    (void)qv::hardware::bus_number_from_id(text);
    return 0;
}
