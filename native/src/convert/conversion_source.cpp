/*
 * Opens the file, picks a reader from its path and drives that reader until the sink has the whole
 * stream. The formats differ in who asks for bytes: the CSV loop reads pieces, checks their UTF-8
 * and pushes them in, while the VCD and native readers get a callable and pull. Both ways end in
 * read_some, which looks at the stop flag and turns a read failure into text. The summary pass
 * takes the same path with a checking sink that has nothing behind it.
 */
#include "convert/conversion_source.h"

#include "base/unicode_text.h"
#include "convert/conversion_rules.h"
#include "convert/csv_conversion_reader.h"
#include "convert/native_conversion_reader.h"
#include "convert/vcd_conversion_reader.h"
#include "platform/regular_file.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace qv::convert {
namespace {

constexpr std::size_t kReadBytes = std::size_t{1} << 20;

// Fills `into` from the file as far as it goes; 0 only at its end.
Converted<std::size_t> read_some(std::FILE* file, std::span<char> into, const std::atomic<bool>* stop) {
    if (stop && stop->load()) return fail(std::string(kStoppedText));
    for (;;) {
        const std::size_t got = std::fread(into.data(), 1, into.size(), file);
        // Bytes that arrived are returned even if the error flag is set. Zero without an error
        // means the end of the file, so `into` must not be empty, or its zero would pass for the
        // end.
        if (got > 0 || !std::ferror(file)) return got;
        if (errno != EINTR) return fail(platform::IoError::from_errno(errno).text());
        // An interrupted read is tried again. Were the flag left set, a later zero at the true end
        // would be taken for a failure.
        std::clearerr(file);
    }
}

// Bytes of `text` from `from` that end whole UTF-8 sequences, or where it stops being UTF-8. An
// incomplete sequence at the end is left for the next piece unless it is the last.
struct Utf8Check {
    std::size_t complete = 0;
    // Counted from the start of the piece, not of the file.
    std::optional<std::size_t> invalid_at;
};
Utf8Check check_utf8(std::string_view text, bool last) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            ++i;
            continue;
        }
        // The lead byte alone gives the length. A piece ending in E2 82 needs 3 bytes and has 2,
        // so both wait for the next piece; on the last piece nothing more can come and they go to
        // the decoder.
        const std::size_t need = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        if (!last && i + need > text.size()) return {i, std::nullopt};
        const auto [code, length] = base::decode_utf8_at(text, i);
        // A real U+FFFD in the text takes three bytes, so a length of 1 tells a failed decode from
        // that character.
        if (code == 0xFFFD && length == 1) return {i, i};
        i += length;
    }
    return {i, std::nullopt};
}

Converted<base::Unit> read_csv(std::FILE* file, ConversionSink& sink, const std::atomic<bool>* stop) {
    CsvConversionReader reader(sink);
    // The extra bytes make room for a held sequence, at most 3 bytes long, in front of a full
    // read.
    std::vector<char> buffer(kReadBytes + 4);
    std::size_t held = 0;  // the start of a sequence the last piece cut
    // File position of the buffer's first byte, held bytes included. If the first piece has
    // 1,048,576 bytes and its last 2 are held, this becomes 1,048,574, and a bad byte at index 5
    // of the next piece is reported at 1,048,579.
    std::uint64_t offset = 0;
    for (;;) {
        auto got = read_some(file, std::span(buffer.data() + held, kReadBytes), stop);
        if (!got) return base::err(std::move(got.error()));
        // The pass still runs when nothing was read, so that held bytes are checked as the end of
        // the file.
        const bool last = *got == 0;
        const std::string_view text(buffer.data(), held + *got);
        const Utf8Check checked = check_utf8(text, last);
        if (checked.invalid_at)
            return base::err(ConversionError("CSV must be UTF-8")
                                 .with_cause("invalid utf-8 sequence from index " + std::to_string(offset + *checked.invalid_at)));
        if (auto fed = reader.feed(text.substr(0, checked.complete)); !fed) return fed;
        offset += checked.complete;
        held = text.size() - checked.complete;
        // Moves the cut sequence to the front, where the next read continues it. This has to
        // follow the feed, because `text` is a view of the same buffer.
        std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(checked.complete), buffer.begin() + static_cast<std::ptrdiff_t>(text.size()), buffer.begin());
        if (last) return reader.end();
    }
}

