// The harness itself: the screen dump is read the right way round, and the program's window
// sits at the screen's origin and reports the size the server gave it.
#include "gui/gui_program.h"
#include "support/program_fixture.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::test::gui {
namespace {

// An XWD header (25 big-endian fields) for a 2x1 TrueColor ZPixmap, 32 bits a pixel.
std::string xwd_bytes(std::uint32_t byte_order, const std::string& pixels) {
    std::uint32_t field[25] = {};
    field[0] = 100;  // header size: no window name
    field[2] = 2;    // ZPixmap
    field[3] = 24;
    field[4] = 2, field[5] = 1;
    field[7] = byte_order;
    field[11] = 32, field[12] = 8;
    field[14] = 0xff0000, field[15] = 0x00ff00, field[16] = 0x0000ff;
    std::string bytes;
    for (auto f : field)
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((f >> shift) & 0xff));
    return bytes + pixels;
}

TEST(ScreenDump, ReadsTrueColourPixelsInTheServersByteOrder) {
    // Pixel 0x00112233 then 0x00a0b0c0, least significant byte first, then most.
    const auto lsb = read_xwd(xwd_bytes(0, std::string("\x33\x22\x11\x00\xc0\xb0\xa0\x00", 8)));
    ASSERT_TRUE(lsb);
    EXPECT_EQ(lsb->at(0, 0), (Rgb{0x11, 0x22, 0x33}));
    EXPECT_EQ(lsb->at(1, 0), (Rgb{0xa0, 0xb0, 0xc0}));
    const auto msb = read_xwd(xwd_bytes(1, std::string("\x00\x11\x22\x33\x00\xa0\xb0\xc0", 8)));
    ASSERT_TRUE(msb);
    EXPECT_EQ(msb->at(1, 0), (Rgb{0xa0, 0xb0, 0xc0}));
    EXPECT_FALSE(read_xwd(xwd_bytes(0, std::string(4, '\0')))) << "pixels cut short";
    EXPECT_FALSE(read_xwd("short"));
}

TEST(GuiHarness, TheWindowSitsAtTheOriginAndReportsTheSizeTheServerGaveIt) {
    const auto dir = fresh_test_dir("gui");
    auto started = ProgramFixture::start({.dir = dir});
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();

    const auto geometry = gui.window_geometry();
    EXPECT_EQ(geometry.x, 0);
    EXPECT_EQ(geometry.y, 0);
    EXPECT_EQ(geometry.width, 1440);
    EXPECT_EQ(geometry.height, 900);
    ASSERT_TRUE(gui.wait_for("a 1440x900 frame",
                             [](const WidgetSnapshot& s) { return s.window_width == 1440 && s.window_height == 900; }));

    gui.resize_window(1100, 700);
    ASSERT_TRUE(gui.wait_for("a 1100x700 frame",
                             [](const WidgetSnapshot& s) { return s.window_width == 1100 && s.window_height == 700; }));
    const auto shot = gui.screenshot("resized");
    ASSERT_EQ(shot.width, 1920);
    ASSERT_EQ(shot.height, 1080);
    // The central panel's grey inside the window; the bare screen outside it.
    EXPECT_LE(colour_distance(shot.at(600, 400), {20, 20, 20}), 1);
    EXPECT_GT(colour_distance(shot.at(1300, 400), {20, 20, 20}), 1);
    EXPECT_TRUE(gui.running());
}

}  // namespace
}  // namespace qv::test::gui
