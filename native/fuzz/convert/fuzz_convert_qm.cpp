// Feeds arbitrary bytes to the converter's native reader (compressed or plain JSON); a
// recording it reads is written as a native file again and must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "convert/converted_file_writer.h"
#include "convert/native_conversion_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto read = qv::convert::import_native_for_conversion(bytes);
    if (!read) return 0;
    auto written = qv::convert::encode_converted_bytes(*read, qv::convert::ConversionFormat::NativeRecording);
    if (!written) return 0;
    auto again = qv::convert::import_native_for_conversion(*written);
    if (!again || again->signals != read->signals || again->samples.size() != read->samples.size()) std::abort();
    for (std::size_t i = 0; i < read->samples.size(); ++i)
        if (again->samples[i].time_fs != read->samples[i].time_fs || again->samples[i].states != read->samples[i].states)
            std::abort();
    return 0;
}
