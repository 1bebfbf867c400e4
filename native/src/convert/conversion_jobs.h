#pragma once
// The converter's two background jobs: reading a source file into a ConvertedWaveform and
// writing one to a new file. Each sends exactly one message to the window's channel.

#include "convert/conversion_error.h"
#include "convert/converted_waveform.h"
#include "platform/channel.h"

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

namespace qv::convert {

struct ConversionLoaded {
    std::filesystem::path path;
    ConvertedWaveform waveform;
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
};

struct ConversionWriteJob {
    platform::Sender<ConversionMessage> sender;
    std::filesystem::path path;
    std::shared_ptr<const ConvertedWaveform> waveform;
    ConversionFormat format = ConversionFormat::NativeRecording;
};

void run_conversion_read_job(ConversionReadJob job);
void run_conversion_write_job(ConversionWriteJob job);

// The read job's work without the channel: the validated waveform with its precision note.
Converted<ConvertedWaveform> read_conversion_source(const std::filesystem::path& path, std::string_view vcd_name_filter);

}  // namespace qv::convert
