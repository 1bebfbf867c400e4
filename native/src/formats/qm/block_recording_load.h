#pragma once
// Reads the document of a recording whose gzip member lists its blocks (as this program writes
// a long one): the head block first, then the blocks of rows inflated and parsed on several
// threads a batch at a time, each row built straight into the loaded form. The member's
// checksum and length are checked as one stream's would be. Anything else (no list, a list that
// does not fit the file, a block that does not inflate to its listed text, text not in the
// writer's form, rows past what the load may hold) gives none, and the caller reads the member
// as one stream, which then words any refusal; nothing read here is kept.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "formats/load_limits.h"
#include "formats/load_progress.h"
#include "formats/qm/recording_convert.h"
#include "formats/qm/recording_document.h"

namespace qv::formats::qm {

// Whether `head` (the member's first bytes) starts a member that lists its blocks.
bool lists_blocks(std::span<const std::uint8_t> head);

// The gzip member (the file after the magic), read a block at a time: `read_at` fills `into`
// with the member's bytes from `offset`, from several threads at once, and is false when they
// cannot all be read. Only the blocks at hand are held, never the whole file.
struct MemberBytes {
    std::uint64_t size = 0;
    std::function<bool(std::uint64_t offset, std::span<std::uint8_t> into)> read_at;
};

// On success the returned head holds everything but the samples, which `rows` holds; progress
// rises within 2..62.
std::optional<WaveformRecording> read_block_recording(const MemberBytes& member, DenseLevelBudget& budget,
                                                      LoadedRowBuilder& rows, const RecordingLoadLimits& limits,
                                                      LoadProgress& progress);

}  // namespace qv::formats::qm
