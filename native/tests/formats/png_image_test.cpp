/*
 * Writes small RGBA images and reads them back with libpng to confirm that the pixels survive, and
 * checks that failed writes leave no file behind.
 */
#include "formats/png/png_image.h"

#include "support/test_files.h"

#include <png.h>

#include <cstring>
#include <gtest/gtest.h>

using qv::formats::png::write_png_rgba;

TEST(PngImage, WritesPixelsThatReadBackExactly) {
    qv::test::TempFolder dir;
    const std::uint32_t w = 3, h = 2;
    std::vector<std::uint8_t> rgba(w * h * 4);
    // The 24 values run from 0 to 161 without repeats, so swapped channels, pixels or rows would
    // show.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7);
    const auto file = dir.path() / "shot.png";
    ASSERT_TRUE(qv::formats::png::write_png_rgba(file, w, h, rgba).ok());

    png_image image;
    // libpng's simplified reader needs a zeroed structure with its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str()));
    // Set before PNG_IMAGE_SIZE, which depends on the format.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(image.width, w);
    EXPECT_EQ(back, rgba);
}

TEST(PngImage, BadInputWritesNothing) {
    qv::test::TempFolder dir;
    // A 2 by 2 image needs 16 bytes.
    std::vector<std::uint8_t> short_buffer(5);
    EXPECT_FALSE(qv::formats::png::write_png_rgba(dir.path() / "a.png", 2, 2, short_buffer).ok());
    EXPECT_FALSE(qv::formats::png::write_png_rgba(dir.path() / "missing" / "b.png", 1, 1, std::vector<std::uint8_t>(4)).ok());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}
