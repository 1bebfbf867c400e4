#include "convert/conversion_jobs.h"

#include "base/unicode_text.h"
#include "convert/conversion_rules.h"
#include "convert/converted_file_writer.h"
#include "convert/csv_conversion_reader.h"
#include "convert/native_conversion_reader.h"
#include "convert/vcd_conversion_reader.h"
#include "platform/regular_file.h"

#include <cerrno>

namespace qv::convert {
namespace {

Converted<std::string> read_source_bytes(const std::filesystem::path& path) {
    auto file = platform::open_regular_file_for_reading(path);
    if (!file) return base::err(ConversionError("Unable to open " + path.string()).with_cause(platform::open_failure_text(file.error())));
    if (platform::open_file_size(file->get()) > kConversionByteLimit) return fail("File exceeds the 256 MiB conversion limit");
    std::string bytes;
    std::array<char, 1 << 16> buffer{};
    // One byte past the limit tells a file that grew after its size was read.
    while (bytes.size() <= kConversionByteLimit) {
        const std::size_t want = std::min<std::size_t>(buffer.size(), kConversionByteLimit + 1 - bytes.size());
        const std::size_t got = std::fread(buffer.data(), 1, want, file->get());
        bytes.append(buffer.data(), got);
        if (got < want) {
            if (std::ferror(file->get())) {
                if (errno == EINTR) {
                    std::clearerr(file->get());
                    continue;
                }
                return fail(platform::IoError::from_errno(errno).text());
            }
            break;
        }
    }
    if (bytes.size() > kConversionByteLimit) return fail("File exceeds the conversion limit");
    return bytes;
}

// Where the text stops being UTF-8, as the decoder's reason.
std::optional<std::string> utf8_failure(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto [code, length] = base::decode_utf8_at(text, i);
        if (code == 0xFFFD && length == 1) return "invalid utf-8 sequence from index " + std::to_string(i);
        i += length;
    }
    return std::nullopt;
}

Converted<ConvertedWaveform> decode_source(std::string_view bytes, ConversionFormat format, std::string_view filter) {
    switch (format) {
        case ConversionFormat::Csv:
            if (auto bad = utf8_failure(bytes)) return base::err(ConversionError("CSV must be UTF-8").with_cause(*bad));
            return import_csv_for_conversion(bytes);
        case ConversionFormat::Vcd:
            if (auto bad = utf8_failure(bytes)) return base::err(ConversionError("VCD must be UTF-8").with_cause(*bad));
            return import_vcd_for_conversion(bytes, filter);
        case ConversionFormat::NativeRecording:
        case ConversionFormat::LegacyRecording: return import_native_for_conversion(bytes);
    }
    return fail("Choose a .qm, .qmwave, .csv or .vcd file");
}

}  // namespace

Converted<ConvertedWaveform> read_conversion_source(const std::filesystem::path& path, std::string_view vcd_name_filter) {
    auto bytes = read_source_bytes(path);
    if (!bytes) return base::err(std::move(bytes.error()));
    // An unknown extension is reported only after the file was read.
    auto format = conversion_format_from_path(path);
    if (!format) return base::err(std::move(format.error()));
    auto waveform = decode_source(*bytes, *format, vcd_name_filter);
    bytes->clear();
    bytes->shrink_to_fit();
    if (!waveform) return waveform;
    if (auto valid = validate_conversion_matrix(*waveform); !valid) return base::err(std::move(valid.error()));
    converter_precision_note(*waveform);
    return waveform;
}

void run_conversion_read_job(ConversionReadJob job) {
    auto waveform = read_conversion_source(job.path, job.vcd_name_filter);
    // A receiver that is gone (the package was removed) discards the message.
    if (waveform)
        (void)job.sender.send(ConversionLoaded{std::move(job.path), std::move(*waveform)});
    else
        (void)job.sender.send(ConversionFailed{waveform.error().text()});
}

void run_conversion_write_job(ConversionWriteJob job) {
    auto written = encode_converted_waveform(*job.waveform, job.path, job.format);
    job.waveform.reset();
    if (written)
        (void)job.sender.send(ConversionSaved{std::move(job.path)});
    else
        (void)job.sender.send(ConversionFailed{written.error().text()});
}

}  // namespace qv::convert
