#include "convert/conversion_writer.h"

#include "base/base64.h"
#include "base/gzip_blocks.h"
#include "formats/qm/block_member_writer.h"
#include "formats/qm/recording_document.h"
#include "formats/vcd/vcd_stream_reader.h"
#include "platform/parallel_tasks.h"
#include "platform/spool_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <span>

namespace qv::convert {
namespace {

constexpr int kGzipLevel = 6;
// Text handed to the output at once.
constexpr std::size_t kFlushBytes = std::size_t{1} << 20;
// Text per compressed block of a native output: the blocks of a batch, their compressed bytes
// and the deflaters' windows are most of what a conversion holds.
constexpr std::size_t kBlockText = std::size_t{256} << 10;
constexpr std::size_t kMostThreads = 8;
constexpr std::size_t kBlocksPerThread = 2;

std::string compact_json(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void append_u128(std::string& out, u128 value) {
    if (value > std::numeric_limits<std::uint64_t>::max()) {
        out += u128_text(value);
        return;
    }
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(value)).ptr);
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

ConversionError unfinished() { return ConversionError(std::string(kOutputUnfinished)); }

// A text writer: the format's text gathered and handed on a MiB at a time.
class TextWriter : public ConversionWriter {
protected:
    explicit TextWriter(ConversionOutput output) : output_(std::move(output)) {}
    Converted<base::Unit> flush_if_full() { return out_.size() >= kFlushBytes ? flush() : base::ok_unit(); }
    Converted<base::Unit> flush() {
        if (!out_.empty() && !output_(out_)) return base::err(unfinished());
        out_.clear();
        return base::ok_unit();
    }
    std::string out_;

private:
    ConversionOutput output_;
};

std::string quoted_csv(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

char upper_state(char state) { return state == 'x' ? 'X' : state == 'z' ? 'Z' : state; }

class CsvWriter final : public TextWriter {
public:
    explicit CsvWriter(ConversionOutput output) : TextWriter(std::move(output)) {}
    Converted<base::Unit> header(const ConversionHeader& header) override {
        out_ = "time_fs";
        for (const auto& name : header.signals) out_ += "," + quoted_csv(name);
        out_ += '\n';
        return flush_if_full();
    }
    Converted<base::Unit> chunk(ConversionChunk& chunk) override {
        for (const auto& sample : chunk.samples) {
            append_u128(out_, sample.time_fs);
            for (const char state : sample.states) {
                out_ += ',';
                out_ += upper_state(state);
            }
            out_ += '\n';
            if (auto flushed = flush_if_full(); !flushed) return flushed;
        }
        return base::ok_unit();
    }
    Converted<base::Unit> finish() override { return flush(); }
};

bool plain_reference(std::string_view name) {
    if (name.empty() || name.front() == '\\') return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E) return false;
    return true;
}

class VcdWriter final : public TextWriter {
public:
    VcdWriter(ConversionOutput output, std::optional<u128> unit_fs) : TextWriter(std::move(output)), given_unit_(unit_fs) {}

    Converted<base::Unit> header(const ConversionHeader& header) override {
        unit_fs_ = given_unit_.value_or(header.vcd_unit_fs.value_or(1));
        static constexpr std::string_view kUnits[] = {"s", "ms", "us", "ns", "ps", "fs"};
        std::string_view unit = "fs";
        for (const auto candidate : kUnits)
            if (*formats::vcd::vcd_time_unit_fs(candidate) == unit_fs_) unit = candidate;
        if (*formats::vcd::vcd_time_unit_fs(unit) != unit_fs_) unit_fs_ = 1;
        out_ = "$version Quellmar Waveform Converter $end\n";
        out_ += "$comment " + std::string(formats::vcd::kVcdNameMapTag) + " " + base::base64_encode(compact_json(header.signals)) + " $end\n";
        out_ += "$timescale 1 " + std::string(unit) + " $end\n";
        out_ += "$scope module quellmar $end\n";
        codes_.clear();
        for (std::size_t i = 0; i < header.signals.size(); ++i) {
            const std::string& name = header.signals[i];
            codes_.push_back("s" + std::to_string(i) + "\n");
            const std::string reference = plain_reference(name) ? "\\" + name : "qm_signal_" + std::to_string(i);
            out_ += "$var wire 1 s" + std::to_string(i) + " " + reference + " $end\n";
        }
        out_ += "$upscope $end\n$enddefinitions $end\n";
        return flush_if_full();
    }

