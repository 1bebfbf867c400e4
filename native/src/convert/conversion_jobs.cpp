#include "convert/conversion_jobs.h"

#include "convert/conversion_pipe.h"
#include "convert/conversion_source.h"

namespace qv::convert {

Converted<ConvertedWaveform> read_conversion_source(const std::filesystem::path& path, std::string_view vcd_name_filter) {
    WaveformSink whole;
    CheckedSink checked(&whole);
    if (auto read = read_conversion_stream(path, vcd_name_filter, checked); !read) return base::err(std::move(read.error()));
    if (auto finished = checked.finish(); !finished) return base::err(std::move(finished.error()));
    ConvertedWaveform waveform = whole.take();
    waveform.warnings = checked.summary().header.warnings;
    return waveform;
}

void run_conversion_read_job(ConversionReadJob job) {
    // Taken before the read, so a file written while it is read does not pass for the one read.
    const std::optional<platform::FileStamp> stamp = platform::file_stamp(job.path);
    auto summary = read_conversion_summary(job.path, job.vcd_name_filter, job.stop.get());
    // A receiver that is gone (the package was removed) discards the message.
    if (summary)
        (void)job.sender.send(ConversionLoaded{std::move(job.path), std::move(*summary), stamp});
    else
        (void)job.sender.send(ConversionFailed{summary.error().text()});
}

void run_conversion_write_job(ConversionWriteJob job) {
    auto written = convert_file({job.source, job.vcd_name_filter, job.path, job.format, job.vcd_unit_fs, job.stop.get(),
                                 job.expected.get(), job.expected_stamp});
    if (written)
        (void)job.sender.send(ConversionSaved{std::move(job.path)});
    else
        (void)job.sender.send(ConversionFailed{written.error().text()});
}

}  // namespace qv::convert
