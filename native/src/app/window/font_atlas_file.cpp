/*
 * Keeps the font atlas cache as one file under the per-user folder, read and replaced as a whole.
 * Neither direction reports a failure: a read that fails yields none, and a failed write leaves
 * the caller unaware.
 */
#include "app/window/font_atlas_file.h"

#include "platform/atomic_file.h"
#include "platform/regular_file.h"
#include "platform/user_dirs.h"

namespace qv::app {

std::filesystem::path font_atlas_file(const std::filesystem::path& per_user_folder) {
    return per_user_folder / "cache" / "font-atlas.bin";
}

std::optional<std::vector<std::uint8_t>> read_font_atlas_file(const std::filesystem::path& file, std::uint64_t max_bytes) {
    auto in = platform::open_regular_file_for_reading(file);
    if (!in.ok()) return std::nullopt;
    const auto size = platform::open_file_size(in.value().get());
    // The size is checked before the buffer is allocated, so an oversized file costs no memory;
    // one of exactly `max_bytes` is still read.
    if (size == 0 || size > max_bytes) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!platform::read_file_at(in.value().get(), 0, bytes)) return std::nullopt;
    return bytes;
}

void write_font_atlas_file(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    if (!platform::create_private_dirs(file.parent_path()).ok()) return;
    (void)platform::replace_file_contents(file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

}  // namespace qv::app