    Converted<base::Unit> chunk(ConversionChunk& chunk) override {
        for (const auto& sample : chunk.samples) {
            if (sample.time_fs % unit_fs_ != 0) return fail("The source changed while it was converted");
            const u128 ticks = sample.time_fs / unit_fs_;
            if (ticks > std::numeric_limits<std::uint64_t>::max()) return fail("VCD timestamp counter exceeds 64 bits");
            out_ += '#';
            append_u128(out_, ticks);
            out_ += '\n';
            // Every time has its line; a value only where it changed (all of them at the first),
            // which any reader holds until the next change.
            for (std::size_t i = 0; i < sample.states.size(); ++i) {
                if (!first_ && sample.states[i] == last_[i]) continue;
                out_ += sample.states[i];
                out_ += codes_[i];
            }
            last_ = sample.states;
            first_ = false;
            if (auto flushed = flush_if_full(); !flushed) return flushed;
        }
        return base::ok_unit();
    }
    Converted<base::Unit> finish() override { return flush(); }

private:
    std::optional<u128> given_unit_;
    u128 unit_fs_ = 1;
    std::vector<std::string> codes_;  // each with its line break
    std::string last_;                // the states written last
    bool first_ = true;
};

// A fresh document's members, as a native source would carry them.
NativeSourceDocument fresh_document(const std::vector<std::string>& names) {
    nlohmann::json signals = nlohmann::json::array();
    NativeSourceDocument document;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        document.signal_keys.push_back("signal-" + std::to_string(i));
        signals.push_back({{"key", document.signal_keys.back()},
                           {"label", name},
                           {"direction", "bidir"},
                           {"pin_id", "converted-" + std::to_string(i)},
                           {"pin_name", name}});
    }
    document.members = {{"schema", compact_json("quellmar.waveform_recording.v1")},
                        {"signals", compact_json(signals)},
                        {"source", compact_json("quellmar-waveform-converter (imported digital file; not a hardware capture)")},
                        {"version", "2"}};
    return document;
}

// 0 and 1 as numbers, x and z as texts.
void append_state(std::string& out, char state) {
    if (state == '0' || state == '1') {
        out += state;
        return;
    }
    out += '"';
    out += state;
    out += '"';
}

// The exact times of a native output, compressed a block at a time and kept aside (in a scratch
// file, or in memory) until the samples before them are written.
class ExactTimes {
public:
    explicit ExactTimes(std::filesystem::path folder) : folder_(std::move(folder)), deflater_(kGzipLevel) {}

    Converted<base::Unit> add(u128 time_fs) {
        if (count_++ > 0) text_ += ',';
        text_ += '"';
        append_u128(text_, time_fs);
        text_ += '"';
        return text_.size() >= kBlockText ? put_aside() : base::ok_unit();
    }

    // Appends the blocks put aside to the member; the text not yet put aside stays in `rest`.
    Converted<base::Unit> write_to(formats::qm::BlockMemberWriter& writer, std::string& rest) {
        std::vector<std::uint8_t> compressed;
        for (const Block& block : blocks_) {
            if (spool_) {
                compressed.resize(block.compressed);
                if (!spool_->read_at(block.offset, compressed))
                    return base::err(ConversionError("Unable to read the converter's scratch file").with_cause(spool_->error().text()));
            }
            const std::span<const std::uint8_t> bytes =
                spool_ ? std::span<const std::uint8_t>(compressed)
                       : std::span<const std::uint8_t>(memory_).subspan(static_cast<std::size_t>(block.offset), block.compressed);
            if (!writer.write_compressed(bytes, block.crc, block.text)) return base::err(unfinished());
        }
        rest = std::move(text_);
        return base::ok_unit();
    }

private:
    struct Block {
        std::uint64_t offset = 0;
        std::size_t compressed = 0;
        std::uint32_t crc = 0;
        std::uint64_t text = 0;
    };

