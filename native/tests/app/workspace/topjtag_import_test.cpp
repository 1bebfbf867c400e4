#include "app/main_app.h"
#include "support/controller_state.h"

#include "app/workspace/workspace_controller.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

using namespace qv;
using namespace qv::app;

namespace {

class TopJtagImport : public ::testing::Test {
protected:
    TopJtagImport() {
        StartupInputs inputs;
        inputs.per_user_folder = dir_.path();
        app_.emplace(MainApp::create(inputs));
        project_ = test::read_file(std::string(QV_TEST_FIXTURES) + "/topprobe/bench_board.topprobe");
    }
    std::filesystem::path write(std::string_view name, std::string_view text) {
        test::write_file(dir_.path() / name, text);
        return dir_.path() / name;
    }
    std::vector<std::string> log_lines(std::size_t from) const {
        std::vector<std::string> lines;
        const auto& entries = app_->services().activity().activity_log.entries;
        for (std::size_t i = from; i < entries.size(); ++i) lines.push_back(entries[i].message);
        return lines;
    }

    test::TempFolder dir_;
    std::optional<MainApp> app_;
    std::string project_;
};

TEST_F(TopJtagImport, ProjectIsMergedReportedAndLogged) {
    MainApp& app = *app_;
    qv::test::capture_state(app).scan_running = true;
    app.capture().waveform().set_source("recording-file");
    const std::size_t before = app.services().activity().activity_log.entries.size();
    const std::size_t devices_before = app.model().devices().size();

    auto report = app.workspace().import_topjtag_project(write("Bench Board.topprobe", project_));
    ASSERT_TRUE(report.ok()) << report.error();
    const nlohmann::json expected_components = nlohmann::json::parse(R"([
        {"entity": "EP_TEST", "idcode_matches_bsdl": true, "position": 1, "read_idcode": "0x02D120DD", "renamed_pins": 2, "waveform_pins": 3},
        {"entity": "LFE5U", "idcode_matches_bsdl": false, "position": 7, "read_idcode": "0x02D120DD", "renamed_pins": 4, "waveform_pins": 0}])");
    const nlohmann::json& r = report.value();
    EXPECT_EQ(r["components"], expected_components);
    EXPECT_EQ(r["devices"], nlohmann::json({"topjtag-bench-board-1", "topjtag-bench-board-7"}));
    EXPECT_EQ(r["file"], "Bench Board.topprobe");
    EXPECT_EQ(r["idcode_mismatches"], 1);
    EXPECT_EQ(r["cable"], "FTDI FT2232");
    EXPECT_TRUE(r["chain_identity_matches"].is_null());
    EXPECT_EQ(r["selected_device"], "topjtag-bench-board-1");
    EXPECT_EQ(r["unmatched_nets"], 4);
    EXPECT_EQ(r["unmatched_signals"], 2);
    EXPECT_EQ(r["skipped_buses"], 2);
    EXPECT_EQ(r["skipped_watch"], 1);
    EXPECT_EQ(r["ok"], true);
    EXPECT_EQ(r.dump().find("\"cable\""), 1u) << "keys in sorted order";

    EXPECT_EQ(app.model().devices().size(), devices_before + 2);
    EXPECT_EQ(app.model().selected_device().id, "topjtag-bench-board-1");
    EXPECT_FALSE(qv::test::capture_state(app).scan_running);
    EXPECT_EQ(app.capture().waveform().source(), "empty");
    EXPECT_EQ(app.window().central_tab(), CentralTab::Device);
    EXPECT_EQ(app.services().status_text(),
              "Imported Bench Board.topprobe: 2 device(s), 6 net names, 3 waveform pins. 1 device(s) were used in TopJTAG "
              "with a BSDL whose IDCODE does not match the hardware; scanning stays blocked until the BSDL matches.");
    auto lines = log_lines(before);
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.rfind("Boundary scan stopped", 0) == 0; }),
                lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Imported TopJTAG project Bench Board.topprobe: 2 device(s), 6 net names, 3 waveform pins.",
                         "TopJTAG project component 7 (LFE5U) last read IDCODE 0x02D120DD, which does not match its BSDL; "
                         "Quellmar will block a scan until the BSDL matches the hardware.",
                         "TopJTAG project: 4 net name(s) and 2 waveform signal(s) refer to ports that are not in the BSDL and "
                         "were skipped.",
                         "TopJTAG project: 2 bus(es) and 1 watch item(s) are not imported; define buses in the Bus editor.",
                         "The TopJTAG project used a FTDI FT2232 cable; choose the adapter in Quellmar's Connection menu.",
                     }));

    app.model().set_selected_index(0);
    ASSERT_TRUE(app.workspace().import_topjtag_project(dir_.path() / "Bench Board.topprobe").ok());
    EXPECT_EQ(app.model().devices().size(), devices_before + 2) << "the same project replaces its devices in place";
    EXPECT_EQ(app.model().selected_device().id, "topjtag-bench-board-1");
}

