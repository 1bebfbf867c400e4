#pragma once
// One gzip member (RFC 1952) written with a fixed header (no name, no comment,
// mtime 0, OS 255) so identical input gives identical files on every platform,
// and read back one member at a time with its CRC-32 and length checked.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"

namespace qv::base {

// Where compressed bytes go; returns false when the bytes could not be taken.
using ByteSink = std::function<bool(std::span<const std::uint8_t>)>;

class GzipMemberWriter {
public:
    // Writes the 10-byte header at once. `level` is a zlib level (1 fastest .. 9).
    GzipMemberWriter(ByteSink sink, int level);
    ~GzipMemberWriter();
    GzipMemberWriter(const GzipMemberWriter&) = delete;
    GzipMemberWriter& operator=(const GzipMemberWriter&) = delete;

    bool write(std::span<const std::uint8_t> bytes);
    bool write(std::string_view text);
    // Ends the deflate stream and appends the CRC-32 and length trailer.
    bool finish();
    bool ok() const { return ok_; }

private:
    bool pump(int flush);
    struct State;
    std::unique_ptr<State> state_;
    ByteSink sink_;
    bool ok_ = true;
};

// Errors of a gzip read; `message` says what went wrong in one sentence.
struct GzipReadError {
    enum class Kind { Source, Corrupt, Checksum, Truncated, TooLarge };
    Kind kind;
    std::string message;
};

// Where compressed bytes come from: fills the span and returns the count (0 at
// end of input) or an error text.
using ByteSource = std::function<Result<std::size_t, std::string>(std::span<std::uint8_t>)>;

class GzipMemberReader {
public:
    // Decodes exactly one member; bytes after its trailer are never requested.
    // `max_output` bounds the decoded size so a tiny file cannot expand without limit.
    GzipMemberReader(ByteSource source, std::uint64_t max_output, std::size_t input_buffer = 32768);
    ~GzipMemberReader();
    GzipMemberReader(const GzipMemberReader&) = delete;
    GzipMemberReader& operator=(const GzipMemberReader&) = delete;

    // Returns decoded bytes (0 once the member and its trailer are done).
    Result<std::size_t, GzipReadError> read(std::span<std::uint8_t> out);
    std::uint64_t decoded_bytes() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Convenience for small payloads (tests, block files).
Result<std::string, GzipReadError> gunzip_member(std::span<const std::uint8_t> bytes,
                                                 std::uint64_t max_output);

}  // namespace qv::base