/*
 * Runs one load from its first byte to the finished waveform, with files and memory buffers behind
 * the same small input interface. The first read picks the route: gzip blocks fetched by offset,
 * one inflated stream, or plain JSON after a rewind. On each route the parser hands samples to a
 * row builder as they arrive, and both work against one budget of levels. The schema is checked
 * once the document is read, and then convert_recording joins the rows already built with any
 * samples left over. A failure comes back as a LoadError whose kind depends on the route and the
 * limit passed.
 */
#include "formats/qm/recording_load.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

#include "formats/progress_reader.h"
#include "formats/qm/block_recording_load.h"
#include "formats/qm/recording_convert.h"
#include "formats/qm/recording_document.h"
#include "formats/qm/read_ahead_source.h"
#include "formats/qm/recording_reader.h"
#include "base/gzip_member.h"
#include "platform/regular_file.h"

namespace qv::formats::qm {

namespace {

// Covers the magic and the start of the gzip member, so one read serves both the magic test and
// lists_blocks. What it fetched past the magic is handed on to the stream route, not read again.
constexpr std::size_t kHeaderRead = 8192;
constexpr std::size_t kCompressedInput = 32768;

// Why a document read failed: the signal bound and the JSON reader's own bounds by name, any
// other failure as the form's plain sentence.
LoadError document_error(LoadErrorKind plain, LoadErrorKind over_bound, const std::string& error) {
    // The reader reports failures as text, so the kind is found by matching that text. A prefix is
    // enough, and the whole text still travels along as the detail.
    if (error.starts_with(kTooManySignalsText)) return LoadError{LoadErrorKind::TooManySignals, {}, error};
    if (auto bound = base::json::json_bound_passed(error)) return LoadError{over_bound, std::move(*bound), error};
    return LoadError{plain, {}, error};
}

// The byte source of one load: a file, or bytes in memory.
class LoadInput {
public:
    virtual ~LoadInput() = default;
    // Returns the number of bytes stored, which may be less than `n`; 0 without an error means the
    // end of the input.
    virtual Result<std::size_t, std::string> read(std::uint8_t* into, std::size_t n) = 0;
    virtual bool rewind() = 0;
    // Fills `into` from `offset` without moving the stream, from any thread; false when the
    // bytes cannot all be read.
    virtual bool read_at(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
};

// Owns the stream it is given and closes it when the load ends, whichever way it ends.
class FileInput final : public LoadInput {
public:
    explicit FileInput(std::FILE* f) : f_(f) {}
    ~FileInput() override {
        if (f_) std::fclose(f_);
    }
    Result<std::size_t, std::string> read(std::uint8_t* into, std::size_t n) override {
        for (;;) {
            const std::size_t got = std::fread(into, 1, n, f_);
            // Bytes that did arrive are returned first; the error flag only matters when a call
            // got nothing, which is otherwise the plain end of the file.
            if (got > 0 || !std::ferror(f_)) return got;
            if (errno == EINTR) {
                // Without clearing the flag, a later end of file (0 bytes) would be taken for a
                // read error.
                std::clearerr(f_);
                continue;
            }
            return err(std::system_category().message(errno));
        }
    }
    // A successful fseek also clears the end-of-file mark, so a file shorter than the first read
    // can be read again from its start.
    bool rewind() override { return std::fseek(f_, 0, SEEK_SET) == 0; }
    bool read_at(std::uint64_t offset, std::span<std::uint8_t> into) override {
        return platform::read_file_at(f_, offset, into);
    }

private:
    std::FILE* f_;
};

// Reads from the caller's bytes without copying them, so they must outlive the load.
class MemoryInput final : public LoadInput {
public:
    explicit MemoryInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    Result<std::size_t, std::string> read(std::uint8_t* into, std::size_t n) override {
        // `at_` never passes the size, so the subtraction cannot wrap; at the end it gives 0, the
        // same end signal as a file.
        const std::size_t got = std::min(n, bytes_.size() - at_);
        if (got > 0) std::memcpy(into, bytes_.data() + at_, got);
        at_ += got;
        return got;
    }
    bool rewind() override {
        at_ = 0;
        return true;
    }
    bool read_at(std::uint64_t offset, std::span<std::uint8_t> into) override {
        // The offset is tested first so that the subtraction cannot wrap, and no sum is formed
        // that could overflow. With 100 bytes and offset 90, a request for 20 fails because only
        // 10 remain. `at_` is neither read nor changed, which lets several threads call this at
        // once.
        if (offset > bytes_.size() || into.size() > bytes_.size() - offset) return false;
        std::memcpy(into.data(), bytes_.data() + offset, into.size());
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Expects the input at its first byte and `file_size` to count the magic too. The same budget and
// row builder must go to the reader and then to convert_recording, because the rows built while
// reading are not in the returned document.
Result<model::LoadedWaveform, LoadError> load_from_input(LoadInput& input, std::uint64_t file_size,
                                                  const std::optional<model::JtagDevice>& current_device,
                                                  LoadProgress& progress, const RecordingLoadLimits& limits) {
    std::vector<std::uint8_t> first(kHeaderRead);
    auto got = input.read(first.data(), first.size());
    if (!got) return err(LoadError{LoadErrorKind::HeaderUnreadable, {}, got.error()});
    const std::size_t n = *got;
    progress.report(2);
    auto raw_read = [&input](std::uint8_t* into, std::size_t size) { return input.read(into, size); };

    WaveformRecording recording;
    DenseLevelBudget budget(limits);
    LoadedRowBuilder rows(current_device, &budget);
    const auto over_budget = [] { return err(LoadError{LoadErrorKind::RecordingOverBudget, {}, {}}); };
    // The length test comes first: a 5-byte file has no whole magic and goes to the JSON route.
    if (n >= 8 && std::memcmp(first.data(), kRecordingMagic, 8) == 0) {
        // A member that lists its blocks is read a batch of blocks at a time on several
        // threads; when that does not work out, as one stream below.
        if (lists_blocks(std::span<const std::uint8_t>(first.data() + 8, n - 8))) {
            if (file_size > 8) {
                // Offsets inside the member do not count the magic, so member offset 0 is file
                // byte 8. Reading by offset leaves the stream where the first read stopped, which
                // the stream route relies on if this attempt fails.
                const MemberBytes member{file_size - 8, [&input](std::uint64_t offset, std::span<std::uint8_t> into) {
                                             return input.read_at(offset + 8, into);
                                         }};
                // A budget and builder of its own keep a failed attempt from leaving levels or
                // rows behind for the stream route, which starts again from the first sample.
                DenseLevelBudget block_budget(limits);
                LoadedRowBuilder block_rows(current_device, &block_budget);
                auto head = read_block_recording(member, block_budget, block_rows, limits, progress);
                if (head) {
                    progress.report(66);
                    if (head->schema != kRecordingSchema)
                        return err(LoadError{LoadErrorKind::UnsupportedSchema, head->schema, {}});
                    return convert_recording(std::move(*head), current_device, progress, &block_budget, &block_rows);
                }
            }
        }
        // At least 1, so that progress is never measured against a total of zero.
        const std::uint64_t total = file_size > 8 ? file_size - 8 : 1;
        // The bytes after the magic that are already in memory go first, then the stream
        // continues. After a full first read that is 8184 bytes from `first`, followed by file
        // byte 8192 onward.
        ProgressReader reader(raw_read, std::span<const std::uint8_t>(first.data() + 8, n - 8), total, 2, 62,
                              progress);
        // No fixed cap on the inflated size: the parser holds the text to what the load keeps.
        base::GzipMemberReader gz([&reader](std::span<std::uint8_t> buf) { return reader.read(buf); }, UINT64_MAX,
                                  kCompressedInput);
        std::uint64_t decoded_bytes = 0;
        std::optional<std::uint64_t> refused_at;  // the allowance the text passed
        Result<WaveformRecording, std::string> doc = err(std::string());
        {
            // Inflating runs ahead of the parser on its own thread, at most its few buffers; it
            // is stopped and joined at the end of this block, before anything else reports
            // progress.
            ReadAheadSource inflated([&](std::span<char> out) -> Result<std::size_t, std::string> {
                auto r = gz.read(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
                if (!r) return err(r.error().message);
                return *r;
            });
            // On the parser's thread, where the levels are taken and the rows built.
            base::json::ByteChunkSource decoded = [&](std::span<char> out) -> Result<std::size_t, std::string> {
                auto r = inflated.read(out);
                if (!r) return r;
                decoded_bytes += *r;
                // Worked out afresh for each chunk, since the allowance depends on the levels
                // taken and reserved so far.
                const std::uint64_t allowed = limits.decompressed_allowance(budget.taken() + rows.reserved_levels());
                if (decoded_bytes > allowed) {
                    // Noted here because the parser passes a failure on only as text; the kind and
                    // the size in the message are taken from this value.
                    refused_at = allowed;
                    return err(std::string("decoded text beyond what the load keeps"));
                }
                return r;
            };
            doc = read_recording_document(decoded, &budget, &rows);
        }
        // The causes are tested from the most specific down. A spent budget or a refused size also
        // makes `doc` fail, and testing `doc` first would report either as a damaged recording.
        // The shift turns bytes into whole MiB, so 268435456 becomes "256".
        if (budget.exceeded()) return over_budget();
        if (refused_at)
            return err(LoadError{LoadErrorKind::ExpandsBeyondLimit, std::to_string(*refused_at >> 20), {}});
        if (!doc)
            return err(document_error(LoadErrorKind::InvalidCompressedRecording,
                                      LoadErrorKind::CompressedRecordingOverLimit, doc.error()));
        recording = std::move(doc.value());
    } else {
        // The first read has already consumed the start of the JSON, so parsing must begin again
        // at byte 0.
        if (!input.rewind()) return err(LoadError{LoadErrorKind::LegacyRewindFailed, {}, std::strerror(errno)});
        ProgressReader reader(raw_read, {}, std::max<std::uint64_t>(file_size, 1), 2, 62, progress);
        base::json::ByteChunkSource text = [&](std::span<char> out) {
            return reader.read(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
        };
        auto doc = read_recording_document(text, &budget, &rows);
        if (budget.exceeded()) return over_budget();
        if (!doc)
            return err(document_error(LoadErrorKind::InvalidRecordingJson, LoadErrorKind::RecordingJsonOverLimit,
                                      doc.error()));
        recording = std::move(doc.value());
    }
    progress.report(66);
    if (recording.schema != kRecordingSchema)
        return err(LoadError{LoadErrorKind::UnsupportedSchema, recording.schema, {}});
    // `recording.samples` holds just the samples the builder did not take; their rows follow those
    // in `rows`.
    return convert_recording(std::move(recording), current_device, progress, &budget, &rows);
}

}  // namespace

Result<model::LoadedWaveform, LoadError> read_recording_file(const std::filesystem::path& path,
                                                             const std::optional<model::JtagDevice>& current_device,
                                                             LoadProgress& progress, const RecordingLoadLimits& limits) {
    progress.report(1);
    auto opened = platform::open_regular_file_for_reading(path);
    if (!opened)
        return err(LoadError{LoadErrorKind::FileUnreadable, path.string(), platform::open_failure_text(opened.error())});
    // The size is asked for while `opened` still holds the stream; release() then passes ownership
    // to `input`, which closes it.
    const std::uint64_t size = platform::open_file_size(opened->get());
    FileInput input(opened->release());
    return load_from_input(input, size, current_device, progress, limits);
}

Result<model::LoadedWaveform, LoadError> read_recording_bytes(std::span<const std::uint8_t> bytes,
                                                              const std::optional<model::JtagDevice>& current_device,
                                                              const RecordingLoadLimits& limits) {
    // Progress goes to a local object, so the caller sees none of it.
    LoadProgress progress;
    progress.report(1);
    MemoryInput input(bytes);
    return load_from_input(input, bytes.size(), current_device, progress, limits);
}

}  // namespace qv::formats::qm