TEST_F(TopJtagImport, RefusedFilesChangeNothing) {
    MainApp& app = *app_;
    const auto devices_before = app.model().devices();
    qv::test::capture_state(app).scan_running = true;
    app.capture().waveform().set_source("recording-file");

    std::string no_bsdl = project_;
    no_bsdl.replace(no_bsdl.find("<BSDL Entity=\" EP_TEST \">"), 0, "<Other/>");
    no_bsdl.replace(no_bsdl.find("<BSDL Entity=\" EP_TEST \">"), std::string("<BSDL").size(), "<BSDX");
    no_bsdl.replace(no_bsdl.find("</BSDL>"), std::string("</BSDL>").size(), "</BSDX>");
    std::filesystem::create_directory(dir_.path() / "folder.topprobe");
    std::filesystem::create_symlink(write("real.topprobe", project_), dir_.path() / "link.topprobe");
    const auto too_big = write("big.topprobe", "");
    std::filesystem::resize_file(too_big, (std::uint64_t{32} << 20) + 1);
    const struct {
        std::filesystem::path path;
        std::string reason;
    } cases[] = {
        {dir_.path() / "folder.topprobe", "not a regular file or larger than 32 MiB"},
        {dir_.path() / "link.topprobe", "not a regular file or larger than 32 MiB"},
        {too_big, "not a regular file or larger than 32 MiB"},
        {write("nobsdl.topprobe", no_bsdl), "Chain component 1: the project does not embed a BSDL"},
        {write("bad.topprobe", "<CorsicaProbe>\xff</CorsicaProbe>"), "stream did not contain valid UTF-8"},
    };
    for (const auto& c : cases) {
        auto result = app.workspace().import_topjtag_project(c.path);
        ASSERT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(result.error(), c.reason);
        const std::string shown = "TopJTAG import failed: " + c.path.filename().string() + ": " + c.reason;
        EXPECT_EQ(app.services().status_text(), shown);
        EXPECT_EQ(app.services().activity().activity_log.entries.back().message, shown);
        EXPECT_EQ(app.services().activity().activity_log.entries.back().level, LogLevel::Error);
        EXPECT_EQ(app.model().devices(), devices_before);
        EXPECT_TRUE(qv::test::capture_state(app).scan_running);
        EXPECT_EQ(app.capture().waveform().source(), "recording-file");
    }
    EXPECT_FALSE(app.workspace().import_topjtag_project(dir_.path() / "missing.topprobe").ok());
}

TEST_F(TopJtagImport, AFileOfExactlyThirtyTwoMebibytesIsRead) {
    std::string padded = project_;
    padded.resize(std::size_t{32} << 20, ' ');
    auto report = app_->workspace().import_topjtag_project(write("full.topprobe", padded));
    ASSERT_TRUE(report.ok()) << report.error();
    EXPECT_EQ(report.value()["devices"].size(), 2u);
}

// QUELLMAR_UI_PREVIEW=topprobe:<path> imports the project while the application is built; a
// file that cannot be imported leaves the start-up device and says why in the log.
TEST_F(TopJtagImport, StartUpPreviewImportsTheProject) {
    const auto project = write("Bench Board.topprobe", project_);
    StartupInputs inputs;
    inputs.per_user_folder = dir_.path();
    inputs.ui_preview = "topprobe: " + project.string() + " ";
    const MainApp app = MainApp::create(inputs);
    EXPECT_EQ(app.model().selected_device().id, "topjtag-bench-board-1");
    const auto& entries = app.services().activity().activity_log.entries;
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const auto& e) {
        return e.message == "Imported TopJTAG project Bench Board.topprobe: 2 device(s), 6 net names, 3 waveform pins.";
    }));

    inputs.ui_preview = "topprobe:" + (dir_.path() / "missing.topprobe").string();
    const MainApp refused = MainApp::create(inputs);
    EXPECT_EQ(refused.model().selected_device().id, app_->model().selected_device().id);
    EXPECT_EQ(refused.model().devices().size(), app_->model().devices().size());
}

}  // namespace
