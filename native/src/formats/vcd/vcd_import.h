#pragma once
// Import of a small VCD subset: one-bit variables declared on one line, scalar
// values 0/1/x/z, integer timestamps. Everything else is skipped or refused
// with one fixed message.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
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

Result<std::uint64_t, std::string> parse_vcd_timescale(std::string_view line);
Result<VcdVarDeclaration, std::string> parse_vcd_var(std::string_view line);
Status<std::string> push_vcd_sample(std::vector<model::HistorySample>& samples, std::uint64_t ticks,
                                    const std::vector<std::uint8_t>& levels,
                                    std::uint64_t femtoseconds_per_tick);

// The dump as read: declarations and one sample per timestamp.
struct VcdDump {
    std::vector<VcdVarDeclaration> declarations;
    std::vector<model::HistorySample> samples;
};

// Reads the dump from text already in memory (also the fuzzing entry).
Result<VcdDump, std::string> parse_vcd_text(std::string_view text);

// Builds the loaded waveform (synthesised device, one pin per variable).
model::LoadedWaveform build_vcd_waveform(VcdDump dump, const std::string& file_name);

Result<model::LoadedWaveform, LoadError> import_vcd_waveform(const std::filesystem::path& path,
                                                      LoadProgress& progress);

}  // namespace qv::formats::vcd