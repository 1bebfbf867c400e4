#pragma once
// The file the window keeps its baked font atlas in between starts (ui/shell/font_atlas_cache.h
// says what it holds): read whole, and replaced whole so that no start ever reads half of one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace qv::app {

// In the per-user folder's "cache" folder.
std::filesystem::path font_atlas_file(const std::filesystem::path& per_user_folder);

// The file's bytes; none when it is missing, not a regular file, empty, larger than `max_bytes`
// or unreadable.
std::optional<std::vector<std::uint8_t>> read_font_atlas_file(const std::filesystem::path& file, std::uint64_t max_bytes);

// Puts `bytes` in place of the file, creating its folder. Failures are not reported: the next
// start bakes again.
void write_font_atlas_file(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

}  // namespace qv::app
