// Any text given to the pin-assignment reader gives assignments with a name and a pin, or the
// refusal of a NUL byte.

#include "formats/pins/pin_assignments.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto assignments = qv::formats::pins::parse_pin_assignments(text);
    if (!assignments) {
        // Besides an unbuildable fixed pattern, only a NUL byte outside the comments may fail.
        if (assignments.error().message == qv::formats::pins::kNulByteText && text.find('\0') != std::string_view::npos) return 0;
        std::abort();
    }
    for (const auto& a : *assignments) {
        if (a.name.empty() || a.pin.empty() || a.direction == qv::model::PinDirection::Z) std::abort();
    }
    return 0;
}
