#pragma once
// References a recording's save, load and conversions are set beside, measured on the file itself:
// zlib on one thread compressing or inflating its text in memory, and a command inflating its
// member.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "support/timed_command.h"

namespace qv::bench {

struct InMemoryDeflate {
    double seconds = -1.0;       // in deflate only; the text is inflated from the file untimed
    std::uint64_t text_bytes = 0;
    std::uint64_t compressed_bytes = 0;
};

// Compresses the text of the recording at `path` (its member after the 8-byte magic) with one
// zlib stream at level 6, fed a MiB at a time from memory.
InMemoryDeflate zlib6_one_thread(const std::filesystem::path& path);

// What any reader or writer of the recording's document must do, whatever else it does: zlib on
// one thread inflating the member (its check included) and, with a `deflate_level`, deflating
// the same text at that level, a MiB at a time from memory.
struct MemberFloor {
    double inflate_seconds = -1.0;
    double deflate_seconds = -1.0;  // stays negative without a level
    std::uint64_t text_bytes = 0;
    std::uint64_t compressed_bytes = 0;
};
MemberFloor zlib_member_floor(const std::filesystem::path& path, std::optional<int> deflate_level);

// `command` (e.g. "pigz -p 1 -dc") on the recording's member, written beside it without the
// magic, its output to /dev/null: its wall time, negative when it failed or is missing.
double time_member_command(const std::filesystem::path& path, const std::string& command);

}  // namespace qv::bench
