#pragma once
// A screenshot of the virtual screen: the X server's own dump (`xwd -root`) read into RGB rows,
// so the tests look at what the server shows, not at what the program thinks it drew.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::test::gui {

using Rgb = std::array<int, 3>;

struct ScreenImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // rows top to bottom, three bytes a pixel

    bool empty() const { return width == 0 || height == 0; }
    Rgb at(int x, int y) const {
        const auto* p = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
        return {p[0], p[1], p[2]};
    }
    // How many pixels of the rectangle differ between this image and `other` (same size).
    std::size_t differing_pixels(const ScreenImage& other, int x0, int y0, int x1, int y1) const;
    // Writes the image as a PNG; an empty text on success, else why not.
    std::string save_png(const std::filesystem::path& path) const;
};

// Reads an XWD dump of a TrueColor screen (ZPixmap, 24 or 32 bits a pixel); nothing when the
// bytes are not one.
std::optional<ScreenImage> read_xwd(std::string_view bytes);

// Largest difference of one channel between two colours.
int colour_distance(const Rgb& a, const Rgb& b);

}  // namespace qv::test::gui
