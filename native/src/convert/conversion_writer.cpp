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

// Level 4 compresses the repetitive sample text at about twice the speed of 6 for some tenth
// more bytes: the conversion is waiting on deflate, not on the reader.
constexpr int kGzipLevel = 4;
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

// One block of a native output's samples, waiting for its text to be made on a thread.
struct SampleBlock {
    std::string head;   // text before the first sample (the document's start in the first block)
    std::uint64_t first = 0;  // the number of its first sample in the output
    std::vector<ConvertedSample> samples;
    // From a native source, one per sample: the members it carries, none for a sample written
    // as a fresh one is.
    std::vector<std::optional<NativeSampleMembers>> carried;
    std::string tail;   // text after the last sample (the end of the list in the last block)
};

// A block's exact times, compressed beside its samples and kept until the samples are written.
struct AsideBlock {
    std::vector<std::uint8_t> compressed;
    std::uint32_t crc = 0;
    std::uint64_t text = 0;
    std::unique_ptr<base::GzipBlockDeflater> deflater;
};

// The exact times of a native output, compressed a block at a time and kept aside (in a scratch
// file, or in memory) until the samples before them are written.
class ExactTimes {
public:
    explicit ExactTimes(std::filesystem::path folder) : folder_(std::move(folder)) {}

    Converted<base::Unit> put_aside(const AsideBlock& aside) {
        if (aside.text == 0) return base::ok_unit();
        Block block{offset_, aside.compressed.size(), aside.crc, aside.text};
        if (!folder_.empty() && !spool_) {
            auto made = platform::SpoolFile::create(folder_);
            if (!made) return base::err(ConversionError("Unable to create the converter's scratch file").with_cause(made.error().text()));
            spool_.emplace(std::move(*made));
        }
        if (spool_) {
            if (!spool_->append(aside.compressed))
                return base::err(ConversionError("Unable to write the converter's scratch file").with_cause(spool_->error().text()));
        } else {
            memory_.insert(memory_.end(), aside.compressed.begin(), aside.compressed.end());
        }
        offset_ += aside.compressed.size();
        blocks_.push_back(block);
        return base::ok_unit();
    }

    // Appends the blocks put aside to the member.
    Converted<base::Unit> write_to(formats::qm::BlockMemberWriter& writer) {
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
        return base::ok_unit();
    }

private:
    struct Block {
        std::uint64_t offset = 0;
        std::size_t compressed = 0;
        std::uint32_t crc = 0;
        std::uint64_t text = 0;
    };

    std::filesystem::path folder_;
    std::optional<platform::SpoolFile> spool_;
    std::vector<std::uint8_t> memory_;
    std::vector<Block> blocks_;
    std::uint64_t offset_ = 0;
};

// The document is written as text member by member: the carried members (the signals among
// them) first, then the samples, their exact times and the note. The samples are gathered into
// blocks as they arrive; a batch of blocks has its text made and compressed on several threads,
// each block's exact times with it, so the caller only hands samples on.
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
        sample_text_ = 48;
        for (const std::size_t k : order_) {
            quoted_.push_back(compact_json(keys[k]) + ":");
            sample_text_ += quoted_.back().size() + 2;
        }

        std::vector<std::pair<std::string_view, std::string_view>> members;
        for (const auto& [key, text] : source.members)
            if (key != "samples" && key != "converter_timestamps_fs" && key != "converter_note") members.emplace_back(key, text);
        std::sort(members.begin(), members.end());
        SampleBlock& block = open_block();
        block.head = "{";
        for (const auto& [key, text] : members) {
            block.head += compact_json(std::string(key));
            block.head += ':';
            block.head += text;
            block.head += ',';
        }
        block.head += "\"samples\":[";
        if (!output_(std::string_view(reinterpret_cast<const char*>(formats::qm::kRecordingMagic), sizeof(formats::qm::kRecordingMagic))) ||
            !member_.begin())
            return base::err(unfinished());
        return base::ok_unit();
    }

    Converted<base::Unit> chunk(ConversionChunk& chunk) override {
        for (std::size_t c = 0; c < chunk.samples.size(); ++c) {
            ConvertedSample& sample = chunk.samples[c];
            if (sample.time_fs / kFsPerMicrosecond > std::numeric_limits<std::uint64_t>::max())
                return fail("Timestamp exceeds the QM viewer range");
            SampleBlock& block = open_block();
            held_text_ += sample_text_;
            if (carried_ && c < chunk.carried.size()) {
                NativeSampleMembers& members = chunk.carried[c];
                held_text_ += (members.drives ? members.drives->size() : 0) + (members.index ? members.index->size() : 0);
                block.carried.resize(block.samples.size());
                block.carried.push_back(std::move(members));
            } else if (carried_) {
                block.carried.resize(block.samples.size() + 1);
            }
            block.samples.push_back(std::move(sample));
            ++written_;
            if (held_text_ >= kBlockText) {
                held_text_ = 0;
                open_ = false;
                if (blocks_.size() >= threads_ * kBlocksPerThread)
                    if (auto sent = write_blocks(false); !sent) return sent;
            }
        }
        return base::ok_unit();
    }

    Converted<base::Unit> finish() override {
        open_block().tail = "],\"converter_timestamps_fs\":[";
        if (auto sent = write_blocks(false); !sent) return sent;
        if (auto put = exact_.write_to(member_); !put) return put;
        SampleBlock& last = open_block();
        last.head = "],\"converter_note\":" + compact_json(kConverterNote) + "}";
        if (auto sent = write_blocks(true); !sent) return sent;
        if (!member_.finish()) return base::err(unfinished());
        return base::ok_unit();
    }

