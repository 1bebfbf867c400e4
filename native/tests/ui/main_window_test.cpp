// The program (its test build), started as a user would, with its test frame hook reporting what it did.
#include "i18n/ui_language.h"
#include "i18n/ui_language_file.h"
#include "onboarding/acceptance_record.h"
#include "onboarding/tour_record.h"
#include "platform/process.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

using qv::test::TempFolder;

// Runs the real program as a child process in a temporary folder and judges it by its exit code,
// the JSON report it writes and its screenshot. Tests prepare per-user records under the folder's
// "lad" directory, call run_program, which blocks until the program ends, and then read the report
// and pixels. Records stay in the folder between runs, so a second run in the same folder sees
// what came before. The exit code must be checked first, because the report is null when the
// program could not be run.
struct ProgramRun {
    int exit_code = -1;
    std::string stderr_text;
    nlohmann::json report;
};

// What one run varies; the defaults give an idle program that closes after 1.5 seconds.
struct RunOptions {
    int close_after_ms = 1500;
    bool busy = false;
    std::optional<std::string> screen;  // own virtual screen "WxH", else the current display
    std::vector<std::pair<std::string, std::string>> env;
};

ProgramRun run_program(const std::filesystem::path& folder, const RunOptions& options) {
    qv::platform::SpawnOptions spawn;
    const std::filesystem::path program = QV_PROGRAM_UNDER_TEST_PATH;
    const char* display = std::getenv("DISPLAY");
    // A requested screen size always gets its own X server, even when a display exists. An empty
    // DISPLAY counts as none, and the null test must come before the pointer is read.
    if (options.screen || display == nullptr || *display == '\0') {
        spawn.program = "xvfb-run";
        // "-a" lets xvfb-run pick a free server number. The server's arguments travel as one
        // string, such as "-screen 0 1440x900x24", where 24 is the colour depth.
        spawn.args = {"-a", "-s", "-screen 0 " + options.screen.value_or("1920x1080") + "x24", program.string()};
    } else {
        spawn.program = program;
    }
    // Pointing LOCALAPPDATA into the test's folder keeps the run away from the real user's records
    // and lets a test plant its own.
    spawn.env = {{"LOCALAPPDATA", (folder / "lad").string()},
                 {"QV_TEST_REPORT", (folder / "report.json").string()},
                 {"QV_TEST_SCREENSHOT", (folder / "shot.png").string()},
                 {"QV_TEST_CLOSE_AFTER_MS", std::to_string(options.close_after_ms)},
                 {"QV_TEST_BUSY", options.busy ? "1" : "0"}};
    // A value set in the developer's shell must not reach the program.
    spawn.env_remove = {"QUELLMAR_UI_PREVIEW"};
    for (const auto& e : options.env) spawn.env.push_back(e);
    qv::platform::RunLimits limits;
    // Far above the 1.5 to 2.5 seconds the tests ask for; it only ends a run that hangs.
    limits.timeout = std::chrono::milliseconds(60'000);
    auto result = qv::platform::run_captured(spawn, limits);
    ProgramRun run;
    // The exit code stays -1, so the caller's ASSERT fails and prints this error in place of the
    // program's output.
    if (!result.ok()) {
        run.stderr_text = result.error().message();
        return run;
    }
    // A process that ended without an exit code counts as -1, never as success.
    run.exit_code = result.value().status.code.value_or(-1);
    run.stderr_text = result.value().stderr_text;
    const auto report = qv::test::read_file(folder / "report.json");
    // Parsing empty text would throw; skipping it leaves the report null.
    if (!report.empty()) run.report = nlohmann::json::parse(report);
    return run;
}

struct Image {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // Returns red, green and blue without alpha. It does no range check, so x and y must lie
    // inside the image. In a 1440-wide image, (5, 5) starts at byte (5 * 1440 + 5) * 4 = 28,820.
    // Widening y first keeps the product out of 32-bit arithmetic.
    std::array<int, 3> at(std::uint32_t x, std::uint32_t y) const {
        const auto* p = &rgba[(std::size_t{y} * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

// Returns an image of width 0 on failure, which the callers' width checks catch.
Image read_png(const std::filesystem::path& path) {
    png_image image;
    // libpng's simplified API wants the structure zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    Image out;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    // The format must be chosen before PNG_IMAGE_SIZE, which works out the buffer from it: four
    // bytes a pixel here.
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // The zero row stride means tightly packed rows, which is what Image::at relies on.
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return Image{};
    out.width = image.width;
    out.height = image.height;
    return out;
}

// A returning user: the agreement accepted and the interface tour already shown.
void accept_agreement(const std::filesystem::path& folder) {
    // Written by the program's own functions to the place where run_program's LOCALAPPDATA leads,
    // so this has to come before the run.
    ASSERT_TRUE(qv::onboarding::save_acceptance(folder / "lad" / "QuellmarVorn" / "agreement.json", 1).ok());
    ASSERT_TRUE(qv::onboarding::write_tour_record(folder / "lad" / "QuellmarVorn" / "ui-tour.json", 1).ok());
}

// Each channel may be off by one for rounding: at level 20, (20, 20, 21) passes and (20, 20, 22)
// does not.
bool is_grey(const std::array<int, 3>& pixel, int level) {
    for (int c : pixel) {
        if (std::abs(c - level) > 1) return false;
    }
    return true;
}

}  // namespace

TEST(MainWindow, FirstStartShowsOnlyTheAgreementThenTheMainWindow) {
    TempFolder dir;
    auto first = run_program(dir.path(), {});
    ASSERT_EQ(first.exit_code, 0) << first.stderr_text;
    EXPECT_TRUE(first.report["on_exit_ran"]);
    // Keeps the next comparison from passing as 0 = 0.
    EXPECT_GT(first.report["frames"].get<int>(), 0);
    EXPECT_EQ(first.report["agreement_frames"], first.report["frames"]);
    auto agreement = read_png(dir.path() / "shot.png");
    ASSERT_EQ(agreement.width, 1440u);
    ASSERT_EQ(agreement.height, 900u);
    // The page's margins show the panel grey; no record was written by merely looking.
    EXPECT_TRUE(is_grey(agreement.at(5, 5), 20));
    EXPECT_TRUE(is_grey(agreement.at(1430, 890), 20));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "lad" / "QuellmarVorn" / "agreement.json"));

    accept_agreement(dir.path());
    auto second = run_program(dir.path(), {});
    ASSERT_EQ(second.exit_code, 0) << second.stderr_text;
    EXPECT_EQ(second.report["agreement_frames"], 0);
    EXPECT_EQ(second.report["missing_icon_glyphs"].size(), 0u) << second.report.dump();
    auto main = read_png(dir.path() / "shot.png");
    ASSERT_EQ(main.width, 1440u);
    EXPECT_TRUE(is_grey(main.at(700, 500), 20)) << "central panel";
    // The skeleton's separators sit where the layout puts them: under the 44-point toolbar
    // and right of the 52-point activity bar.
    EXPECT_FALSE(is_grey(main.at(700, 43), 20) && is_grey(main.at(700, 44), 20));
    EXPECT_FALSE(is_grey(main.at(51, 500), 20) && is_grey(main.at(52, 500), 20));
}

TEST(MainWindow, BrokenPerUserRecordsStillStart) {
    TempFolder dir;
    qv::test::write_file(dir.path() / "lad" / "QuellmarVorn" / "agreement.json", "{\"schema\": ");
    qv::test::write_file(dir.path() / "lad" / "QuellmarVorn" / "ui-language.json", "\xff\xfe garbage");
    // Makes a folder where a file belongs, so reading it as a file fails.
    std::filesystem::create_directories(dir.path() / "lad" / "QuellmarVorn" / "extensions" / "quellmar.agent-mcp" / "installed.json");
    auto run = run_program(dir.path(), {});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    // An unreadable acceptance counts as none: the agreement shows in every frame.
    EXPECT_EQ(run.report["agreement_frames"], run.report["frames"]);
}

TEST(MainWindow, IdleWindowDrawsAFewFramesABusyOneMany) {
    TempFolder dir;
    accept_agreement(dir.path());
    RunOptions idle;
    idle.close_after_ms = 2500;
    auto slow = run_program(dir.path(), idle);
    ASSERT_EQ(slow.exit_code, 0) << slow.stderr_text;
    // Copies the idle options so that both runs last equally long and differ only in being busy.
    RunOptions busy = idle;
    busy.busy = true;
    auto fast = run_program(dir.path(), busy);
    ASSERT_EQ(fast.exit_code, 0) << fast.stderr_text;

    auto rate = [](const ProgramRun& run) {
        // Counts the gaps between frames, not the frames: 11 frames over 2.5 seconds give 10 / 2.5
        // = 4 a second.
        return (run.report["frames"].get<double>() - 1) / run.report["steady_seconds"].get<double>();
    };
    const double idle_rate = rate(slow), busy_rate = rate(fast);
    // The frames ask for 250 ms and 16 ms; the achieved rates (about 4 and about 60 a second)
    // fall with the software renderer's speed on a loaded machine, so only their order and
    // upper bounds are checked.
    EXPECT_EQ(slow.report["last_delay_ms"], 250);
    EXPECT_EQ(fast.report["last_delay_ms"], 16);
    // A 250 ms delay allows 4 frames a second and a 16 ms delay 62.5; the limits of 6 and 70 leave
    // some room above those.
    EXPECT_LE(idle_rate, 6.0) << slow.report.dump();
    EXPECT_LE(busy_rate, 70.0) << fast.report.dump();
    EXPECT_GT(busy_rate, idle_rate) << fast.report.dump() << slow.report.dump();
}

TEST(MainWindow, SmallScreenAsksToMaximiseOnTheFirstFrame) {
    TempFolder dir;
    accept_agreement(dir.path());
    RunOptions fits;
    fits.screen = "1920x1080";
    auto large = run_program(dir.path(), fits);
    ASSERT_EQ(large.exit_code, 0) << large.stderr_text;
    EXPECT_FALSE(large.report["maximise_requested"]);

    RunOptions small = fits;
    // Exactly the size of the window itself, as the first test's screenshot shows, so nothing is
    // left over around it.
    small.screen = "1440x900";
    auto tight = run_program(dir.path(), small);
    ASSERT_EQ(tight.exit_code, 0) << tight.stderr_text;
    EXPECT_TRUE(tight.report["maximise_requested"]);
}

TEST(MainWindow, StoredChineseDrawsWithTheChineseFont) {
    TempFolder dir;
    accept_agreement(dir.path());
    qv::test::write_file(dir.path() / "lad" / "QuellmarVorn" / "ui-language.json",
                         qv::i18n::ui_language_file_text(qv::i18n::UiLanguage::TraditionalChinese));
    auto run = run_program(dir.path(), {});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    // Whether a font was found is known only from the report, so the skip comes after the clean
    // exit has been checked.
    if (!run.report["chinese_font"].get<bool>()) GTEST_SKIP() << "no Traditional Chinese system font";
    EXPECT_EQ(read_png(dir.path() / "shot.png").width, 1440u);
}
