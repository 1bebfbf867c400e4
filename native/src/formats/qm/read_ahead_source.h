#pragma once
// Runs a byte source (the decompressor) on a worker thread a few fixed buffers ahead of its
// reader (the JSON parser), so inflating and parsing a recording overlap. Memory stays bounded
// by the buffers; the reader sees the same bytes, the same end and the same failure text at the
// same place in the stream as it would reading the source itself. Dropping it stops the worker
// and waits for it. When no thread can be started it reads the source in the caller's thread.

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "base/result.h"

namespace qv::formats::qm {

class ReadAheadSource {
public:
    // Fills the span and returns the count, 0 at the end, or the failure text; called on the
    // worker only, one call at a time, never again after an end or a failure.
    using Fill = std::function<Result<std::size_t, std::string>(std::span<char>)>;

    explicit ReadAheadSource(Fill fill, std::size_t buffers = 4, std::size_t buffer_bytes = 256 * 1024);
    ~ReadAheadSource();
    ReadAheadSource(const ReadAheadSource&) = delete;
    ReadAheadSource& operator=(const ReadAheadSource&) = delete;

    // As the source: bytes placed in `out`, 0 at the end, or the source's failure text.
    Result<std::size_t, std::string> read(std::span<char> out);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    Fill inline_fill_;  // set when the worker could not be started
};

}  // namespace qv::formats::qm
