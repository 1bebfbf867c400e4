/*
 * Carries samples between readers, writers and whole waveforms in bounded chunks, and checks them
 * on the way. A feeder gathers single samples and hands a full chunk to its sink; the checking
 * sink validates it, updates its summary and passes it on, and the collecting sink moves it into a
 * waveform. The header has to come first, because it sets the feeder's chunk size and the signal
 * count that samples are checked against. The last, partly filled chunk leaves the feeder on an
 * explicit flush. The VCD unit is tracked as an index that moves towards finer units and not back.
 */
#include "convert/conversion_stream.h"

#include "convert/conversion_rules.h"

#include <algorithm>
#include <array>
#include <limits>

namespace qv::convert {
namespace {

// The VCD units, coarsest first: s, ms, us, ns, ps, fs.
constexpr std::array<int, 6> kUnitExponents = {15, 12, 9, 6, 3, 0};
// The search stops here untested, since the divisor is 1 and divides any time.
constexpr std::size_t kFinestUnit = kUnitExponents.size() - 1;

// `time % divisor == 0`, in 64 bits where the time fits (most do, and it is far quicker).
bool divides(u128 time, u128 divisor) {
    // The divisor is narrowed as well; the unit divisors reach 10^15 at most, which fits in 64
    // bits.
    if (time <= std::numeric_limits<std::uint64_t>::max())
        return static_cast<std::uint64_t>(time) % static_cast<std::uint64_t>(divisor) == 0;
    return time % divisor == 0;
}

// Narrows `unit_index` to the coarsest unit that holds `time` too.
void narrow_unit(std::size_t& unit_index, u128 time) {
    while (unit_index < kFinestUnit && !divides(time, power_of_ten(kUnitExponents[unit_index]))) ++unit_index;
}

}  // namespace

std::size_t chunk_sample_limit(std::size_t signals) {
    // 2^20 states shared among the signals: 16 signals or fewer give the ceiling of 65,536
    // samples, 100 give 10,485 and 20,000 give 52. Zero signals count as one, which avoids a
    // division by zero.
    return std::clamp<std::size_t>(kChunkStates / std::max<std::size_t>(signals, 1), 1, kChunkMostSamples);
}

// A time of 5,000,000,000 fs moves the unit from s past ms to us; 1,500,000,000 fs then moves it
// on to ns. Time 0 fits any unit and changes nothing.
void VcdUnitFinder::include(u128 time_fs) { narrow_unit(index_, time_fs); }

u128 VcdUnitFinder::unit_fs() const { return power_of_ten(kUnitExponents[index_]); }

Converted<base::Unit> ChunkFeeder::header(const ConversionHeader& header) {
    // Until this is set the limit is 1, and samples added before the header would go out one by
    // one.
    limit_ = chunk_sample_limit(header.signals.size());
    return sink_.header(header);
}

Converted<base::Unit> ChunkFeeder::add(u128 time_fs, std::string states, std::optional<NativeSampleMembers> carried) {
    // A sink may take the chunk's storage: the next one is sized once, not grown sample by sample.
    if (chunk_.samples.empty()) chunk_.samples.reserve(limit_);
    chunk_.samples.push_back({time_fs, std::move(states)});
    if (carried) {
        if (chunk_.carried.empty()) chunk_.carried.reserve(limit_);
        // Members are matched to samples by position, so within a chunk the samples that have them
        // must come first, without a gap.
        chunk_.carried.push_back(std::move(*carried));
    }
    if (chunk_.samples.size() >= limit_) return flush();
    return base::ok_unit();
}

Converted<base::Unit> ChunkFeeder::flush() {
    if (chunk_.samples.empty()) return base::ok_unit();
    auto sent = sink_.chunk(chunk_);
    // Cleared whether the sink took the contents, left them or refused, so the next chunk starts
    // empty. The sink's answer is returned afterwards.
    chunk_.samples.clear();
    chunk_.carried.clear();
    return sent;
}

ConversionSummary summary_of(const ConvertedWaveform& waveform) {
    ConversionSummary summary;
    // The VCD unit is not worked out here: the header has none and the summary keeps its default
    // of 1 fs.
    summary.header = {waveform.signals, waveform.warnings, waveform.filter_note, std::nullopt, std::nullopt};
    if (const auto& document = waveform.source_document) summary.header.source_document = NativeSourceDocument{document->members, document->signal_keys, {}};
    summary.samples = waveform.samples.size();
    if (!waveform.samples.empty()) {
        summary.first_fs = waveform.samples.front().time_fs;
        summary.last_fs = waveform.samples.back().time_fs;
    }
    return summary;
}

Converted<base::Unit> CheckedSink::header(const ConversionHeader& header) {
    const std::size_t signals = header.signals.size();
    if (signals < 1 || signals > kMaxSignals) return fail("Expected 1..20,000 signals");
    if (auto names = validate_signal_names(header.signals); !names) return names;
    summary_.header = header;
    // The summary keeps the document but not its samples' members; the next sink still gets the
    // header as it came.
    if (summary_.header.source_document) summary_.header.source_document->samples.clear();
    return next_ ? next_->header(header) : base::ok_unit();
}

Converted<base::Unit> CheckedSink::chunk(ConversionChunk& chunk) {
    const std::size_t signals = summary_.header.signals.size();
    for (const auto& sample : chunk.samples) {
        // A flag marks the first sample because 0 is a valid time and could not stand for "none
        // yet". The last time lives in the summary, so the order is checked across chunk borders
        // too.
        const auto previous_fs = started_ ? std::optional<u128>(summary_.last_fs) : std::nullopt;
        if (auto checked = validate_sample(sample, signals, previous_fs); !checked) return checked;
        if (!started_) summary_.first_fs = sample.time_fs;
        started_ = true;
        summary_.last_fs = sample.time_fs;
        sub_microsecond_ = sub_microsecond_ || !divides(sample.time_fs, kFsPerMicrosecond);
        narrow_unit(unit_index_, sample.time_fs);
    }
    // Counted before the chunk is passed on, as the next sink may empty it. By now the whole chunk
    // has been checked, so a bad sample keeps all of its chunk from the next sink.
    summary_.samples += chunk.samples.size();
    summary_.vcd_unit_fs = power_of_ten(kUnitExponents[unit_index_]);
    return next_ ? next_->chunk(chunk) : base::ok_unit();
}

Converted<base::Unit> CheckedSink::finish() {
    if (summary_.samples == 0) return fail("Expected at least 1 sample");
    // The note goes into this summary alone, as the next sink had its header long before. A second
    // call would add it again.
    if (sub_microsecond_) summary_.header.warnings.emplace_back(kPrecisionNote);
    return base::ok_unit();
}

Converted<base::Unit> WaveformSink::header(const ConversionHeader& header) {
    waveform_.signals = header.signals;
    waveform_.warnings = header.warnings;
    waveform_.filter_note = header.filter_note;
    waveform_.source_document = header.source_document;
    return base::ok_unit();
}

Converted<base::Unit> WaveformSink::chunk(ConversionChunk& chunk) {
    // The samples are moved out, which leaves the chunk's entries spent; the feeder clears them
    // after the call.
    for (auto& sample : chunk.samples) waveform_.samples.push_back(std::move(sample));
    if (waveform_.source_document)
        for (auto& carried : chunk.carried) waveform_.source_document->samples.push_back(std::move(carried));
    return base::ok_unit();
}

Converted<base::Unit> stream_waveform(const ConvertedWaveform& waveform, ConversionSink& sink) {
    ConversionHeader header{waveform.signals, waveform.warnings, waveform.filter_note, std::nullopt, std::nullopt};
    // The document without its samples' members, which go in the chunks.
    if (const auto& document = waveform.source_document) header.source_document = NativeSourceDocument{document->members, document->signal_keys, {}};
    std::size_t unit_index = 0;
    // A separate pass over the times, because the header must name the unit before the first chunk
    // goes out.
    for (const auto& sample : waveform.samples) narrow_unit(unit_index, sample.time_fs);
    header.vcd_unit_fs = power_of_ten(kUnitExponents[unit_index]);
    ChunkFeeder feeder(sink);
    if (auto sent = feeder.header(header); !sent) return sent;
    const auto* carried = waveform.source_document ? &waveform.source_document->samples : nullptr;
    for (std::size_t i = 0; i < waveform.samples.size(); ++i) {
        std::optional<NativeSampleMembers> members;
        // If the document has fewer members than there are samples, the remaining samples go
        // without. They are copied, since the waveform is const.
        if (carried && i < carried->size()) members = (*carried)[i];
        if (auto added = feeder.add(waveform.samples[i].time_fs, waveform.samples[i].states, std::move(members)); !added) return added;
    }
    return feeder.flush();
}

}  // namespace qv::convert
