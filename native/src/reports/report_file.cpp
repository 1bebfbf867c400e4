/*
 * Streams one JSON value through an 8 KiB buffer into a temporary file, which replaces the target
 * only after the body, the last flush and the commit have all succeeded. The tree variant merely
 * feeds a finished value to the streaming one. A failure to open gives a Create error and a later
 * one a Write error, both with the target path and the cause.
 */
#include "reports/report_file.h"

#include "base/json/json_tree.h"
#include "base/utf8.h"
#include "platform/atomic_file.h"

namespace qv::reports {

std::string ReportFileError::text() const {
    const std::string shown = base::to_utf8_lossy(path.string());
    return (kind == ReportFileErrorKind::Create ? "Unable to create " : "Unable to write ") + shown;
}

Status<ReportFileError> write_pretty_json_stream(const std::filesystem::path& path,
                                                 const std::function<void(base::json::JsonWriter&)>& body) {
    auto file = platform::AtomicFile::create(path);
    if (!file) return err(ReportFileError{ReportFileErrorKind::Create, path, file.error()});
    auto write_error = [&path](platform::IoError cause) {
        return err(ReportFileError{ReportFileErrorKind::Write, path, std::move(cause)});
    };

    std::string buffer;
    buffer.reserve(kReportWriteBuffer);
    auto flush = [&]() -> Status<std::string> {
        const bool written = file->write(std::string_view(buffer));
        buffer.clear();
        if (!written) return err(std::string("short write"));
        return ok_unit();
    };
    base::json::JsonWriter writer(
        [&](std::string_view piece) -> Status<std::string> {
            // Flushing first keeps the pieces in order: with 8000 bytes buffered, a piece of 300
            // would pass 8192, so the 8000 go out and the 300 start the next buffer.
            if (buffer.size() + piece.size() > kReportWriteBuffer) {
                if (auto flushed = flush(); !flushed) return flushed;
            }
            // The buffer is empty here, so a piece this large can go straight to the file without
            // overtaking earlier text.
            if (piece.size() >= kReportWriteBuffer) {
                if (!file->write(piece)) return err(std::string("short write"));
                return ok_unit();
            }
            buffer.append(piece);
            return ok_unit();
        },
        base::json::JsonStyle::Pretty);
    body(writer);
    // The body returns nothing, so a failed write inside it shows up only in the writer's state.
    // It must be tested before the commit, or a cut-off document would replace the target.
    if (writer.failed()) return write_error(platform::IoError::custom(*writer.error()));
    if (auto flushed = flush(); !flushed) return write_error(platform::IoError::custom(flushed.error()));
    if (auto committed = file->commit(); !committed) return write_error(committed.error());
    return ok_unit();
}

Status<ReportFileError> write_pretty_json_file(const std::filesystem::path& path, const nlohmann::json& value) {
    return write_pretty_json_stream(path, [&value](base::json::JsonWriter& writer) {
        base::json::write_json_tree(writer, value);
    });
}

}  // namespace qv::reports
