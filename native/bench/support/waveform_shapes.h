#pragma once
// The waveform files the format benchmarks measure, generated: a narrow VCD (8 signals, one
// change per timestamp), a wide one (512 signals, pin p toggling every 2^(p % 8 + 3)
// timestamps, some 8 changes each), and a capture as this program keeps it (298 pins at 1 ms,
// levels and drives in every sample), saved as a recording or exported as VCD. The VCDs are
// written a MiB at a time, so a file of any size costs no memory.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "model/history_sample.h"
#include "model/jtag_device.h"

namespace qv::bench {

// `timestamps` changes, one per timestamp, each of the 8 signals in turn; false when the file
// could not be written. With a byte budget the file stops at the first timestamp past it.
bool write_narrow_vcd(const std::filesystem::path& path, std::uint64_t timestamps, std::uint64_t max_bytes = UINT64_MAX);
bool write_wide_vcd(const std::filesystem::path& path, std::size_t signals = 512, std::uint64_t timestamps = 100'000);

// A capture of `samples` at 1 ms on a device of `pins` bidirectional pins.
struct GeneratedCapture {
    model::JtagDevice device;
    std::vector<model::HistorySample> samples;
};
GeneratedCapture generate_capture(std::uint64_t samples, std::size_t pins = 298);

// The program's two saves of it: the recording (.qm; it takes the samples, so they are not held
// twice) and the VCD export. Empty text on success, else why not.
std::string save_capture_recording(GeneratedCapture capture, const std::filesystem::path& path);
std::string export_capture_vcd(const GeneratedCapture& capture, const std::filesystem::path& path);

}  // namespace qv::bench
