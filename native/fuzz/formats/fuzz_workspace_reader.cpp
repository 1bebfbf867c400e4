// Any text given to the workspace reader gives a record or an error sentence; a record it
// accepts is written in the current format, and that text reads back and writes the same bytes.

#include "formats/workspace/pin_config.h"
#include "formats/workspace/workspace_reader.h"
#include "formats/workspace/workspace_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto file = qv::formats::workspace::read_workspace(text);
    if (file) {
        const std::string written = qv::formats::workspace::write_workspace(file.value());
        auto again = qv::formats::workspace::read_workspace(written);
        if (!again) std::abort();
        if (qv::formats::workspace::write_workspace(again.value()) != written) std::abort();
    } else if (file.error().empty()) {
        std::abort();
    }
    // The legacy pin configuration shares the record rules; it must refuse or accept just as cleanly.
    auto config = qv::formats::workspace::read_pin_config(text);
    if (!config && config.error().empty()) std::abort();
    return 0;
}
