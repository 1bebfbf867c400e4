#pragma once
// Reading of a small VCD subset into a loaded waveform: one-bit variables declared on one
// line, scalar values 0/1/x/z, integer timestamps. Everything else is skipped or refused
// with one fixed message. The text is read line by line as the file arrives; each variable
// becomes one synthesised pin.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "formats/load_error.h"
#include "formats/load_progress.h"
#include "model/loaded_waveform.h"
#include "model/history_sample.h"

namespace qv::formats::vcd {

struct VcdVarDeclaration {
    std::string identifier;
    std::string reference;
    std::optional<std::uint32_t> bsr_cell;
};

inline constexpr std::uint64_t kVcdMaxFileBytes = 268'435'456;
inline constexpr std::size_t kVcdMaxDeclarations = 20'000;
inline constexpr std::uint64_t kVcdMaxSamples = 250'000;
inline constexpr std::uint64_t kVcdMaxLevels = 25'000'000;

Result<std::uint64_t, LoadError> parse_vcd_timescale(std::string_view line);
Result<VcdVarDeclaration, LoadError> parse_vcd_var(std::string_view line);
Status<LoadError> push_vcd_sample(std::vector<model::HistorySample>& samples, std::uint64_t ticks,
                                  const std::vector<std::uint8_t>& levels, std::uint64_t femtoseconds_per_tick);

// The dump as read: declarations and one sample per timestamp.
struct VcdDump {
    std::vector<VcdVarDeclaration> declarations;
    std::vector<model::HistorySample> samples;
    // Per declaration, noted while the samples were read: bit 0 once it was low, bit 1 once high.
    // When it does not have one entry per declaration, the samples are read again for it.
    std::vector<std::uint8_t> levels_seen;
};

// Reads the dump from text already in memory (also the fuzzing entry).
Result<VcdDump, LoadError> parse_vcd_text(std::string_view text);

// Builds the loaded waveform (synthesised device, one pin per variable).
model::LoadedWaveform build_vcd_waveform(VcdDump dump, const std::string& file_name);

// Reads the file (at most kVcdMaxFileBytes): progress rises from 1 to 100 on success.
Result<model::LoadedWaveform, LoadError> read_vcd_file(const std::filesystem::path& path, LoadProgress& progress);

}  // namespace qv::formats::vcd