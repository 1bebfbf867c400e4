#pragma once
// One conversion from a source file to a new target file: the source is read and checked on a
// worker thread while this thread writes, with a bounded queue of chunks between them, so memory
// stays flat however long the file is. A refusal or failure leaves no file and never touches an
// existing one.

#include "convert/conversion_error.h"
#include "convert/conversion_stream.h"
#include "platform/file_stamp.h"

#include <atomic>
#include <filesystem>
#include <optional>
#include <string_view>

namespace qv::convert {

// Chunk bytes the queue holds at most.
inline constexpr std::size_t kQueueBytes = std::size_t{8} << 20;

struct ConversionRequest {
    std::filesystem::path source;
    std::string_view vcd_name_filter;
    std::filesystem::path target;
    ConversionFormat format = ConversionFormat::NativeRecording;
    // The VCD unit a summary pass found; a VCD target without it makes that pass first.
    std::optional<u128> vcd_unit_fs;
    // Once set, the source's reads fail and the conversion ends with no file (the program exits).
    const std::atomic<bool>* stop = nullptr;
    // What an earlier read of the source found (the window's): a source that is no longer that
    // file, or reads otherwise now, is refused and no file is left.
    const ConversionSummary* expected = nullptr;
    std::optional<platform::FileStamp> expected_stamp;
};

inline constexpr const char* kSourceChangedText = "The source file changed since it was read; choose it again";

// Converts and returns what was read (the header with its notes, the counts).
Converted<ConversionSummary> convert_file(const ConversionRequest& request);

}  // namespace qv::convert
