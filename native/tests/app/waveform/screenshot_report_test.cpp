/*
 * Drives a waveform screenshot report from the request to the PNG and JSON on disk, using a fake
 * frame in place of a real window, and checks the crop, extension and sidecar helpers on their
 * own. A request leaves a pending report; one call of finish asks the frame for a tagged
 * screenshot, and a later call takes the delivered image, crops it to the panel, writes the PNG
 * and then the sidecar, and sets the status. The order in a test is therefore request, finish,
 * deliver, finish. Time comes from a clock value that the tests move by hand, so the time limit is
 * reached without waiting.
 */
#include "app/main_app.h"

#include "app/waveform/screenshot_crop.h"
#include "app/waveform/screenshot_sidecar.h"
#include "app/waveform/waveform_report_controller.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>

#include <cmath>
#include <fstream>

using namespace qv;
using namespace qv::app;
using namespace std::chrono_literals;
using agent::WaveformTarget;

namespace {

// A frame that records screenshot requests and hands out the screenshots a test delivers.
class ShotFrame : public FrameContext {
public:
    // Pixels per point: panel rectangles are in points, screenshots in pixels.
    float scale = 1.0f;
    // Grows by one for each screenshot asked for and is not cleared, so its size shows whether
    // finish asked again.
    std::vector<std::string> requests;
    std::vector<WindowScreenshot> delivered;
    std::vector<FrontWindow> front;

    // Fixed wall time that must turn up unchanged as the sidecar's generated_at_unix_ms. It is
    // separate from the fixture's clock, which drives the time limit.
    std::optional<std::uint64_t> now_unix_ms() const override { return 1'800'000'000'123; }
    float available_width() const override { return 1440; }
    Rect screen_rect() const override { return {0, 0, 1440, 900}; }
    std::optional<std::uintptr_t> native_window_handle() const override { return std::nullopt; }
    std::optional<Size2> monitor_size() const override { return std::nullopt; }
    std::optional<Rect> window_rect() const override { return std::nullopt; }
    bool close_requested() const override { return false; }
    void cancel_close() override {}
    void close_window() override {}
    void maximise_window() override {}
    void request_repaint_after(std::chrono::milliseconds) override {}
    float pixels_per_point() const override { return scale; }
    void request_screenshot(std::string user_data) override { requests.push_back(std::move(user_data)); }
    // Hands each screenshot out once and leaves the list empty, so an image dropped by one finish
    // call cannot come back in the next.
    std::vector<WindowScreenshot> take_screenshots() override { return std::exchange(delivered, {}); }
    // Unlike the screenshots, these windows stay until the test clears them.
    std::vector<FrontWindow> front_windows() const override { return front; }
};

// Every pixel tells where it is: red = column, green = row.
FramePixels gradient(std::uint32_t width, std::uint32_t height) {
    // Coordinates are stored in one byte, so they are unambiguous only up to 256 pixels a side;
    // the largest image here is 200 x 150.
    FramePixels image{width, height, {}};
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 255});
    return image;
}