Converted<base::Unit> read_vcd(std::FILE* file, std::string_view filter, ConversionSink& sink, const std::atomic<bool>* stop) {
    const formats::vcd::VcdByteSource source = [file, stop](std::span<char> into) -> formats::vcd::VcdRead<std::size_t> {
        auto got = read_some(file, into, stop);
        // A failed or stopped read has to travel through the VCD reader as its own error type, so
        // the text is carried over and marked unreadable.
        if (!got) return base::err(formats::vcd::VcdRefusal{got.error().text(), formats::vcd::VcdFault::Unreadable});
        return *got;
    };
    return stream_vcd_for_conversion(source, filter, sink);
}

// A native recording may be read more than once from the start of the file: the one already
// open, then the file opened again.
Converted<base::Unit> read_native(platform::UniqueFile file, const std::filesystem::path& path, ConversionSink& sink,
                                  const std::filesystem::path& spool_folder, const std::atomic<bool>* stop, NativeMembers members) {
    // Held through a pointer so that the const lambda below can still move the file out on its
    // first call.
    auto first = std::make_shared<platform::UniqueFile>(std::move(file));
    const OpenNativeBytes open = [&path, first, stop]() -> Converted<NativeByteRead> {
        std::shared_ptr<platform::UniqueFile> handle;
        // The first call takes the open file and leaves `*first` empty; later calls see that and
        // open the path again, which starts them at the beginning.
        if (*first) handle = std::make_shared<platform::UniqueFile>(std::move(*first));
        else {
            auto again = platform::open_regular_file_for_reading(path);
            if (!again) return base::err(ConversionError("Unable to open " + path.string()).with_cause(platform::open_failure_text(again.error())));
            handle = std::make_shared<platform::UniqueFile>(std::move(*again));
        }
        // The returned callable shares ownership of the handle, so the file stays open for as long
        // as the callable or a copy of it lives.
        return NativeByteRead([handle, stop](std::span<char> into) { return read_some(handle->get(), into, stop); });
    };
    return stream_native_for_conversion(open, sink, spool_folder, members);
}

}  // namespace

Converted<base::Unit> read_conversion_stream(const std::filesystem::path& path, std::string_view vcd_name_filter,
                                             ConversionSink& sink, const std::filesystem::path& spool_folder,
                                             const std::atomic<bool>* stop, NativeMembers members) {
    auto file = platform::open_regular_file_for_reading(path);
    // Opening comes before the look at the extension, so a file that cannot be opened is reported
    // as such even if its format is not supported either.
    if (!file) return base::err(ConversionError("Unable to open " + path.string()).with_cause(platform::open_failure_text(file.error())));
    auto format = conversion_format_from_path(path);
    if (!format) return base::err(std::move(format.error()));
    switch (*format) {
        case ConversionFormat::Csv: return read_csv(file->get(), sink, stop);
        case ConversionFormat::Vcd: return read_vcd(file->get(), vcd_name_filter, sink, stop);
        case ConversionFormat::NativeRecording:
        // The native path takes the file over, since it hands it to the first pass; the other two
        // borrow it for the length of the call.
        case ConversionFormat::LegacyRecording: return read_native(std::move(*file), path, sink, spool_folder, stop, members);
    }
    return fail("Choose a .qm, .qmwave, .csv or .vcd file");
}

Converted<ConversionSummary> read_conversion_summary(const std::filesystem::path& path, std::string_view vcd_name_filter,
                                                     const std::atomic<bool>* stop) {
    CheckedSink checked(nullptr);
    if (auto read = read_conversion_stream(path, vcd_name_filter, checked, {}, stop); !read) return base::err(std::move(read.error()));
    // Must follow the whole stream and precede take_summary: it refuses a source without samples
    // and adds the precision note to the summary that is then moved out.
    if (auto finished = checked.finish(); !finished) return base::err(std::move(finished.error()));
    return checked.take_summary();
}

}  // namespace qv::convert
