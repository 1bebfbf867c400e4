/*
 * Checks how a BSDL file becomes the selected device and how pin-assignment files then rename that
 * device's pins. The workspace methods that take only a path read the file themselves and report
 * through the log and status line, while the calls with data already parsed also return a summary
 * or a report. Assignments act on the selected device, so a test that applies them imports its
 * device first. Importing it again replaces it and drops earlier names, which lets one test try
 * two files from a fresh start. Counts and messages are compared word for word, so new wording has
 * to be changed here too.
 */
#include "app/main_app.h"
#include "app/workspace/pin_assignment_report.h"
#include "formats/pins/pin_assignments.h"

#include "app/agent/commands/agent_file_helpers.h"
#include "app/workspace/workspace_controller.h"
#include "formats/bsdl/bsdl_reader.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace qv;
using namespace qv::app;

namespace {

// The build defines the folder; BSDL files are looked up below its bsdl folder and assignment
// files below pin.
const std::string kAssignmentFixtures = QV_TEST_FIXTURES;

// The app lives in an optional because it can be created only once the inputs are filled in. It is
// declared after the folder, so it is destroyed first, while its per-user folder still exists.
class PinAssignment : public ::testing::Test {
protected:
    PinAssignment() {
        StartupInputs inputs;
        inputs.per_user_folder = dir_.path();
        app_.emplace(MainApp::create(inputs));
    }
    // Imports the DE1-SoC's FPGA from its BSDL and makes it the selected device.
    void import_cyclone() {
        app_->workspace().import_bsdl_from(kAssignmentFixtures + "/bsdl/5CSEMA5F31C6.bsd");
        // The name comes from inside the BSDL file and not from the file's name, 5CSEMA5F31C6. A
        // failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_EQ(app_->model().selected_device().name, "CYCLONE_V_5CSEMA5F31");
    }
    // Returns a reference into the log, so copy it if more lines may be logged before it is used.
    // The log must not be empty.
    const std::string& last_message() const { return app_->services().activity().activity_log.entries.back().message; }

    test::TempFolder dir_;
    std::optional<MainApp> app_;
};

}  // namespace

TEST_F(PinAssignment, BsdlImportAddsAndSelectsTheDeviceAndBothRoadsReplaceBySameName) {
    // Used both as a count and as an index: a new device goes to the end of the list, so its index
    // equals the number of devices before it.
    const std::size_t before = app_->model().devices().size();
    // Pretends that a recording is on show. The import must empty the waveform, because its
    // samples belong to the pins of the device shown before.
    app_->capture().waveform().set_source("recording-file");
    import_cyclone();
    EXPECT_EQ(last_message(), "Loaded BSDL CYCLONE_V_5CSEMA5F31 with 327 pins.");
    EXPECT_EQ(app_->capture().waveform().source(), "empty");
    // The status line speaks of the new device, not of what a pin file did to the previous one.
    app_->workspace().import_pin_assignment_from(kAssignmentFixtures + "/pin/spaceinv_DE1_SoC.qsf");
    EXPECT_TRUE(app_->services().status_text().starts_with("Applied spaceinv_DE1_SoC.qsf")) << app_->services().status_text();
    import_cyclone();
    EXPECT_EQ(app_->services().status_text(), "Loaded BSDL CYCLONE_V_5CSEMA5F31 with 327 pins.");
    // The count has gone up by one for two imports, and the index is still that of the first: the
    // device is replaced in its own place and not appended again.
    EXPECT_EQ(app_->model().devices().size(), before + 1) << "the window replaces the device of that name";
    EXPECT_EQ(app_->model().selected_index(), before);

    auto again = formats::bsdl::parse_bsdl_file(kAssignmentFixtures + "/bsdl/5CSEMA5F31C6.bsd");
    ASSERT_TRUE(again.ok());
    // The parsed device is moved into the model, so it must not be read from this result
    // afterwards. The returned pair gives the device's name and its number of pins.
    const auto summary = app_->workspace().apply_imported_bsdl(std::move(again.value()), true);
    EXPECT_EQ(summary, (std::pair<std::string, std::size_t>{"CYCLONE_V_5CSEMA5F31", 327}));
    EXPECT_EQ(app_->model().devices().size(), before + 1) << "an agent's import replaces the first of that name";
    EXPECT_EQ(app_->model().selected_index(), before);

    app_->workspace().import_bsdl_from(dir_.path() / "missing.bsd");
    // rfind with position 0 only tests the beginning of the message, as the reason after it comes
    // from the reader.
    EXPECT_EQ(last_message().rfind("BSDL import failed: ", 0), 0u);
    EXPECT_EQ(app_->model().devices().size(), before + 1);
}

