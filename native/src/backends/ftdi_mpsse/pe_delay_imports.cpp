/*
 * Finds which functions a mapped 64-bit PE image delay-imports from one library.
 * read_delay_imports checks the headers, takes the delay-import directory's address from them,
 * walks its descriptors to the one whose name matches, then turns that descriptor's name table
 * into names and ordinals. RVAs are used directly as indexes, so the bytes must be laid out as
 * loaded, not as in the file on disk. Image::holds must pass before Image::read, which does no
 * check of its own.
 */
#include "backends/ftdi_mpsse/pe_delay_imports.h"

#include <algorithm>

#include "base/ascii_text.h"
#include "base/utf8.h"

namespace qv::backends::ftdi_mpsse {
namespace {

constexpr const char* kOutside = "offset outside the image";
constexpr std::uint32_t kHeaderWindow = 4096;
constexpr std::uint32_t kMaxEntries = 4096;

// Reads are bounded by both the image's declared size and the bytes actually handed in.
struct Image {
    std::span<const std::uint8_t> bytes;
    std::uint64_t size = 0;

    // Offsets here are 32-bit values plus small steps, held in 64 bits, so the sum can't wrap.
    bool holds(std::uint64_t offset, std::uint64_t length) const {
        return offset + length <= size && offset + length <= bytes.size();
    }
    // Little-endian: the loop goes from the last byte down, so the bytes 0B 02 give 0x20B.
    std::uint64_t read(std::uint64_t offset, int length) const {
        std::uint64_t value = 0;
        for (int i = length - 1; i >= 0; --i) value = value << 8 | bytes[offset + static_cast<std::uint64_t>(i)];
        return value;
    }
};

}  // namespace

std::string delay_import_text(const DelayImport& import) {
    if (const auto* name = std::get_if<std::string>(&import)) return *name;
    return "ordinal " + std::to_string(std::get<std::uint16_t>(import));
}

Result<std::string, std::string> read_import_name(std::span<const std::uint8_t> image, std::uint32_t image_size,
                                                  std::uint32_t rva) {
    const Image view{image, image_size};
    std::string name;
    for (std::uint64_t offset = rva;; ++offset) {
        if (!view.holds(offset, 1)) return err(std::string(kOutside));
        const std::uint8_t byte = image[offset];
        if (byte == 0) break;
        name.push_back(static_cast<char>(byte));
        // The longest name accepted is 255 bytes; this also bounds the loop when no zero byte
        // follows.
        if (name.size() == 256) return err(std::string("name is too long"));
    }
    if (!base::is_valid_utf8(name)) return err(std::string("name is not UTF-8"));
    return name;
}

Result<std::vector<DelayImport>, std::string> read_delay_imports(std::span<const std::uint8_t> image,
                                                                 std::string_view library) {
    // The headers must lie in the first 4096 bytes, since the image's own size isn't known until
    // it is read from them.
    Image header{image, kHeaderWindow};
    if (!header.holds(0, 2) || image[0] != 'M' || image[1] != 'Z') return err(std::string("no MZ header"));
    if (!header.holds(0x3C, 4)) return err(std::string(kOutside));
    const std::uint64_t pe = header.read(0x3C, 4);
    if (pe > 4092 || !header.holds(pe, 4)) return err(std::string(kOutside));
    if (image[pe] != 'P' || image[pe + 1] != 'E' || image[pe + 2] != 0 || image[pe + 3] != 0) {
        return err(std::string("no PE header"));
    }
    if (pe > 4070 || !header.holds(pe + 0x18, 2)) return err(std::string(kOutside));
    if (header.read(pe + 0x18, 2) != 0x20B) return err(std::string("not a 64-bit image"));
    if (pe > 4012 || !header.holds(pe + 0x50, 4)) return err(std::string(kOutside));
    const std::uint64_t size_of_image = header.read(pe + 0x50, 4);
    if (size_of_image < pe + 0x88 || !header.holds(pe + 0x84, 4)) return err(std::string(kOutside));
    const Image body{image, size_of_image};

    std::vector<DelayImport> imports;
    // The delay-import directory is entry 13, so fewer than 14 entries means there is none; its
    // address is at 0x88 + 13 * 8 = 0xF0 from the PE signature.
    if (header.read(pe + 0x84, 4) < 14) return imports;
    if (size_of_image < pe + 0xF4 || !header.holds(pe + 0xF0, 4)) return err(std::string(kOutside));
    const std::uint64_t directory = header.read(pe + 0xF0, 4);
    if (directory == 0) return imports;

    for (std::uint32_t index = 0;; ++index) {
        // Without this limit, a table that lacks a zero entry would be followed through the rest
        // of the image.
        if (index == kMaxEntries) return err(std::string("delay-import table has no end"));
        const std::uint64_t descriptor = directory + 32ull * index;
        if (!body.holds(descriptor, 8)) return err(std::string(kOutside));
        const auto name_rva = static_cast<std::uint32_t>(body.read(descriptor + 4, 4));
        // A zero name ends the table; reaching it means no descriptor matched, so the list is
        // empty.
        if (name_rva == 0) return imports;
        auto name = read_import_name(image, static_cast<std::uint32_t>(size_of_image), name_rva);
        if (!name) return err(name.error());
        if (!base::equals_ascii_nocase(*name, library)) continue;

        if ((body.read(descriptor, 4) & 1u) == 0) return err(std::string("delay-import entry is not RVA-based"));
        // The first check covered only 8 bytes; the name table's address ends at byte 20.
        if (!body.holds(descriptor, 20)) return err(std::string(kOutside));
        const std::uint64_t table = body.read(descriptor + 16, 4);
        for (std::uint32_t entry = 0;; ++entry) {
            if (entry == kMaxEntries) return err(std::string("delay-import name table has no end"));
            const std::uint64_t at = table + 8ull * entry;
            if (!body.holds(at, 8)) return err(std::string(kOutside));
            const std::uint64_t value = body.read(at, 8);
            if (value == 0) return imports;
            // The top bit marks an import by ordinal: 0x8000000000000047 gives 71.
            if (value >> 63) {
                imports.emplace_back(static_cast<std::uint16_t>(value & 0xFFFF));
                continue;
            }
            // Otherwise the low 31 bits point to a 16-bit hint followed by the name, hence the +
            // 2.
            const auto hint_rva = static_cast<std::uint32_t>(value & 0x7FFFFFFF);
            auto function = read_import_name(image, static_cast<std::uint32_t>(size_of_image), hint_rva + 2);
            if (!function) return err(function.error());
            imports.emplace_back(std::move(function.value()));
        }
    }
}

}  // namespace qv::backends::ftdi_mpsse
