#pragma once
// A conversion as a stream: a source gives its header once (signals, notes, what a native source
// carries into a native output), then its samples in time order a bounded chunk at a time, so no
// reader, writer or queue between them needs the whole waveform.

#include "convert/conversion_error.h"
#include "convert/converted_waveform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::convert {

struct ConversionHeader {
    std::vector<std::string> signals;
    std::vector<std::string> warnings;  // the precision note is added once the samples were read
    std::optional<ConvertedWaveform::FilterNote> filter_note;
    // A native source's members and signal keys; its samples' own members travel in the chunks.
    std::optional<NativeSourceDocument> source_document;
    // The coarsest VCD unit holding every time, from a source that had them all before its first chunk.
    std::optional<u128> vcd_unit_fs;
};

struct ConversionChunk {
    std::vector<ConvertedSample> samples;
    std::vector<NativeSampleMembers> carried;  // empty, or one per sample from a native source
};

class ConversionSink {
public:
    virtual ~ConversionSink() = default;
    // Once, before any chunk; a refusal ends the stream.
    virtual Converted<base::Unit> header(const ConversionHeader& header) = 0;
    // In time order; the sink may take the chunk's contents.
    virtual Converted<base::Unit> chunk(ConversionChunk& chunk) = 0;
};

// States a chunk holds at most (one sample holds more when it is wider).
inline constexpr std::size_t kChunkStates = std::size_t{1} << 20;
inline constexpr std::size_t kChunkMostSamples = std::size_t{1} << 16;
std::size_t chunk_sample_limit(std::size_t signals);

// Gathers a reader's samples into chunks for its sink.
class ChunkFeeder {
public:
    explicit ChunkFeeder(ConversionSink& sink) : sink_(sink) {}
    Converted<base::Unit> header(const ConversionHeader& header);
    Converted<base::Unit> add(u128 time_fs, std::string states, std::optional<NativeSampleMembers> carried = std::nullopt);
    // Hands on what is gathered.
    Converted<base::Unit> flush();

private:
    ConversionSink& sink_;
    ConversionChunk chunk_;
    std::size_t limit_ = 1;
};

// The coarsest VCD unit that holds every time it was shown exactly.
class VcdUnitFinder {
public:
    void include(u128 time_fs);
    u128 unit_fs() const;

private:
    std::size_t index_ = 0;  // into the VCD units, coarsest first
};

// What a whole read established: the header with its notes, the sample count, the first and
// last time, and the coarsest VCD unit that holds every time exactly.
struct ConversionSummary {
    ConversionHeader header;
    std::uint64_t samples = 0;
    u128 first_fs = 0;
    u128 last_fs = 0;
    u128 vcd_unit_fs = 1;
};

// A whole waveform's summary as it stands (no checks, no notes added).
ConversionSummary summary_of(const ConvertedWaveform& waveform);

// Checks the stream as it passes: the signals once, then each sample's width, states and time,
// so a malformed source is refused where it breaks; counts what it passed on.
class CheckedSink final : public ConversionSink {
public:
    explicit CheckedSink(ConversionSink* next) : next_(next) {}
    Converted<base::Unit> header(const ConversionHeader& header) override;
    Converted<base::Unit> chunk(ConversionChunk& chunk) override;
    // The refusal of a source that ended without a sample, and the precision note.
    Converted<base::Unit> finish();
    const ConversionSummary& summary() const { return summary_; }
    ConversionSummary take_summary() { return std::move(summary_); }

private:
    ConversionSink* next_;
    ConversionSummary summary_;
    bool started_ = false;
    bool sub_microsecond_ = false;
    std::size_t unit_index_ = 0;  // into the VCD units, coarsest first
};

// Collects the stream into a whole waveform.
class WaveformSink final : public ConversionSink {
public:
    Converted<base::Unit> header(const ConversionHeader& header) override;
    Converted<base::Unit> chunk(ConversionChunk& chunk) override;
    ConvertedWaveform take() { return std::move(waveform_); }

private:
    ConvertedWaveform waveform_;
};

// Streams a whole waveform to a sink, its header giving the VCD unit.
Converted<base::Unit> stream_waveform(const ConvertedWaveform& waveform, ConversionSink& sink);

}  // namespace qv::convert
