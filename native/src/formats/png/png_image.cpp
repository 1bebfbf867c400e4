/*
 * Encodes the pixels fully in memory with libpng's simplified API and only then creates the file,
 * so an encoder failure never touches the target. The encoder is called twice, once for the size
 * and once for the bytes. The result becomes the target file at commit.
 */
#include "formats/png/png_image.h"

#include <png.h>

#include "platform/atomic_file.h"

#include <cstring>
#include <vector>

namespace qv::formats::png {

Status<std::string> write_png_rgba(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                                   std::span<const std::uint8_t> rgba) {
    if (width == 0 || height == 0) return err(std::string("The image is empty."));
    // Widening width first keeps the product out of 32-bit arithmetic. A 2 by 3 image needs
    // exactly 24 bytes.
    if (rgba.size() != std::size_t{width} * height * 4) return err(std::string("The pixel buffer does not match the image size."));

    png_image image;
    // libpng expects the fields that are not set below to be zero.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;

    // The simplified API reports errors as values (no longjmp through C++ frames).
    png_alloc_size_t size = 0;
    // With no output buffer, this call just works out the size. The row stride of 0 means tightly
    // packed rows.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
        return err(std::string("The PNG encoder failed: ") + image.message);
    }
    std::vector<std::uint8_t> encoded(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, rgba.data(), 0, nullptr)) {
        return err(std::string("The PNG encoder failed: ") + image.message);
    }
    // The second call stores the number of bytes written in size, so any spare room is cut off
    // here.
    encoded.resize(size);

    // Written under a temporary name beside the target and renamed over it once complete.
    auto file = platform::AtomicFile::create(path);
    if (!file) return err("The PNG file could not be created: " + path.string());
    if (!file->write(std::span<const std::uint8_t>(encoded))) return err("The PNG file could not be written: " + path.string());
    if (auto committed = file->commit(); !committed) {
        const platform::IoError& e = committed.error();
        return err("The PNG file could not be written: " +
                   (e.message.empty() ? platform::system_error_text(e.code) : e.message));
    }
    return ok_unit();
}

}  // namespace qv::formats::png
