#pragma once
// The converter's two background jobs: a checked pass over a source file that keeps its header
// and counts (not its samples), and a conversion that streams the source again into a new file.
// Each sends exactly one message to the window's channel.

#include "convert/conversion_error.h"
#include "convert/conversion_stream.h"
#include "convert/converted_waveform.h"
#include "platform/channel.h"
#include "platform/file_stamp.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace qv::convert {

struct ConversionLoaded {
    std::filesystem::path path;
    ConversionSummary summary;
    std::optional<platform::FileStamp> stamp;  // the file as it was when the read began
};
struct ConversionSaved {
    std::filesystem::path path;
};
struct ConversionFailed {
    std::string text;
};
using ConversionMessage = std::variant<ConversionLoaded, ConversionSaved, ConversionFailed>;

struct ConversionReadJob {
    platform::Sender<ConversionMessage> sender;
    std::filesystem::path path;
    std::string vcd_name_filter;  // used only for a VCD source
    std::shared_ptr<const std::atomic<bool>> stop;  // set when the program exits
};

struct ConversionWriteJob {
    platform::Sender<ConversionMessage> sender;
    std::filesystem::path path;
    std::filesystem::path source;
    std::string vcd_name_filter;  // as the source was read
    u128 vcd_unit_fs = 1;         // as the read found it
    ConversionFormat format = ConversionFormat::NativeRecording;
    std::shared_ptr<const std::atomic<bool>> stop;  // set when the program exits: no file is left
    // What the read found and of which file version: a source changed since is refused.
    std::shared_ptr<const ConversionSummary> expected;
    std::optional<platform::FileStamp> expected_stamp;
};

void run_conversion_read_job(ConversionReadJob job);
void run_conversion_write_job(ConversionWriteJob job);

// A whole source read into memory, checked, with its precision note.
Converted<ConvertedWaveform> read_conversion_source(const std::filesystem::path& path, std::string_view vcd_name_filter);

}  // namespace qv::convert
