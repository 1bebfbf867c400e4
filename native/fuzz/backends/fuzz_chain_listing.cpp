// Tool output is untrusted: the jtagconfig and Vivado readers must take any bytes without a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backends/adapter_rules.h"
#include "backends/quartus/jtagconfig_listing.h"
#include "backends/vivado/vivado_chain_script.h"
#include "base/one_line_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The same bytes go to each reader in turn and the results are dropped, so a run fails only if
    // a call itself crashes.
    const auto reports = qv::backends::quartus::build_quartus_chain(text);
    // The adapter stays fixed, so what varies in the cable match is only the list of reports built
    // from the input.
    const qv::backends::AdapterDescriptor adapter{"x", std::string("USB-Blaster"), 0x09FB, 0x6001, 0, 0,
                                                  qv::backends::AdapterKind::UsbBlaster};
    (void)qv::backends::quartus::match_quartus_cable(reports, adapter);
    (void)qv::backends::vivado::parse_vivado_chain_output(text);
    (void)qv::base::clip_to_one_line(text);
    (void)qv::backends::bus_number_from_id(text);
    return 0;
}
