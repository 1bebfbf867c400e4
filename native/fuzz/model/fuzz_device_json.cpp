// Any bytes given to the device readers give devices or an error; a device read back from
// its own compact JSON reads as the same device.

#include "model/device_json_reader.h"
#include "model/device_json_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)qv::model::deserialize_workspace_devices(text);
    auto device = qv::model::deserialize_recording_device_text(text);
    if (device && device->has_value()) {
        auto again = qv::model::deserialize_recording_device_text(qv::model::device_to_compact_json(**device));
        if (!again || !again->has_value() || **again != **device) std::abort();
    }
    return 0;
}