// Width and height stay 0 when decoding fails, so a size check reports an unreadable file before
// its pixels are touched.
struct Decoded {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

Decoded decode_png(const std::filesystem::path& path) {
    png_image image{};
    // libpng's simplified API refuses the image unless the version is set before reading begins.
    image.version = PNG_IMAGE_VERSION;
    Decoded out;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    // Must be set after the header is read and before PNG_IMAGE_SIZE, which works out the buffer
    // from it: four bytes a pixel, whatever the file holds.
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // Returns a fresh empty value, because out already has a buffer at this point.
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return {};
    out.width = image.width;
    out.height = image.height;
    return out;
}

std::vector<std::string> chunk_types(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> types;
    // Skips the 8 byte PNG signature. A chunk is a 4 byte length, a 4 byte type, the data and a 4
    // byte checksum, hence 12 + length: IHDR with 13 data bytes starts at 8, so the next chunk
    // starts at 33.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        // PNG lengths are stored high byte first, and count the data only.
        const std::uint32_t length = (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
        types.emplace_back(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        at += 12 + length;
    }
    return types;
}

// Gives each test its own application with a loaded recording. The folder is declared before the
// application because the application's initialiser reads its path; it is also destroyed after it,
// since members go in reverse order.
struct ReportFixture : ::testing::Test {
    test::TempFolder dir;
    MainApp app = [this] {
        StartupInputs inputs;
        inputs.per_user_folder = dir.path() / "user";
        return MainApp::create(inputs);
    }();
    platform::MonotonicInstant now = platform::monotonic_now();

    void SetUp() override {
        // The clock reads the member on every call, so adding to now in a test is all it takes to
        // move time for the controller.
        app.waveform_report().set_clock([this] { return now; });
        std::vector<model::HistorySample> samples;
        // 40 samples 1,000 µs apart on two pins: the first alternates 0, 1, 0, 1 and the second
        // stays at 1. The sidecar must report the same count.
        for (std::uint64_t i = 0; i < 40; ++i) samples.push_back({{static_cast<std::uint8_t>(i % 2), 1}, {}, i, i * 1000});
        app.capture().waveform().load_recording(std::move(samples), {0, 1}, {}, {1000, 2000});
        // This label ends up as the sidecar's capture_source and decides its evidence_boundary.
        app.capture().waveform().set_source("recording-file");
        // Starts on another tab, so that the switch to Waveform on an accepted request can be
        // seen.
        app.window().show_tab(CentralTab::Agent);
    }
};

}  // namespace

TEST(ScreenshotCrop, PointsBecomeOuterPixelBoundsCutAtTheWindow) {
    struct Case {
        Rect panel;
        float scale;
        std::uint64_t width, height;
        std::optional<PixelBounds> expected;
    };
    // The top-left is rounded down and the bottom-right up, so no partly covered pixel is lost:
    // 10.2 x 1.5 = 15.3 gives 15, and 80.3 x 1.5 = 120.45 gives 121. A zero, NaN or infinite scale
    // gives no bounds, and neither does a panel with nothing left inside the window.
    const Case cases[] = {
        {{10.2f, 20.0f, 110.0f, 80.3f}, 1.5f, 200, 200, PixelBounds{15, 30, 165, 121}},  // 150 x 91
        {{-5, -5, 20, 10}, 1.0f, 100, 100, PixelBounds{0, 0, 20, 10}},                   // cut at the top-left
        {{50, 50, 300, 300}, 1.0f, 100, 80, PixelBounds{50, 50, 100, 80}},               // cut at the bottom-right
        {{100, 0, 150, 10}, 1.0f, 100, 100, std::nullopt},                               // starts at the right edge
        {{0, 0, 10, 10}, 0.0f, 100, 100, std::nullopt},
        {{0, 0, 10, 10}, NAN, 100, 100, std::nullopt},
        {{0, 0, 10, 10}, INFINITY, 100, 100, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(screenshot_crop_bounds(c.panel, c.scale, c.width, c.height), c.expected) << c.panel.min_x;

    // The right and bottom bounds are exclusive: columns 2 to 4 and rows 1 to 2 make 3 x 2 pixels
    // of 4 bytes. A row is 12 bytes, so byte 12 begins the second one.
    const auto block = crop_rgba(gradient(8, 6), PixelBounds{2, 1, 5, 3});
    ASSERT_EQ(block.size(), 3u * 2 * 4);
    EXPECT_EQ(block[0], 2);   // first pixel: column 2, row 1
    EXPECT_EQ(block[1], 1);
    EXPECT_EQ(block[12], 2);  // second row starts again at column 2
    EXPECT_EQ(block[13], 2);
}

TEST(ScreenshotReportRequest, OutputExtensionMustBeExactlyLowercasePng) {
    // The extension comes back as written, which lets the caller tell PNG from png. A name that
    // only starts with a dot has none, while a trailing dot gives an empty one.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"/r/report.png", "png"}, {"/r/report.PNG", "PNG"}, {"/r/report.Png", "Png"}, {"/r/.png", std::nullopt},
        {"/r/report", std::nullopt}, {"/r/..", std::nullopt}, {"/r/a.b.png", "png"}, {"/r/report.", ""},
    };
    for (const auto& [path, extension] : cases) EXPECT_EQ(screenshot_output_extension(path), extension) << path;
}

TEST_F(ReportFixture, RequestsAreCheckedInOrderAndOnlyOneRunsAtATime) {
    EXPECT_EQ(app.request_waveform_screenshot_report(dir.path() / "shot.PNG", false).error(),
              "Waveform report output must use the lowercase .png extension.");
    // A bare file name is refused instead of being placed in the working directory.
    EXPECT_EQ(app.request_waveform_screenshot_report("shot.png", false).error(), "Waveform report output path has no parent directory.");
    // The directories are made before the target is checked.
    const auto nested = dir.path() / "new" / "dir" / "cpu.png";
    EXPECT_EQ(app.request_waveform_screenshot_report(nested, true).error(),
              "Install the CPU Boundary I/O package before capturing its report.");
    // The refused request still leaves its new directories behind.
    EXPECT_TRUE(std::filesystem::is_directory(nested.parent_path()));
    // A refusal is told through the returned error alone and leaves no status.
    EXPECT_FALSE(app.waveform_report().status().has_value());
    // With the package installed, the same request gets one check further and stops at the missing
    // samples.
    app.packages()[FeaturePackageId::CpuBoundaryIo].installed = true;
    EXPECT_EQ(app.request_waveform_screenshot_report(nested, true).error(), "The CPU package waveform has no samples to report.");

    const auto png = dir.path() / "out" / "report.png";
    auto accepted = app.request_waveform_screenshot_report(png, false);
    ASSERT_TRUE(accepted) << accepted.error();
    // The returned path is the sidecar's: the PNG's folder and stem with .json.
    EXPECT_EQ(accepted.value(), dir.path() / "out" / "report.json");
    EXPECT_EQ(app.window().central_tab(), CentralTab::Waveform);
    ASSERT_TRUE(app.waveform_report().status());
    EXPECT_EQ(app.waveform_report().status()->state, WaveformReportState::Pending);
    EXPECT_EQ(app.waveform_report().status()->message, "Waiting for the selected waveform view to render.");

    EXPECT_EQ(app.request_waveform_screenshot_report(dir.path() / "second.png", false).error(),
              "Another waveform screenshot report is already running.");
    // The refused second request must not replace the path of the running one.
    EXPECT_EQ(app.waveform_report().pending()->png_path, png);
}

// Uses a bare application instead of the fixture, which would load samples.
TEST(ScreenshotReportRequestEmpty, MainWaveformWithoutSamplesIsRefused) {
    test::TempFolder dir;
    StartupInputs inputs;
    inputs.per_user_folder = dir.path();
    auto app = MainApp::create(inputs);
    EXPECT_EQ(app.request_waveform_screenshot_report(dir.path() / "r.png", false).error(), "The main waveform has no samples to report.");
}

TEST_F(ReportFixture, PanelIsCroppedWrittenAsPngWithSidecarAndReported) {
    const auto png = dir.path() / "report.png";
    ASSERT_TRUE(app.request_waveform_screenshot_report(png, false));
    ShotFrame frame;
    frame.scale = 1.5f;
    // No panel laid out yet: nothing is asked for.
    app.window().set_waveform_panel_rect(std::nullopt);
    // Without a panel rectangle the report just stays pending and can go on in a later frame.
    app.waveform_report().finish(frame, app.window().waveform_panel_rect());
    EXPECT_TRUE(frame.requests.empty());

    app.window().set_waveform_panel_rect(Rect{10.2f, 20.0f, 110.0f, 80.3f});
    // A tagged screenshot before the request is dropped and changes nothing.
    frame.delivered.push_back({std::string(SCREENSHOT_REPORT_TAG), gradient(200, 150)});
    app.waveform_report().finish(frame, app.window().waveform_panel_rect());
    // The tag is spelled out here, so a changed SCREENSHOT_REPORT_TAG shows up as a failure.
    ASSERT_EQ(frame.requests, std::vector<std::string>{"quellmar-waveform-report-v1"});
    EXPECT_EQ(app.waveform_report().status()->state, WaveformReportState::Capturing);
    EXPECT_EQ(app.waveform_report().status()->message, "Capturing only the selected waveform panel.");
    EXPECT_FALSE(std::filesystem::exists(png));

    // Another tag is ignored; the report's own is taken.
    frame.delivered.push_back({"someone-else", gradient(10, 10)});
    frame.delivered.push_back({std::string(SCREENSHOT_REPORT_TAG), gradient(200, 150)});
    app.waveform_report().finish(frame, app.window().waveform_panel_rect());
    EXPECT_FALSE(app.waveform_report().pending());
    ASSERT_EQ(app.waveform_report().status()->state, WaveformReportState::Complete) << app.waveform_report().status()->message;

    const Decoded image = decode_png(png);
    ASSERT_EQ(image.width, 150u);
    ASSERT_EQ(image.height, 91u);
    // Because the gradient stores positions, the first pixel proves where the crop began: 10.2 and
    // 20.0 points at scale 1.5 are column 15 and row 30.
    EXPECT_EQ(image.rgba[0], 15);  // column 15, row 30 of the screenshot
    EXPECT_EQ(image.rgba[1], 30);
    // The exact list also rules out extra chunks such as text or time stamps in the PNG.
    EXPECT_EQ(chunk_types(png), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

    // Read from the disk, so the message and the sidecar are held to the real file size.
    const auto size = std::filesystem::file_size(png);
    const std::string message = "Captured main_waveform waveform report (150 x 91, " + std::to_string(size) + " bytes).";
    EXPECT_EQ(app.waveform_report().status()->message, message);
    EXPECT_EQ(app.services().status_text(), message);
    // One sentence goes to the report status, the status line and the activity log alike.
    EXPECT_EQ(app.services().activity().activity_log.entries.back().message, message);

    std::ifstream in(dir.path() / "report.json");
    const auto sidecar = nlohmann::json::parse(in);
    EXPECT_EQ(sidecar["capture_source"], "recording-file");
    EXPECT_EQ(sidecar["evidence_boundary"], "imported_file_analysis_not_live_hardware_proof");
    EXPECT_EQ(sidecar["generated_at_unix_ms"], 1'800'000'000'123u);
    EXPECT_EQ(sidecar["image"]["bytes"], size);
    EXPECT_EQ(sidecar["image"]["width"], 150);
    EXPECT_EQ(sidecar["image"]["height"], 91);
    EXPECT_EQ(sidecar["sample_count"], 40);
    EXPECT_EQ(sidecar["schema"], "quellmar.waveform_screenshot_report.v1");
    EXPECT_TRUE(sidecar["source_path"].is_null());
    EXPECT_EQ(sidecar["target"], "main_waveform");

    // The next report can start at once.
    EXPECT_TRUE(app.request_waveform_screenshot_report(dir.path() / "again.png", false));
}

TEST_F(ReportFixture, FailuresAreReportedAndFreeTheNextRequest) {
    ShotFrame frame;
    // At scale 1 the panel starts at pixel 500, far outside the 100 x 100 screenshots delivered
    // below.
    app.window().set_waveform_panel_rect(Rect{500, 500, 600, 600});

    // A panel wholly outside the screenshot cannot be cropped.
    ASSERT_TRUE(app.request_waveform_screenshot_report(dir.path() / "a.png", false));
    // This first call only asks for the screenshot; the crop cannot fail until an image is there
    // to measure against.
    app.waveform_report().finish(frame, app.window().waveform_panel_rect());
    frame.delivered.push_back({std::string(SCREENSHOT_REPORT_TAG), gradient(100, 100)});
    app.waveform_report().finish(frame, app.window().waveform_panel_rect());
    EXPECT_EQ(app.waveform_report().status()->state, WaveformReportState::Failed);
    EXPECT_EQ(app.waveform_report().status()->message, "Unable to crop the selected waveform panel from the application screenshot.");
    // The status line gets a short general text, while the cause stands in the report's status.
    EXPECT_EQ(app.services().status_text(), "Waveform screenshot report failed");
    EXPECT_EQ(app.services().activity().activity_log.entries.back().level, activity::LogLevel::Error);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.png"));

    // The sidecar cannot be written (a folder stands at its path): the PNG stays.
    app.window().set_waveform_panel_rect(Rect{0, 0, 20, 10});
    std::filesystem::create_directory(dir.path() / "b.json");
    // The request is accepted although the sidecar's path is blocked; that shows only when the
    // file is written.
    ASSERT_TRUE(app.request_waveform_screenshot_report(dir.path() / "b.png", false));
    app.waveform_report().finish(frame, app.window().waveform_panel_rect());
    frame.delivered.push_back({std::string(SCREENSHOT_REPORT_TAG), gradient(100, 100)});
    app.waveform_report().finish(frame, app.window().waveform_panel_rect());
    EXPECT_EQ(app.waveform_report().status()->state, WaveformReportState::Failed);
    EXPECT_EQ(app.waveform_report().status()->message, "Unable to write " + (dir.path() / "b.json").string());
    // The PNG is written before the sidecar and is not removed when the second write fails.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "b.png"));
}

TEST_F(ReportFixture, ReportThatNeverGetsItsFrameIsAbandonedAfterTheTimeLimit) {
    ShotFrame frame;
    app.window().set_waveform_panel_rect(Rect{0, 0, 20, 10});
    ASSERT_TRUE(app.request_waveform_screenshot_report(dir.path() / "late.png", false));
    app.waveform_report().finish(frame, app.window().waveform_panel_rect());  // asked for; the screenshot never comes (window minimised)
    // One millisecond short of the limit the report must still be pending; the next millisecond
    // reaches it exactly, and that already ends it.
    now += SCREENSHOT_REPORT_TIME_LIMIT - 1ms;
    app.waveform_report().finish(frame, app.window().waveform_panel_rect());
    EXPECT_TRUE(app.waveform_report().pending());
    now += 1ms;
    app.waveform_report().finish(frame, app.window().waveform_panel_rect());
    EXPECT_FALSE(app.waveform_report().pending());
    EXPECT_EQ(app.waveform_report().status()->state, WaveformReportState::Failed);
    EXPECT_EQ(app.waveform_report().status()->message,
              "The waveform panel was not drawn within 10 seconds; the screenshot report was abandoned.");
    // A screenshot arriving afterwards is dropped; a new request is accepted.
    frame.delivered.push_back({std::string(SCREENSHOT_REPORT_TAG), gradient(100, 100)});
    app.waveform_report().finish(frame, app.window().waveform_panel_rect());
    // With no report pending, even an image with the right tag writes nothing.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "late.png"));
    EXPECT_TRUE(app.request_waveform_screenshot_report(dir.path() / "next.png", false));
}

TEST_F(ReportFixture, AWindowOverThePanelHoldsTheScreenshotBackAndFailsItWhenItStays) {
    ShotFrame frame;
    const Rect panel{10, 20, 110, 80};
    const auto png = dir.path() / "covered.png";
    // Passes the panel directly, so the rectangle kept by the window plays no part in this test.
    const auto finish = [&] { app.waveform_report().finish(frame, panel); };
    ASSERT_TRUE(app.request_waveform_screenshot_report(png, false));

    // A window that only touches the panel's edge shows nothing over it; one across it does.
    frame.front = {{"Settings", {110, 0, 300, 200}}, {"Extensions", {100, 0, 400, 300}}};
    finish();
    EXPECT_TRUE(frame.requests.empty());
    EXPECT_EQ(app.waveform_report().status()->state, WaveformReportState::Pending);
    EXPECT_EQ(app.waveform_report().status()->message, "Waiting for the Extensions window over the waveform panel to close.");

    // Closed: the screenshot is asked for; a menu opened in the frame it shows sends it back.
    frame.front.clear();
    finish();
    ASSERT_EQ(frame.requests.size(), 1u);
    // Has no title and covers the panel from 50 to 70 across and from 60 to 80 down. Windows are
    // checked again when the image arrives, because one may have opened since it was asked for.
    frame.front = {{"", {50, 60, 70, 140}}};
    frame.delivered.push_back({std::string(SCREENSHOT_REPORT_TAG), gradient(200, 150)});
    finish();
    EXPECT_FALSE(std::filesystem::exists(png));
    // The covered image is thrown away, and no new one is asked for while the menu is open.
    EXPECT_EQ(frame.requests.size(), 1u);
    EXPECT_EQ(app.waveform_report().status()->message, "Waiting for a menu or window over the waveform panel to close.");

    frame.front.clear();
    finish();
    // Once the panel is free again the same report asks a second time; no new request is needed.
    ASSERT_EQ(frame.requests.size(), 2u);
    frame.delivered.push_back({std::string(SCREENSHOT_REPORT_TAG), gradient(200, 150)});
    finish();
    ASSERT_EQ(app.waveform_report().status()->state, WaveformReportState::Complete) << app.waveform_report().status()->message;
    // 110 - 10 = 100 points, at scale 1 the same number of pixels.
    EXPECT_EQ(decode_png(png).width, 100u);

    // A window that never goes ends the report with its name, not with a picture of it.
    ASSERT_TRUE(app.request_waveform_screenshot_report(dir.path() / "never.png", false));
    frame.front = {{"Waveform Compare", {0, 0, 1440, 900}}};
    finish();
    // The clock has not moved since the request, so this single step reaches the limit exactly.
    now += SCREENSHOT_REPORT_TIME_LIMIT;
    finish();
    EXPECT_EQ(app.waveform_report().status()->state, WaveformReportState::Failed);
    // Differs from the text for a panel that was never drawn, so the user learns which window to
    // close.
    EXPECT_EQ(app.waveform_report().status()->message,
              "The Waveform Compare window stayed over the waveform panel for 10 seconds; close it and ask again.");
    // Still the two requests of the first report: this one never asked for a screenshot.
    EXPECT_EQ(frame.requests.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "never.png"));
}

TEST(ScreenshotSidecar, EvidenceBoundaryFollowsTheSourceLabel) {
    // The label counts as a file when it begins with recording-file, so a suffix such as -vcd is
    // accepted while recording-fil, one letter short, is not.
    const std::pair<const char*, const char*> cases[] = {
        {"recording-file", "imported_file_analysis_not_live_hardware_proof"},
        {"recording-file-vcd", "imported_file_analysis_not_live_hardware_proof"},
        {"recording-fil", "current_application_view"},
        {"usb-blaster-quartus-microseconds", "current_application_view"},
    };
    for (const auto& [label, boundary] : cases) EXPECT_EQ(screenshot_evidence_boundary(label), boundary) << label;

    ScreenshotSidecarInputs in;
    in.target = WaveformTarget::CpuPackage;
    in.png_path = "/tmp/x.png";
    in.source_label = "recording-file";
    in.source_path = "/data/cpu.qm";
    const std::string text = screenshot_sidecar_json(in).dump(2);
    // The order of the keys in the text is checked, which comparing parsed values would not show.
    EXPECT_LT(text.find("\"capture_source\""), text.find("\"evidence_boundary\""));
    // A known source path is written as a string. The searched text has a space after the colon
    // because dump(2) indents the output.
    EXPECT_NE(text.find("\"source_path\": \"/data/cpu.qm\""), std::string::npos);
    EXPECT_NE(text.find("\"target\": \"cpu_package\""), std::string::npos);
}
