#pragma once
// The baked font atlas kept between starts. Baking rasterises thousands of glyphs (about 100 ms
// of one core at every start, run beside the window's creation, which it slows); the atlas it
// makes depends only on what was added to the atlas before the bake, so a start whose fonts,
// sizes and ranges are those of the last one restores the last bake from a file instead.
//
// The file is keyed by a digest of everything the bake reads: each font's bytes (their size and
// checksum; for a large system font file, of the pieces at its start and end, where its table
// directories carry every table's checksum), sizes, oversampling, glyph ranges, the merges into one font and ImGui's
// version. A file of another key, or one that is cut short or damaged, is never used: the
// atlas is baked as if there were none. The file holds the machine's own byte order.

#include "base/sha256.h"

#include <imgui.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace qv::ui::shell {

using FontAtlasKey = base::Sha256Digest;

// The key of `atlas`, with its fonts added and not yet baked.
FontAtlasKey font_atlas_key(const ImFontAtlas& atlas);

// The baked `atlas` as the cache file's bytes, under `key`.
std::vector<std::uint8_t> encode_baked_atlas(const ImFontAtlas& atlas, const FontAtlasKey& key);

// Puts the bake held in `bytes` into `atlas` (its fonts added, not baked), as if it had been
// baked. False, with `atlas` untouched, when `bytes` are not a whole bake of `key` for fonts
// added as in `atlas`.
bool restore_baked_atlas(ImFontAtlas& atlas, std::span<const std::uint8_t> bytes, const FontAtlasKey& key);

// Restores the bake from `file` when it holds `key`'s. False when there is none to use.
bool restore_baked_atlas_from(ImFontAtlas& atlas, const std::filesystem::path& file, const FontAtlasKey& key);

// Writes the baked `atlas` to `file` in place of what it held. Failures are not reported: the
// next start bakes again.
void store_baked_atlas(const ImFontAtlas& atlas, const std::filesystem::path& file, const FontAtlasKey& key);

}  // namespace qv::ui::shell