private:
    // The block samples go into: the last one unless it is full.
    SampleBlock& open_block() {
        if (!open_ || blocks_.empty()) {
            blocks_.emplace_back();
            blocks_.back().first = written_;
            open_ = true;
        }
        return blocks_.back();
    }

    // A block's text, and its exact times compressed into `aside`; runs on any thread.
    bool make_text(const SampleBlock& block, AsideBlock& aside, std::string& text) const {
        text += block.head;
        std::string times;
        char number[64];
        for (std::size_t i = 0; i < block.samples.size(); ++i) {
            const ConvertedSample& sample = block.samples[i];
            const std::uint64_t n = block.first + i;
            if (n > 0) {
                text += ',';
                times += ',';
            }
            text += '{';
            if (i < block.carried.size() && block.carried[i]) {
                const NativeSampleMembers& carried = *block.carried[i];
                if (carried.drives) text += "\"drives\":" + *carried.drives + ",";
                if (carried.index) text += "\"index\":" + *carried.index + ",";
            } else {
                text += "\"index\":";
                text.append(number, std::to_chars(number, number + sizeof number, n).ptr);
                text += ',';
            }
            // The shortest text that reads back as the same double, as the JSON library writes it.
            text += "\"time_ms\":";
            text.append(number, nlohmann::detail::to_chars(number, number + sizeof number, static_cast<double>(sample.time_fs) / 1e12));
            text += ",\"values\":{";
            for (std::size_t j = 0; j < order_.size(); ++j) {
                if (j > 0) text += ',';
                text += quoted_[j];
                append_state(text, sample.states[order_[j]]);
            }
            text += "}}";
            times += '"';
            append_u128(times, sample.time_fs);
            times += '"';
        }
        text += block.tail;
        aside.text = times.size();
        if (times.empty()) return true;
        if (!aside.deflater) aside.deflater = std::make_unique<base::GzipBlockDeflater>(kGzipLevel);
        const auto bytes = bytes_of(times);
        aside.crc = base::gzip_crc32(bytes);
        return aside.deflater->deflate(bytes, false, aside.compressed);
    }

    Converted<base::Unit> write_blocks(bool ends) {
        const std::size_t first = member_.blocks_written();
        if (aside_.size() < blocks_.size()) aside_.resize(blocks_.size());
        const bool written = member_.write_batch(
            blocks_.size(),
            [this, first](std::size_t block, std::string& text) {
                return make_text(blocks_[block - first], aside_[block - first], text);
            },
            ends);
        const std::size_t count = blocks_.size();
        blocks_.clear();
        open_ = false;
        if (!written) return base::err(member_.text_failed() ? ConversionError("Unable to compress the converted file") : unfinished());
        for (std::size_t i = 0; i < count; ++i)
            if (auto put = exact_.put_aside(aside_[i]); !put) return put;
        return base::ok_unit();
    }

    ConversionOutput output_;
    std::size_t threads_;
    formats::qm::BlockMemberWriter member_;
    ExactTimes exact_;
    bool carried_ = false;
    std::vector<std::size_t> order_;
    std::vector<std::string> quoted_;
    std::size_t sample_text_ = 0;  // about the text of one sample
    std::size_t held_text_ = 0;    // about the text of the open block
    std::vector<SampleBlock> blocks_;
    bool open_ = false;
    std::vector<AsideBlock> aside_;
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