    Converted<base::Unit> put_aside() {
        const auto text = bytes_of(text_);
        if (!deflater_.deflate(text, false, compressed_)) return fail("Unable to compress the converted file");
        Block block{offset_, compressed_.size(), base::gzip_crc32(text), text.size()};
        if (!folder_.empty() && !spool_) {
            auto made = platform::SpoolFile::create(folder_);
            if (!made) return base::err(ConversionError("Unable to create the converter's scratch file").with_cause(made.error().text()));
            spool_.emplace(std::move(*made));
        }
        if (spool_) {
            if (!spool_->append(compressed_))
                return base::err(ConversionError("Unable to write the converter's scratch file").with_cause(spool_->error().text()));
        } else {
            memory_.insert(memory_.end(), compressed_.begin(), compressed_.end());
        }
        offset_ += compressed_.size();
        blocks_.push_back(block);
        text_.clear();
        return base::ok_unit();
    }

    std::filesystem::path folder_;
    base::GzipBlockDeflater deflater_;
    std::optional<platform::SpoolFile> spool_;
    std::vector<std::uint8_t> memory_;
    std::vector<std::uint8_t> compressed_;
    std::vector<Block> blocks_;
    std::uint64_t offset_ = 0;
    std::uint64_t count_ = 0;
    std::string text_;
};

// The document is written as text member by member: the carried members (the signals among
// them) first, then the samples, their exact times and the note, compressed block by block on
// several threads as the samples arrive.
class NativeWriter final : public ConversionWriter {
public:
    NativeWriter(ConversionOutput output, std::filesystem::path spool_folder)
        : output_(std::move(output)),
          threads_(platform::parallel_threads(kMostThreads, kMostThreads)),
          member_(formats::qm::BlockMemberWriter::unlisted(
              [this](std::span<const std::uint8_t> bytes) {
                  return output_(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
              },
              kGzipLevel, threads_)),
          exact_(std::move(spool_folder)) {}

    Converted<base::Unit> header(const ConversionHeader& header) override {
        const NativeSourceDocument source = header.source_document ? *header.source_document : fresh_document(header.signals);
        carried_ = header.source_document.has_value();
        const auto& keys = source.signal_keys;
        if (keys.size() != header.signals.size()) return fail("Missing QM key");
        // Each sample's values in ascending key order, each key already quoted.
        order_.resize(keys.size());
        for (std::size_t k = 0; k < order_.size(); ++k) order_[k] = k;
        std::sort(order_.begin(), order_.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
        quoted_.clear();
        for (const std::size_t k : order_) quoted_.push_back(compact_json(keys[k]) + ":");

        std::vector<std::pair<std::string_view, std::string_view>> members;
        for (const auto& [key, text] : source.members)
            if (key != "samples" && key != "converter_timestamps_fs" && key != "converter_note") members.emplace_back(key, text);
        std::sort(members.begin(), members.end());
        text_ = "{";
        for (const auto& [key, text] : members) {
            text_ += compact_json(std::string(key));
            text_ += ':';
            text_ += text;
            text_ += ',';
        }
        text_ += "\"samples\":[";
        if (!output_(std::string_view(reinterpret_cast<const char*>(formats::qm::kRecordingMagic), sizeof(formats::qm::kRecordingMagic))) ||
            !member_.begin())
            return base::err(unfinished());
        return base::ok_unit();
    }

    Converted<base::Unit> chunk(ConversionChunk& chunk) override {
        for (std::size_t c = 0; c < chunk.samples.size(); ++c) {
            const ConvertedSample& sample = chunk.samples[c];
            if (sample.time_fs / kFsPerMicrosecond > std::numeric_limits<std::uint64_t>::max())
                return fail("Timestamp exceeds the QM viewer range");
            if (written_ > 0) text_ += ',';
            text_ += '{';
            if (carried_ && c < chunk.carried.size()) {
                const NativeSampleMembers& carried = chunk.carried[c];
                if (carried.drives) text_ += "\"drives\":" + *carried.drives + ",";
                if (carried.index) text_ += "\"index\":" + *carried.index + ",";
            } else {
                text_ += "\"index\":" + std::to_string(written_) + ",";
            }
            // The shortest text that reads back as the same double, as the JSON library writes it.
            char number[64];
            text_ += "\"time_ms\":";
            text_.append(number, nlohmann::detail::to_chars(number, number + sizeof number, static_cast<double>(sample.time_fs) / 1e12));
            text_ += ",\"values\":{";
            for (std::size_t j = 0; j < order_.size(); ++j) {
                if (j > 0) text_ += ',';
                text_ += quoted_[j];
                append_state(text_, sample.states[order_[j]]);
            }
            text_ += "}}";
            ++written_;
            if (auto added = exact_.add(sample.time_fs); !added) return added;
            if (text_.size() >= kBlockText) {
                blocks_.push_back(std::move(text_));
                // Room for a block and its last sample, so no block's text is held at twice its size.
                text_ = std::string();
                text_.reserve(kBlockText + kBlockText / 4);
                if (blocks_.size() >= threads_ * kBlocksPerThread)
                    if (auto sent = write_blocks(false); !sent) return sent;
            }
        }
        return base::ok_unit();
    }

    Converted<base::Unit> finish() override {
        text_ += "],\"converter_timestamps_fs\":[";
        blocks_.push_back(std::move(text_));
        if (auto sent = write_blocks(false); !sent) return sent;
        std::string rest;
        if (auto put = exact_.write_to(member_, rest); !put) return put;
        blocks_.push_back(std::move(rest) + "],\"converter_note\":" + compact_json(kConverterNote) + "}");
        if (auto sent = write_blocks(true); !sent) return sent;
        if (!member_.finish()) return base::err(unfinished());
        return base::ok_unit();
    }

private:
    Converted<base::Unit> write_blocks(bool ends) {
        const std::size_t first = member_.blocks_written();
        const bool written = member_.write_batch(
            blocks_.size(),
            [this, first](std::size_t block, std::string& text) {
                text.swap(blocks_[block - first]);
                return true;
            },
            ends);
        blocks_.clear();
        if (!written) return base::err(member_.text_failed() ? ConversionError("Unable to compress the converted file") : unfinished());
        return base::ok_unit();
    }

    ConversionOutput output_;
    std::size_t threads_;
    formats::qm::BlockMemberWriter member_;
    ExactTimes exact_;
    bool carried_ = false;
    std::vector<std::size_t> order_;
    std::vector<std::string> quoted_;
    std::string text_;
    std::vector<std::string> blocks_;
    std::uint64_t written_ = 0;
};

}  // namespace

std::unique_ptr<ConversionWriter> make_conversion_writer(ConversionFormat format, ConversionOutput output,
                                                         std::optional<u128> vcd_unit_fs,
                                                         const std::filesystem::path& spool_folder) {
    switch (format) {
        case ConversionFormat::NativeRecording:
        case ConversionFormat::LegacyRecording: return std::make_unique<NativeWriter>(std::move(output), spool_folder);
        case ConversionFormat::Csv: return std::make_unique<CsvWriter>(std::move(output));
        case ConversionFormat::Vcd: return std::make_unique<VcdWriter>(std::move(output), vcd_unit_fs);
    }
    return nullptr;
}

}  // namespace qv::convert
