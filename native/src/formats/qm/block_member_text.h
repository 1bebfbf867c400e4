#pragma once
// The text of a recording's gzip member, read front to back from a byte source for a reader that
// takes it in order (the converter). When the member lists its blocks, as this program writes a
// long recording, a batch of blocks is read and then inflated and checksummed on several threads
// at once; else the member is read as one stream. The member's CRC-32 and length are checked
// either way, at its end.
//
// A listed block that is not what the list says fails the read as a corrupt stream, and its
// failure may come at another place in the text than a read as one stream would find it: a
// caller that words refusals reads the member again as one stream to word them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "base/gzip_member.h"
#include "base/result.h"

namespace qv::formats::qm {

class BlockMemberText {
public:
    // `source` gives the member's bytes from its first; `by_blocks` false reads it as one stream.
    BlockMemberText(base::ByteSource source, bool by_blocks);
    ~BlockMemberText();
    BlockMemberText(const BlockMemberText&) = delete;
    BlockMemberText& operator=(const BlockMemberText&) = delete;

    // Text placed in `out`, 0 once the member and its trailer are done.
    Result<std::size_t, base::GzipReadError> read(std::span<std::uint8_t> out);
    // Whether the member listed its blocks and is read by them; known after the first read.
    bool read_by_blocks() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace qv::formats::qm
