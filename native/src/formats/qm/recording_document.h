#pragma once
// The recording document (schema "quellmar.waveform_recording.v1") as the readers
// build it. Sample values are kept as level codes: the only use of a sample's value
// is its logic level, and a code per signal keeps a long recording compact.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/jtag_device.h"
#include "model/history_sample.h"

namespace qv::formats::qm {

inline constexpr const char* kRecordingSchema = "quellmar.waveform_recording.v1";
inline constexpr std::uint32_t kRecordingVersionWritten = 2;
// 'Q' 'M' 'W' 'V' '2' 0x1A 0x0D 0x0A
inline constexpr unsigned char kRecordingMagic[8] = {0x51, 0x4D, 0x57, 0x56, 0x32, 0x1A, 0x0D, 0x0A};

struct RecordingSignal {
    std::string key;
    std::string label;
    model::PinDirection direction = model::PinDirection::Input;
    std::optional<std::string> device_id;
    std::optional<std::string> device_name;
    std::optional<std::string> pin_id;
    std::optional<std::string> pin_name;
    std::optional<std::string> pin_custom_name;
    std::optional<std::string> pin_number;
    std::optional<std::uint32_t> bsr_cell;
    std::optional<std::string> bsr_function;
};

// The level codes of one "values" or "drives" object. When the signals were read
// before the samples (the written order) the codes are dense, one per signal
// (3 where the object has no entry); otherwise entries wait by key until the
// signals are known.
struct SampleLevelMap {
    std::vector<std::uint8_t> by_signal;
    std::vector<std::pair<std::string, std::uint8_t>> by_key;
    std::size_t entries = 0;  // distinct entries the object held
};

struct RecordingSample {
    std::uint64_t index = 0;
    double time_ms = 0.0;
    SampleLevelMap values;
    SampleLevelMap drives;
};

struct WaveformRecording {
    std::string schema;
    std::uint32_t version = 0;
    std::string source;
    std::optional<model::JtagDevice> device;
    std::vector<model::CaptureSegment> segments;
    std::vector<std::uint64_t> markers_us;
    std::vector<RecordingSignal> signals;
    std::vector<RecordingSample> samples;
};

}  // namespace qv::formats::qm