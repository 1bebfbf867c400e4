#pragma once
// The reader's working copies of a BSDL text are zero-filled on every way out of a build.

#include "platform/zero_fill.h"

namespace qv::cpu_models {

// Zero-fills the held string or vector of plain values when the scope ends.
template <typename Buffer>
class WipeOnExit {
public:
    explicit WipeOnExit(Buffer& buffer) : buffer_(buffer) {}
    ~WipeOnExit() { platform::zero_fill(buffer_); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    Buffer& buffer_;
};

}  // namespace qv::cpu_models
