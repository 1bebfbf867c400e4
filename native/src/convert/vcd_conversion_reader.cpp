#include "convert/vcd_conversion_reader.h"

#include "base/unicode_text.h"
#include "convert/conversion_rules.h"
#include "formats/vcd/vcd_stream_reader.h"

namespace qv::convert {
namespace {

namespace vcd = formats::vcd;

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
class ConversionSink final : public vcd::VcdSink {
public:
    explicit ConversionSink(std::string_view filter) : filter_(filter), pieces_(filter_pieces(filter)) {}

    vcd::VcdRead<base::Unit> header(const vcd::VcdHeader& header) override {
        column_.assign(header.bits.size(), kDropped);
        for (std::size_t i = 0; i < header.bits.size(); ++i) {
            const std::string& name = header.bits[i].name;
            bool keep = pieces_.empty();
            for (const auto piece : pieces_) keep = keep || name.find(piece) != std::string::npos;
            if (!keep) continue;
            column_[i] = waveform_.signals.size();
            waveform_.signals.push_back(name);
        }
        if (waveform_.signals.empty()) return base::err(vcd::VcdRefusal{"VCD name filter matched no signals"});
        states_.assign(waveform_.signals.size(), 'x');
        if (header.vector_declared) waveform_.warnings.emplace_back(kVcdVectorNote);
        if (!header.real_variables.empty()) {
            std::string note(kVcdRealVariablesNote);
            for (std::size_t i = 0; i < header.real_variables.size(); ++i)
                note += (i == 0 ? "" : ", ") + header.real_variables[i];
            waveform_.warnings.push_back(std::move(note));
        }
        if (!pieces_.empty())
            waveform_.filter_note = ConvertedWaveform::FilterNote{waveform_.signals.size(), header.bits.size(), std::string(filter_)};
        return base::ok_unit();
    }

    vcd::VcdRead<base::Unit> samples(const vcd::VcdChunk& chunk) override {
        std::size_t at = 0;
        for (std::size_t k = 0; k < chunk.times_fs.size(); ++k) {
            for (; at < chunk.ends[k]; ++at)
                if (const std::size_t to = column_[chunk.changes[at].bit]; to != kDropped) states_[to] = chunk.changes[at].state;
            if (auto added = check_conversion_budget(waveform_.samples, chunk.times_fs[k], states_); !added)
                return base::err(vcd::VcdRefusal{added.error().text()});
        }
        return base::ok_unit();
    }

    ConvertedWaveform take() { return std::move(waveform_); }

private:
    std::string_view filter_;
    std::vector<std::string_view> pieces_;
    std::vector<std::size_t> column_;  // bit -> kept column, or kDropped
    std::string states_;
    ConvertedWaveform waveform_;
};

}  // namespace

Converted<ConvertedWaveform> import_vcd_for_conversion(std::string_view text, std::string_view filter) {
    ConversionSink sink(filter);
    if (auto read = vcd::read_vcd_text(text, sink, vcd::VcdDialect::Converter); !read) return fail(std::move(read.error().text));
    return sink.take();
}

}  // namespace qv::convert
