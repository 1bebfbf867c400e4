// Any text given to the TopJTAG project reader gives a project or a failure sentence; an accepted
// project has one report per device, and every device has pins and its TopJTAG id.

#include "formats/topprobe/topjtag_project.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto project = qv::formats::topprobe::parse_topjtag_project(text, "fuzz");
    if (project) {
        const auto& read = project.value();
        if (read.devices.empty() || read.devices.size() != read.components.size()) std::abort();
        for (const qv::model::JtagDevice& device : read.devices) {
            if (device.pins.empty() || device.name.empty() || device.id.rfind("topjtag-fuzz-", 0) != 0) std::abort();
            if (device.ir_length < 1 || device.ir_length > 4096) std::abort();
        }
    } else if (project.error().empty()) {
        std::abort();
    }
    return 0;
}
