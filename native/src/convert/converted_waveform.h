#pragma once
// The converter's waveform: exact femtosecond times and the four states 0, 1, x and z kept
// apart, built once by a reader and then shared read-only between the window and a write job.

#include "convert/integer_text.h"
#include "formats/waveform_formats.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::convert {

struct ConvertedSample {
    u128 time_fs = 0;
    std::string states;  // one of '0' '1' 'x' 'z' per signal, in signal order
};

// A sample's members a native output carries as the source wrote them (compact JSON text).
struct NativeSampleMembers {
    std::optional<std::string> drives;
    std::optional<std::string> index;
};

// What a native source recording carries into a native output: the compact JSON text of each
// top-level member the recording format defines that the converter does not write anew, by key
// in ascending order; the signals' keys; each sample's own members. Members the format does not
// define are not kept, so what is held is never more than the text the format gives meaning to.
struct NativeSourceDocument {
    std::vector<std::pair<std::string, std::string>> members;
    std::vector<std::string> signal_keys;  // in signal order
    std::vector<NativeSampleMembers> samples;
};

struct ConvertedWaveform {
    std::vector<std::string> signals;
    std::vector<ConvertedSample> samples;  // strictly increasing time_fs
    std::vector<std::string> warnings;     // fixed English notes, shown before converting in the order added
    // What an explicit VCD name filter kept: shown with the notes, in the window's language.
    struct FilterNote {
        std::size_t selected = 0;
        std::size_t total = 0;
        std::string filter;
        bool operator==(const FilterNote&) const = default;
    };
    std::optional<FilterNote> filter_note;
    // Present when the source was a native recording.
    std::optional<NativeSourceDocument> source_document;
};

// The converter names its formats by the format table's ids: a native recording (.qm or .qmwave,
// which the converter reads and writes alike), CSV or VCD.
using ConversionFormat = formats::WaveformFormatId;

inline constexpr std::size_t kMaxSignals = 20'000;
inline constexpr std::size_t kMaxSignalNameBytes = 4'096;
inline constexpr u128 kFsPerMicrosecond = 1'000'000'000;

}  // namespace qv::convert
