/*
 * Runs a VCD through the shared reader and passes on only the signals whose names match the
 * filter. The header call fixes a map from dump bits to kept columns; each chunk of samples then
 * updates one running state string, which is sent on once per time, and finish() flushes the
 * feeder after the last chunk. A refusal by the sink is set aside on the way, because the reader's
 * error type carries only text. Converting from memory wraps the text as a byte source and takes
 * the same path.
 */
#include "convert/vcd_conversion_reader.h"

#include "base/unicode_text.h"
#include "convert/conversion_rules.h"
#include "formats/vcd/vcd_stream_reader.h"

#include <algorithm>

namespace qv::convert {
namespace {

namespace vcd = formats::vcd;

// Blank pieces are dropped, so "clk, ,data" gives "clk" and "data", and a blank filter gives none,
// which header() takes as keeping everything. The pieces view the filter's text, which must
// outlive them.
std::vector<std::string_view> filter_pieces(std::string_view filter) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto comma = filter.find(',', start);
        const auto piece = base::trim_unicode_space(filter.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!piece.empty()) pieces.push_back(piece);
        if (comma == std::string_view::npos) return pieces;
        start = comma + 1;
    }
}

constexpr std::size_t kDropped = static_cast<std::size_t>(-1);

// Every sample of the dump becomes one converted sample holding the kept signals' states.
class KeptSignals final : public vcd::VcdSink {
public:
    KeptSignals(std::string_view filter, ConversionSink& sink) : filter_(filter), pieces_(filter_pieces(filter)), feeder_(sink) {}

    vcd::VcdRead<base::Unit> header(const vcd::VcdHeader& header) override {
        column_.assign(header.bits.size(), kDropped);
        for (std::size_t i = 0; i < header.bits.size(); ++i) {
            const std::string& name = header.bits[i].name;
            bool keep = pieces_.empty();
            // One matching piece is enough, and it may sit anywhere in the name; case counts.
            for (const auto piece : pieces_) keep = keep || name.find(piece) != std::string::npos;
            if (!keep) continue;
            // The size before the push is the new column's index: keeping the first and third of
            // three bits gives 0, kDropped, 1.
            column_[i] = header_.signals.size();
            header_.signals.push_back(name);
        }
        if (header_.signals.empty()) return base::err(vcd::VcdRefusal{"VCD name filter matched no signals"});
        // A kept signal reads as unknown until its first change.
        states_.assign(header_.signals.size(), 'x');
        if (header.vector_declared) header_.warnings.emplace_back(kVcdVectorNote);
        if (!header.real_variables.empty()) {
            std::string note(kVcdRealVariablesNote);
            for (std::size_t i = 0; i < header.real_variables.size(); ++i)
                note += (i == 0 ? "" : ", ") + header.real_variables[i];
            header_.warnings.push_back(std::move(note));
        }
        if (!pieces_.empty())
            header_.filter_note = ConvertedWaveform::FilterNote{header_.signals.size(), header.bits.size(), std::string(filter_)};
        return passed(feeder_.header(header_));
    }

    vcd::VcdRead<base::Unit> samples(const vcd::VcdChunk& chunk) override {
        std::size_t at = 0;
        for (std::size_t k = 0; k < chunk.times_fs.size(); ++k) {
            // ends[k] is where sample k's changes stop, and `at` carries on from there: with ends
            // 2 and 5, the samples take changes 0 to 1 and 2 to 4. States not changed persist,
            // also from one chunk to the next.
            for (; at < chunk.ends[k]; ++at)
                if (const std::size_t to = column_[chunk.changes[at].bit]; to != kDropped) states_[to] = chunk.changes[at].state;
            if (auto added = feeder_.add(chunk.times_fs[k], states_); !added) return passed(std::move(added));
        }
        return base::ok_unit();
    }

    Converted<base::Unit> finish() { return feeder_.flush(); }
    // The sink's own refusal, when it ended the read.
    std::optional<ConversionError>& refusal() { return refusal_; }

private:
    vcd::VcdRead<base::Unit> passed(Converted<base::Unit> sent) {
        if (sent) return base::ok_unit();
        // The full error is kept here while the reader gets only its text, enough to end the read.
        refusal_ = std::move(sent.error());
        return base::err(vcd::VcdRefusal{refusal_->text()});
    }

    std::string_view filter_;
    std::vector<std::string_view> pieces_;
    std::vector<std::size_t> column_;  // bit -> kept column, or kDropped
    std::string states_;
    ConversionHeader header_;
    ChunkFeeder feeder_;
    std::optional<ConversionError> refusal_;
};

}  // namespace

Converted<base::Unit> stream_vcd_for_conversion(const vcd::VcdByteSource& source, std::string_view filter, ConversionSink& sink) {
    KeptSignals kept(filter, sink);
    if (auto read = vcd::read_vcd(source, kept, vcd::VcdDialect::Converter); !read) {
        // The sink's own error comes first, so the caller gets it whole rather than rebuilt from
        // its text.
        if (kept.refusal()) return base::err(std::move(*kept.refusal()));
        return fail(std::move(read.error().text));
    }
    return kept.finish();
}

Converted<ConvertedWaveform> import_vcd_for_conversion(std::string_view text, std::string_view filter) {
    WaveformSink sink;
    std::size_t at = 0;
    const vcd::VcdByteSource source = [&](std::span<char> into) -> vcd::VcdRead<std::size_t> {
        const std::size_t n = std::min(into.size(), text.size() - at);
        std::copy_n(text.data() + at, n, into.data());
        // The position lasts between calls, so each call copies the next stretch; once the text is
        // used up the count is zero.
        at += n;
        return n;
    };
    if (auto read = stream_vcd_for_conversion(source, filter, sink); !read) return base::err(std::move(read.error()));
    return sink.take();
}

}  // namespace qv::convert
