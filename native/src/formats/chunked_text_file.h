#pragma once
// A text file written a chunk at a time and put in place of its target only once whole: an
// export of a long waveform never holds its whole text, and between chunks the caller's
// `between_chunks` runs (the window thread takes a running capture's scans there).

#include "base/result.h"
#include "formats/save_error.h"
#include "platform/atomic_file.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv::formats {

class ChunkedTextFile {
public:
    static Result<ChunkedTextFile, SaveError> create(const std::filesystem::path& path, platform::ExistingTarget existing,
                                                     std::function<void()> between_chunks = {});

    // The text goes out once a chunk's worth has gathered; false when a write failed.
    bool append(std::string_view text);
    std::string& buffer() { return buffer_; }
    // After appending into buffer(): writes it out when it is a chunk's worth.
    bool flush_if_full();
    // The rest, then the file in place of the target; a failure leaves no file.
    Status<SaveError> finish();
    // The failure of the last write, as the save reports it.
    SaveError write_failure() const;

private:
    ChunkedTextFile(platform::AtomicFile file, std::filesystem::path path, std::function<void()> between_chunks)
        : file_(std::move(file)), path_(std::move(path)), between_chunks_(std::move(between_chunks)) {}
    bool write_buffer();

    std::optional<platform::AtomicFile> file_;
    std::filesystem::path path_;
    std::function<void()> between_chunks_;
    std::string buffer_;
};

}  // namespace qv::formats
