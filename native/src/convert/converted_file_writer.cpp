/*
 * Produces a converted waveform either as bytes in memory or as a new file that takes its name
 * only when complete. Both ways send the waveform through stream_waveform into a format's writer
 * and then call finish, without which the format's ending would be absent. For a file the order is
 * ConversionTarget::create, the samples through writer(), then commit; a failure on the way
 * returns early and drops the target.
 */
#include "convert/converted_file_writer.h"

#include "convert/conversion_rules.h"
#include "convert/conversion_stream.h"

#include <cerrno>

namespace qv::convert {
namespace {

// Gives a taken name the same wording whether it is noticed before creating, while creating or at
// commit; the system's reason travels along as the cause.
ConversionError cannot_create(const std::filesystem::path& path, const platform::IoError& error) {
    return ConversionError("Cannot create " + path.string() + ". Choose a new filename; existing files are never overwritten")
        .with_cause(error.text());
}

}  // namespace

Converted<base::Unit> check_new_target(const std::filesystem::path& path) {
    std::error_code ignored;
    // symlink_status looks at the link itself instead of following it. A look that fails counts as
    // "not there", which leaves it to the file's creation to report the real reason.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ignored)))
        return base::err(cannot_create(path, platform::IoError::from_errno(EEXIST)));
    return base::ok_unit();
}

Converted<std::string> encode_converted_bytes(const ConvertedWaveform& waveform, ConversionFormat format) {
    std::string out;
    // The lambda refers to the local string, so the writer must not outlive this call. With no
    // folder given, a native output keeps its exact times in memory.
    auto writer = make_conversion_writer(
        format,
        [&out](std::string_view bytes) {
            out += bytes;
            return true;
        },
        std::nullopt);
    if (!writer) return fail("Choose a .qm, .qmwave, .csv or .vcd file");
    if (auto sent = stream_waveform(waveform, *writer); !sent) return base::err(std::move(sent.error()));
    if (auto finished = writer->finish(); !finished) return base::err(std::move(finished.error()));
    return out;
}

Converted<ConversionTarget> ConversionTarget::create(const std::filesystem::path& path, ConversionFormat format,
                                                     std::optional<u128> vcd_unit_fs) {
    auto path_format = conversion_format_from_path(path);
    if (!path_format) return base::err(std::move(path_format.error()));
    if (*path_format != format) return fail("Output extension does not match the selected format");
    if (auto fresh = check_new_target(path); !fresh) return base::err(std::move(fresh.error()));
    auto file = platform::AtomicFile::create(path, platform::ExistingTarget::Keep);
    if (!file) return base::err(cannot_create(path, file.error()));
    ConversionTarget target(path, std::move(*file));
    // The writer keeps this pointer while the target is moved out to the caller. Moving the target
    // moves the unique_ptr but not the file it owns, so the pointer stays valid; a pointer to the
    // local target would dangle.
    platform::AtomicFile* place = target.file_.get();
    target.writer_ = make_conversion_writer(
        format, [place](std::string_view bytes) { return place->write(bytes); }, vcd_unit_fs, path.parent_path());
    return target;
}

ConversionError ConversionTarget::explain(ConversionError error) const {
    // The system's reason is added only to an error that holds nothing but the general message; a
    // more specific error is returned unchanged.
    if (error.messages.size() == 1 && error.message() == kOutputUnfinished && file_->write_error().code != 0)
        return std::move(error).with_cause(file_->write_error().text());
    return error;
}

Converted<base::Unit> ConversionTarget::commit() {
    // Finishing can still write bytes, so it must succeed before the file is moved in.
    if (auto finished = writer_->finish(); !finished) return base::err(explain(std::move(finished.error())));
    if (auto committed = file_->commit(); !committed) {
        // The name was free at creation but has been taken since, so the user is told to choose
        // another instead of seeing a general failure.
        if (committed.error().code == EEXIST) return base::err(cannot_create(path_, committed.error()));
        return base::err(ConversionError(std::string(kOutputUnfinished)).with_cause(committed.error().text()));
    }
    return base::ok_unit();
}

Converted<base::Unit> encode_converted_waveform(const ConvertedWaveform& waveform, const std::filesystem::path& path,
                                                ConversionFormat format) {
    // Validation comes before the target is created, so a bad waveform never leads to a temporary
    // file.
    if (auto valid = validate_conversion_matrix(waveform); !valid) return valid;
    auto target = ConversionTarget::create(path, format, std::nullopt);
    if (!target) return base::err(std::move(target.error()));
    if (auto sent = stream_waveform(waveform, target->writer()); !sent) return base::err(target->explain(std::move(sent.error())));
    return target->commit();
}

}  // namespace qv::convert
