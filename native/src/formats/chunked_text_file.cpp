/*
 * Gathers text in memory and hands it to an AtomicFile in chunks of roughly 1 MiB. finish has to
 * come last, as it writes the remainder and commits the file. When append returns false,
 * write_failure supplies the reason.
 */
#include "formats/chunked_text_file.h"

namespace qv::formats {
namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

}  // namespace

Result<ChunkedTextFile, SaveError> ChunkedTextFile::create(const std::filesystem::path& path, platform::ExistingTarget existing,
                                                           std::function<void()> between_chunks) {
    auto file = platform::AtomicFile::create(path, existing);
    if (!file) return err(placement_failure(SaveErrorKind::WriteFailed, path.string(), file.error().code, file.error().text()));
    return ChunkedTextFile(std::move(file).value(), path, std::move(between_chunks));
}

bool ChunkedTextFile::write_buffer() {
    if (buffer_.empty()) return true;
    const bool written = file_->write(std::string_view(buffer_));
    // Cleared even after a failed write, so that text is not tried again.
    buffer_.clear();
    // Runs only after a successful, non-empty write.
    if (written && between_chunks_) between_chunks_();
    return written;
}

bool ChunkedTextFile::append(std::string_view text) {
    buffer_.append(text);
    return flush_if_full();
}

// Below the limit this is true without writing; one long append may exceed the chunk size.
bool ChunkedTextFile::flush_if_full() { return buffer_.size() < kChunkBytes || write_buffer(); }

SaveError ChunkedTextFile::write_failure() const {
    const platform::IoError error = file_->write_error();
    return placement_failure(SaveErrorKind::WriteFailed, path_.string(), error.code, error.text());
}

Status<SaveError> ChunkedTextFile::finish() {
    if (!write_buffer()) return err(write_failure());
    if (auto committed = file_->commit(); !committed)
        return err(placement_failure(SaveErrorKind::WriteFailed, path_.string(), committed.error().code, committed.error().text()));
    return ok_unit();
}

}  // namespace qv::formats