// A file in which no line names a pin (a password file, an all-commented constraint file) renames
// nothing: both roads call it a failure, never "0 pins renamed" as a success.
TEST_F(PinAssignment, AFileWithoutAssignmentsIsRefusedOnBothRoads) {
    import_cyclone();
    // A copy of all devices, compared once after both files, so any change made on either road
    // would show.
    const auto before = app_->model().devices();
    for (const std::filesystem::path& path :
         {dir_.path() / "shadow", std::filesystem::path(kAssignmentFixtures + "/pin/Basys-3-Master.xdc")}) {
        // Only the password file is made here; the constraint file is a fixture and must not be
        // overwritten.
        if (path.filename() == "shadow") test::write_file(path, "root:*:19000:0:99999:7:::\ndaemon:*:19000:0:99999:7:::\n");
        const std::string expected = path.string() + " holds no pin assignments";
        app_->workspace().import_pin_assignment_from(path);
        EXPECT_EQ(last_message(), "Pin assignment failed: " + expected);
        EXPECT_EQ(app_->services().activity().activity_log.entries.back().level, LogLevel::Error);
        // The agent's road returns the bare reason, while the window puts "Pin assignment failed:
        // " in front of the same words.
        EXPECT_EQ(agent_commands::read_pin_assignment_file(path).error(), expected);
    }
    EXPECT_EQ(app_->model().devices(), before);
}

// Counts checked against the files with a separate script: every site of both files is a package
// pin of the BSDL's pin map, no site or net repeats with another partner.
TEST_F(PinAssignment, RealDe1SocFilesApplyToTheCycloneV) {
    import_cyclone();
    app_->workspace().import_pin_assignment_from(kAssignmentFixtures + "/pin/spaceinv_DE1_SoC.qsf");
    // Guessed directions never override a pin with a boundary cell, and every site here has one.
    EXPECT_EQ(last_message(), "Applied spaceinv_DE1_SoC.qsf: 241 pins renamed, 0 directions updated, 0 sites not found, 0 conflicts.");
    EXPECT_EQ(app_->services().status_text(), last_message());

    // Starts over with a device without the names from the .qsf file. Otherwise the 109 renames
    // below would be counted on pins that already carry names from the first file.
    import_cyclone();
    auto entries = formats::pins::parse_pin_assignment_file(kAssignmentFixtures + "/pin/spaceinv_DE1_SoC.pin");
    ASSERT_TRUE(entries.ok());
    const PinAssignmentReport report = app_->workspace().apply_pin_assignment(kAssignmentFixtures + "/pin/spaceinv_DE1_SoC.pin", entries.value());
    EXPECT_EQ(report.pins_renamed, 109u);
    EXPECT_EQ(report.directions_updated, 109u) << "the report states every direction";
    EXPECT_TRUE(report.sites_not_found.empty());
    EXPECT_TRUE(report.conflicts.empty());
    EXPECT_EQ(last_message(), "Applied spaceinv_DE1_SoC.pin: 109 pins renamed, 109 directions updated, 0 sites not found, 0 conflicts.");
    const auto& pins = app_->model().selected_device().pins;
    // Looks a pin up by its package site, the key that assignment files use, and checks one name
    // and direction in the model itself, not just in the counts.
    const auto led = std::find_if(pins.begin(), pins.end(), [](const model::Pin& p) { return p.number == "V16"; });
    ASSERT_NE(led, pins.end());
    EXPECT_EQ(led->custom_name, "LEDR[0]");
    EXPECT_EQ(led->direction, model::PinDirection::Output);
}

// Chinese net names are applied; a line that gives no pair is counted in the summary and named
// in the log; the status line shows the summary in place of the last check's words.
TEST_F(PinAssignment, NonAsciiNamesApplyAndSkippedLinesAreCountedAndNamed) {
    import_cyclone();
    // Puts other words on the status line, so that finding the summary there at the end proves
    // they were replaced.
    app_->services().set_status_text("BSDL/device ID match: 0x02D120DD (mask 0x0FFFFFFF)");
    const auto path = dir_.path() / "board.qsf";
    // Two lines give a pair and the third ends after -to without a net, hence 2 renamed and 1
    // skipped. The names are spelled as UTF-8 bytes; each hex escape stops at the first character
    // that is no hex digit, so _50 and [0] remain plain text.
    test::write_file(path,
                     "set_location_assignment PIN_AF14 -to \xE6\x99\x82\xE9\x90\x98_50\n"
                     "set_location_assignment PIN_AA14 -to \xE6\x8C\x89\xE9\x8D\xB5[0]\n"
                     "set_location_assignment PIN_V16 -to\n");
    app_->workspace().import_pin_assignment_from(path);
    const auto& log = app_->services().activity().activity_log.entries;
    ASSERT_GE(log.size(), 2u);
    const std::string summary = "Applied board.qsf: 2 pins renamed, 0 directions updated, 0 sites not found, 0 conflicts, 1 lines skipped.";
    // The summary is logged first and the skipped line after it, so the summary is the last but
    // one. The skipped line alone makes it a warning, although both renames worked.
    EXPECT_EQ(log[log.size() - 2].message, summary);
    EXPECT_EQ(log[log.size() - 2].level, LogLevel::Warning);
    EXPECT_EQ(last_message(), "Line 3 skipped, no pin assignment read: set_location_assignment PIN_V16 -to");
    EXPECT_EQ(app_->services().status_text(), summary);

    std::set<std::string> names;
    for (const model::Pin& pin : app_->model().selected_device().pins)
        if (pin.custom_name) names.insert(*pin.custom_name);
    // The set holds every custom name on the device, so equality also shows that no other pin was
    // named and that V16 stayed without a name.
    EXPECT_EQ(names, (std::set<std::string>{"\xE6\x99\x82\xE9\x90\x98_50", "\xE6\x8C\x89\xE9\x8D\xB5[0]"}));
}

