#pragma once
// The main window's VCD import: the one VCD reader, in the window's dialect, its samples built into
// a loaded waveform as they arrive, one synthesised pin per bit (vectors expanded, aliases each
// shown). The file is read piece by piece; only the rows are held.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "formats/load_error.h"
#include "formats/load_progress.h"
#include "model/history_sample.h"
#include "model/loaded_waveform.h"
#include "model/packed_rows.h"

namespace qv::formats::vcd {

struct VcdVarDeclaration {
    std::string identifier;  // unique among the pins: the code, a vector bit's index, an alias's number
    std::string reference;   // the name shown
    std::optional<std::uint32_t> bsr_cell;
};

inline constexpr std::uint64_t kVcdMaxFileBytes = 268'435'456;
// What an import may hold, against the text it reads: the rows it builds (one level per pin for
// each timestamp, and kVcdSampleBytes beside each row) may take kVcdHeldBaseBytes plus
// kVcdHeldPerTextByte for each byte of the dump, and never more than kVcdMaxHeldBytes. A dump
// this program exports at a 1 ms period spends a timestamp line of six bytes or more on each
// sample, so its rows of up to some 600 columns fit for well over an hour; a small file that
// claims far more rows than its text carries is refused before they are built.
inline constexpr std::uint64_t kVcdHeldBaseBytes = std::uint64_t{64} << 20;
inline constexpr std::uint64_t kVcdHeldPerTextByte = 128;
inline constexpr std::uint64_t kVcdMaxHeldBytes = std::uint64_t{4} << 30;
inline constexpr std::uint64_t kVcdSampleBytes = 96;

// Bytes the rows of `samples` timestamps over `variables` pins hold.
std::uint64_t vcd_held_bytes(std::uint64_t samples, std::size_t variables);
// Bytes an import of a dump of `text_bytes` may hold.
std::uint64_t vcd_held_allowance(std::uint64_t text_bytes);

// The dump as read: one declaration per pin and one sample per timestamp.
struct VcdDump {
    std::vector<VcdVarDeclaration> declarations;
    // One packed row per timestamp, one level per declaration.
    model::PackedRows samples;
    // Per declaration: bit 0 once it was low, bit 1 once high. When it does not have one entry
    // per declaration, the samples are read again for it.
    std::vector<std::uint8_t> levels_seen;
};

// Reads the dump from text already in memory (also the fuzzing entry).
Result<VcdDump, LoadError> parse_vcd_text(std::string_view text);

// Builds the loaded waveform (synthesised device, one pin per declaration), its rows still packed.
model::LoadedWaveform build_vcd_waveform(VcdDump dump, const std::string& file_name);

// Reads the file (at most kVcdMaxFileBytes): progress rises from 1 to 100 on success.
Result<model::LoadedWaveform, LoadError> read_vcd_file(const std::filesystem::path& path, LoadProgress& progress);

}  // namespace qv::formats::vcd