TEST_F(PinAssignment, ConflictsAreLeftOutAndReportedInAFixedOrder) {
    import_cyclone();
    // Seven lines for one rename. V16 is claimed by ZED and ALPHA, since pin_v16 is read as the
    // same site; LEDR[1] is claimed by W16 and W17; ZZ99 is not on the package. AF14 appears twice
    // with the same net, which is no conflict and counts once.
    const std::string qsf =
        "set_location_assignment PIN_V16 -to ZED\n"
        "set_location_assignment PIN_pin_v16 -to ALPHA\n"
        "set_location_assignment PIN_AF14 -to CLOCK_50\n"
        "set_location_assignment PIN_W16 -to LEDR[1]\n"
        "set_location_assignment PIN_W17 -to LEDR[1]\n"
        "set_location_assignment PIN_ZZ99 -to NOWHERE\n"
        "set_location_assignment PIN_AF14 -to CLOCK_50\n";
    auto entries = formats::pins::parse_pin_assignments(qsf);
    ASSERT_TRUE(entries.ok());
    const auto before = app_->model().selected_device().pins;
    const PinAssignmentReport report = app_->workspace().apply_pin_assignment(dir_.path() / "board.qsf", entries.value());
    // The order does not follow the file: site conflicts come before net conflicts, and ALPHA is
    // listed before ZED although ZED is read first.
    EXPECT_EQ(report.conflicts, (std::vector<std::string>{"Site V16 has multiple nets: ALPHA, ZED",
                                                           "Net LEDR[1] has multiple sites: W16, W17"}));
    // The unknown site is reported with its prefix, as the file spells it, while the conflicts
    // name bare sites.
    EXPECT_EQ(report.sites_not_found, (std::vector<std::string>{"PIN_ZZ99"}));
    EXPECT_EQ(report.pins_renamed, 1u);
    const auto& log = app_->services().activity().activity_log.entries;
    ASSERT_GE(log.size(), 3u);
    // The summary comes first and each conflict gets a line of its own after it. The site that was
    // not found is only counted.
    EXPECT_EQ(log[log.size() - 3].message, "Applied board.qsf: 1 pins renamed, 0 directions updated, 1 sites not found, 2 conflicts.");
    EXPECT_EQ(log[log.size() - 3].level, LogLevel::Warning);
    EXPECT_EQ(log[log.size() - 2].message, "Site V16 has multiple nets: ALPHA, ZED");
    EXPECT_EQ(log.back().message, "Net LEDR[1] has multiple sites: W16, W17");
    // Pins are compared by position with the copy taken before, which works because applying names
    // does not reorder them. V16, W16 and W17 fall under the second branch: neither side of a
    // conflict is applied.
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i].number == "AF14") {
            EXPECT_EQ(app_->model().selected_device().pins[i].custom_name, "CLOCK_50");
        } else {
            EXPECT_EQ(app_->model().selected_device().pins[i].custom_name, before[i].custom_name) << before[i].number;
        }
    }
}

TEST_F(PinAssignment, RealUlx3sConstraintsApplyToTheEcp5) {
    app_->workspace().import_bsdl_from(kAssignmentFixtures + "/bsdl/LFE5U_25F_CABGA381.bsm");
    // Again the name inside the file decides, and it differs from the file's own name. If the
    // device were not selected, the constraints would be applied to another one's pins.
    ASSERT_EQ(app_->model().selected_device().name, "LFE5U_25F_XXBG381");
    auto entries = formats::pins::parse_pin_assignment_file(kAssignmentFixtures + "/pin/ulx3s_v20.lpf");
    ASSERT_TRUE(entries.ok());
    const PinAssignmentReport report = app_->workspace().apply_pin_assignment(kAssignmentFixtures + "/pin/ulx3s_v20.lpf", entries.value());
    // 184 LOCATE COMP lines on 184 distinct package pins of the pin map, no net on two sites.
    EXPECT_EQ(report.pins_renamed, 184u);
    EXPECT_TRUE(report.sites_not_found.empty());
    EXPECT_TRUE(report.conflicts.empty());
}
