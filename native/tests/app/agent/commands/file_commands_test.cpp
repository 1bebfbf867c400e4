// The device-file, waveform-load, save, export, report and project-import commands, run through
// the executor as an agent's requests are.
#include "app/adapters/busy_operations.h"
#include "app/agent/agent_controller.h"
#include "app/agent/commands/waveform_file_refusals.h"
#include "app/main_app.h"
#include "app/recording/recording_controller.h"
#include "platform/atomic_file.h"

#include "support/cable_holders.h"
#include "support/test_files.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

using namespace qv;
using namespace qv::app;
using agent::http::AgentReply;
namespace command = agent::command;

namespace {

// The build supplies the fixture folder through the macro. Tests append paths that begin with a
// slash, so it should not end with one.
const std::string kCommandFixtures = QV_TEST_FIXTURES;

// Gives each test its own app and temporary folder. Commands go through run(), the waveform is
// filled in directly, and the wait helpers drive the polling that finishes background saves and
// loads. The usual order is to load a device, fill the waveform, then run the command under test.
class FileCommands : public ::testing::Test {
protected:
    FileCommands() {
        StartupInputs inputs;
        // The per-user folder lies inside the temporary one, so a test neither reads nor changes
        // the settings of whoever runs it.
        inputs.per_user_folder = dir_.path() / "user";
        app_.emplace(MainApp::create(inputs));
    }
    // Runs before the members are destroyed, so a test that stops at a failed ASSERT while holding
    // the cable still gives it up. Tests that already freed the cable reach this call as well.
    ~FileCommands() override { test::free_cable(app()); }
    MainApp& app() { return *app_; }
    const std::filesystem::path& dir() const { return dir_.path(); }

    // Each command gets a deadline ten seconds from its own call, so a long test does not use up
    // the time of its later commands.
    AgentReply run(agent::AgentCommand command) {
        return app().agent().execute(std::move(command), platform::monotonic_now() + std::chrono::seconds(10));
    }
    // `count` samples a millisecond apart on every pin of the selected device, pin i toggling
    // every i+1 samples.
    void fill_waveform(std::uint64_t count) {
        const std::size_t pins = app().model().selected_device().pins.size();
        std::vector<model::HistorySample> samples;
        for (std::uint64_t t = 0; t < count; ++t) {
            model::HistorySample s;
            s.levels.resize(pins);
            // The rates repeat after seven pins: pins 0 to 6 toggle every 1 to 7 samples, and pin
            // 7 toggles every sample again. Pin 2 divides by 3 and gives 0, 0, 0, 1, 1, 1.
            // Neighbouring pins therefore differ, which exposes levels stored under the wrong pin.
            for (std::size_t i = 0; i < pins; ++i) s.levels[i] = static_cast<std::uint8_t>((t / (i % 7 + 1)) % 2);
            s.index = t;
            s.time_us = t * 1000;
            samples.push_back(std::move(s));
        }
        // Maps each level column to the device pin with the same index, so the columns follow the
        // order of the device's pin list.
        std::vector<std::size_t> all(pins);
        for (std::size_t i = 0; i < pins; ++i) all[i] = i;
        // One span covers the whole recording, from 0 to the last sample's time: 40 samples end at
        // 39000 microseconds. The count must be at least 1, because count - 1 is unsigned and
        // would wrap.
        app().capture().waveform().load_recording(std::move(samples), all, {{0, (count - 1) * 1000, std::nullopt}}, {});
    }
    // The save stays pending until the app polls for its result, so the condition must poll and
    // not merely look. A failed ASSERT here leaves only this helper, and the calling test carries
    // on.
    void wait_for_save() {
        ASSERT_TRUE(test::wait_until([&] {
            app().poll_recording_save();
            return !app().recording().save_pending();
        }));
    }
    // Waits only for the load to end, not for it to succeed. A caller that expects data has to
    // check the samples itself.
    void wait_for_load() {
        ASSERT_TRUE(test::wait_until([&] {
            app().poll_recording_load();
            return !app().recording().load_pending();
        }));
    }
    // Loads a real BSDL with its pin assignments, giving the device the custom pin names that the
    // round trip looks for later.
    void load_cyclone_with_pins() {
        const AgentReply reply = run(command::LoadDeviceFiles{kCommandFixtures + "/bsdl/5CSEMA5F31C6.bsd", kCommandFixtures + "/pin/spaceinv_DE1_SoC.qsf"});
        ASSERT_EQ(reply.status, 200) << reply.body.dump();
    }

    // Declared before the app, so it is created first and destroyed last: the folder is there for
    // as long as the app may use it.
    test::TempFolder dir_;
    std::optional<MainApp> app_;
};

// Checks the four things a refusal must carry and prints the whole body when the status is wrong.
// The body is not compared as a whole, so further members would pass.
void expect_conflict(const AgentReply& reply, std::string_view error, std::string_view message) {
    EXPECT_EQ(reply.status, 409) << reply.body.dump();
    EXPECT_EQ(reply.body["ok"], false);
    EXPECT_EQ(reply.body["error"], error);
    EXPECT_EQ(reply.body["message"], message);
}

// The waveform and project commands share this text. The device load words its own refusal
// differently and speaks only of a JTAG operation.
constexpr const char* kFileBusy = "Wait for the current JTAG or waveform file operation to finish (quellmar_wait), then retry.";

// Each command tests its preconditions in a fixed order and answers the first that fails.
TEST(WaveformFileRefusals, EachCommandAnswersItsFirstFailingPrecondition) {
    using agent_commands::WaveformFileState;
    const BusyOperations idle{};
    // Sets both flags, while the backend case below sets only the second. Saving and exporting are
    // allowed in either state and importing in neither.
    const BusyOperations capture{.capture_running = true, .scan_backend_active = true};
    const BusyOperations chain{.chain_scan_running = true};
    const BusyOperations cpu{.cpu_operation_running = true};
    const BusyOperations file{.waveform_file_running = true};
    const BusyOperations backend{.scan_backend_active = true};

    struct Case {
        const char* name;
        // The values are, in order, whether the project import is installed, whether the converter
        // is installed, what is busy, and the number of samples.
        WaveformFileState state;
        const char* import_error;  // nullptr: accepted
        const char* save_error;
        const char* export_error;
    };
    // Import checks its package, then whether anything is busy. Save checks for a blocking
    // operation, then for samples. Export checks its converter, the blocking operation, then
    // samples. The first row fails every check and so shows which comes first for each command.
    const Case cases[] = {
        {"nothing installed, a save running, no samples", {false, false, file, 0},
         "topjtag_import_not_installed", "jtag_busy", "waveform_converter_not_installed"},
        {"installed, chain identification, no samples", {true, true, chain, 0}, "jtag_busy", "jtag_busy", "jtag_busy"},
        {"installed, CPU job", {true, true, cpu, 5}, "jtag_busy", "jtag_busy", "jtag_busy"},
        {"installed, capture running, no samples", {true, true, capture, 0},
         "jtag_busy", "waveform_samples_unavailable", "waveform_samples_unavailable"},
        {"installed, scan backend active, samples", {true, true, backend, 5}, "jtag_busy", nullptr, nullptr},
        {"installed, capture running, samples", {true, true, capture, 5}, "jtag_busy", nullptr, nullptr},
        {"installed, idle, samples", {true, true, idle, 5}, nullptr, nullptr, nullptr},
        {"converter missing, idle, samples", {true, false, idle, 5}, nullptr, nullptr, "waveform_converter_not_installed"},
    };
    // Reduces a reply to its code and an empty optional to "accepted", so a refusal that should
    // not be there is named in the failure output.
    const auto code = [](const std::optional<AgentReply>& reply) -> std::string {
        return reply ? reply->body["error"].get<std::string>() : "accepted";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(code(agent_commands::import_refusal(c.state)), c.import_error ? c.import_error : "accepted");
        EXPECT_EQ(code(agent_commands::save_refusal(c.state)), c.save_error ? c.save_error : "accepted");
        EXPECT_EQ(code(agent_commands::export_refusal(c.state)), c.export_error ? c.export_error : "accepted");
    }

    // The table compares codes only, so the texts are checked once each from here on.
    const WaveformFileState empty{true, true, idle, 0};
    expect_conflict(*agent_commands::save_refusal(empty), "waveform_samples_unavailable", "Capture or load a waveform before saving it.");
    expect_conflict(*agent_commands::export_refusal(empty), "waveform_samples_unavailable",
                    "Capture or load a waveform before exporting it.");
    expect_conflict(*agent_commands::save_refusal({true, true, file, 5}), "jtag_busy", kFileBusy);
    expect_conflict(*agent_commands::import_refusal({false, true, idle, 5}), "topjtag_import_not_installed",
                    "Install the TopJTAG Project Import package (Packages) first.");
    expect_conflict(*agent_commands::export_refusal({true, false, idle, 5}), "waveform_converter_not_installed",
                    "Install the Waveform Converter package (Extensions) first.");
}

TEST_F(FileCommands, DeviceLoadReadsBothFilesBeforeApplyingEither) {
    // Count and name are noted before the refused loads, to be compared after all of them.
    const std::size_t devices = app().model().devices().size();
    const std::string selected = app().model().selected_device().name;
    const std::string bsdl = kCommandFixtures + "/bsdl/5CSEMA5F31C6.bsd";

    // The BSDL itself is valid, so the refusal comes from the busy cable alone.
    test::hold_cable(app(), backends::CableHolder::Capture);
    expect_conflict(run(command::LoadDeviceFiles{bsdl, std::nullopt}), "jtag_busy",
                    "Wait for the current JTAG operation to finish (quellmar_wait), then retry.");
    test::free_cable(app());

    const auto missing = dir() / "missing.qsf";
    // The BSDL is good and only the pin file is missing. Applying the first file before reading
    // the second would leave a new device behind, which the count below would show.
    expect_conflict(run(command::LoadDeviceFiles{bsdl, missing}), "pin_assignment_failed",
                    "Pin assignment failed: " + missing.string() + ": No such file or directory (os error 2)");
    // A folder given as the BSDL is refused by kind, before any parsing.
    expect_conflict(run(command::LoadDeviceFiles{dir(), std::nullopt}), "bsdl_load_failed",
                    "BSDL import failed: " + dir().string() + " is not a regular file");
    EXPECT_EQ(app().model().devices().size(), devices) << "a refused load applies nothing";
    EXPECT_EQ(app().model().selected_device().name, selected);

    const AgentReply both = run(command::LoadDeviceFiles{bsdl, kCommandFixtures + "/pin/spaceinv_DE1_SoC.qsf"});
    ASSERT_EQ(both.status, 200) << both.body.dump();
    // Empty lists for missing sites and conflicts are part of the answer, so an agent can tell
    // "none found" from "not checked".
    const nlohmann::json expected = {
        {"ok", true},
        {"bsdl", {{"path", bsdl}, {"device", "CYCLONE_V_5CSEMA5F31"}, {"pins", 327}}},
        {"pin_assignment",
         {{"path", kCommandFixtures + "/pin/spaceinv_DE1_SoC.qsf"},
          {"pins_renamed", 241},
          {"directions_updated", 0},
          {"sites_not_found", nlohmann::json::array()},
          {"conflicts", nlohmann::json::array()}}},
        {"current_device", "CYCLONE_V_5CSEMA5F31"}};
    EXPECT_EQ(both.body, expected);
    // Position 1 is just after the opening brace, so "bsdl" must be the first member written.
    EXPECT_EQ(both.body.dump().find("\"bsdl\""), 1u) << "members in byte order";

    // Only a pin file: applied to the device already selected, and no bsdl member.
    const AgentReply pins_only = run(command::LoadDeviceFiles{std::nullopt, kCommandFixtures + "/pin/spaceinv_DE1_SoC.pin"});
    ASSERT_EQ(pins_only.status, 200) << pins_only.body.dump();
    EXPECT_FALSE(pins_only.body.contains("bsdl"));
    EXPECT_EQ(pins_only.body["pin_assignment"]["pins_renamed"], 109);
    EXPECT_EQ(pins_only.body["current_device"], "CYCLONE_V_5CSEMA5F31");
    // The agent's second load of the same BSDL replaced the model instead of adding a copy.
    (void)run(command::LoadDeviceFiles{bsdl, std::nullopt});
    // One more than at the start, after two successful loads of this BSDL and one of a pin file
    // alone.
    EXPECT_EQ(app().model().devices().size(), devices + 1);
}

TEST_F(FileCommands, WaveformLoadAnswersTheServiceRefusalOrStartsTheLoad) {
    // Spelled with a detour, which the reply repeats as given; the load itself fails later.
    std::filesystem::create_directories(dir() / "sub");
    // The content does not matter to this test: a 202 only says that the load has started, and a
    // bad file is discovered after that.
    test::write_file(dir() / "rec.qm", "not a recording");
    const std::string path = (dir() / "sub" / ".." / "rec.qm").string();
    // The CPU package is not installed yet, so the service refuses. The same command is accepted
    // once the flag below is set, which makes the package the only difference between the two
    // answers.
    const AgentReply refused = run(command::LoadWaveform{agent::WaveformTarget::CpuPackage, path});
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body["error"], "waveform_load_not_started");
    EXPECT_FALSE(refused.body["message"].get<std::string>().empty());
    EXPECT_FALSE(app().recording().load_pending());

    app().packages()[FeaturePackageId::CpuBoundaryIo].installed = true;
    const AgentReply started = run(command::LoadWaveform{agent::WaveformTarget::CpuPackage, path});
    EXPECT_EQ(started.status, 202) << started.body.dump();
    EXPECT_EQ(started.body, (nlohmann::json{{"ok", true},
                                            {"operation", "load_waveform"},
                                            {"message", "Waveform load started for cpu_package from " + path +
                                                            ". Poll quellmar_status until waveform_load is no longer running."}}));
    // Lets the background load finish before the fixture removes the file and the app.
    wait_for_load();
}

TEST_F(FileCommands, DeviceLoadSaveAndLoadBackRoundTrip) {
    load_cyclone_with_pins();
    expect_conflict(run(command::SaveWaveform{dir() / "empty.qm"}), "waveform_samples_unavailable",
                    "Capture or load a waveform before saving it.");
    fill_waveform(40);
    // A copy, because the history is reset before the recording is loaded back.
    const auto before = std::vector<model::HistorySample>(app().capture().waveform().history().memory_samples().begin(),
                                                          app().capture().waveform().history().memory_samples().end());

    // A running capture does not hold a save back.
    test::hold_cable(app(), backends::CableHolder::Capture);
    // The space in the name checks that the path travels as one piece through the command, the
    // file and the message.
    const auto path = dir() / "round trip.qm";
    const AgentReply saved = run(command::SaveWaveform{path});
    test::free_cable(app());
    ASSERT_EQ(saved.status, 202) << saved.body.dump();
    EXPECT_EQ(saved.body["operation"], "save_waveform");
    EXPECT_EQ(saved.body["message"], "Saving the main waveform to " + path.string() +
                                         ". Call quellmar_wait with waveform_save_done, then read last_waveform_save in quellmar_status.");
    // Must come before wait_for_save(), which ends the pending state. Only one waveform file
    // operation may run at a time, even to a different file.
    expect_conflict(run(command::SaveWaveform{dir() / "second.qm"}), "jtag_busy", kFileBusy);
    wait_for_save();
    ASSERT_TRUE(app().recording().last_save() && app().recording().last_save()->outcome.ok());

    // A second save to the same name is refused before anything starts.
    expect_conflict(run(command::SaveWaveform{path}), "output_exists", path.string() + " already exists; choose a new file name.");
    EXPECT_FALSE(app().recording().save_pending());

    // Empties the history, so samples found afterwards can only have come from the file.
    app().capture().waveform().reset();
    const AgentReply loaded = run(command::LoadWaveform{agent::WaveformTarget::MainWaveform, path});
    ASSERT_EQ(loaded.status, 202) << loaded.body.dump();
    wait_for_load();
    const auto& after = app().capture().waveform().history().memory_samples();
    ASSERT_EQ(after.size(), before.size()) << app().services().status_text();
    const model::JtagDevice& device = app().model().selected_device();
    EXPECT_EQ(device.name, "CYCLONE_V_5CSEMA5F31");
    // Looked up by its site number, because the custom name is what the recording has to bring
    // back.
    const auto led = std::find_if(device.pins.begin(), device.pins.end(), [](const model::Pin& p) { return p.number == "V16"; });
    ASSERT_NE(led, device.pins.end());
    EXPECT_EQ(led->custom_name, "LEDR[0]") << "the pin names came back with the recording";
    // Pins and level columns share their order, so the pin's position in the device is also its
    // column in each sample.
    const std::size_t led_index = static_cast<std::size_t>(led - device.pins.begin());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].time_us, before[i].time_us);
        ASSERT_LT(led_index, after[i].levels.size());
        EXPECT_EQ(after[i].levels[led_index], before[i].levels[led_index]) << "sample " << i;
    }
}

// The check only looks; what appears at the path after it is never replaced or followed, by the
// recording save or by the export.
TEST_F(FileCommands, AFileOrLinkPlantedAfterTheCheckIsNotOverwritten) {
    fill_waveform(10);
    const auto elsewhere = dir() / "elsewhere.txt";
    test::write_file(elsewhere, "precious");

    const auto linked = dir() / "linked.qm";
    std::filesystem::create_symlink(elsewhere, linked);
    // Calls the app directly and so skips the command's check for an existing file, as if the link
    // had appeared just after it. The start reports no refusal; the failure arrives with the
    // outcome of the save.
    ASSERT_EQ(app().start_recording_save(linked, platform::ExistingTarget::Keep), std::nullopt);
    wait_for_save();
    ASSERT_TRUE(app().recording().last_save());
    const auto& outcome = app().recording().last_save()->outcome;
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message(), linked.string() + " already exists; choose a new file name.");
    // The link must still be a link and its target unchanged: replacing the link would break the
    // first, and writing through it the second.
    EXPECT_TRUE(std::filesystem::is_symlink(linked));
    EXPECT_EQ(test::read_file(elsewhere), "precious");

    const auto planted = dir() / "planted.vcd";
    test::write_file(planted, "planted");
    // Export reports its failure directly, with no polling. The flag is true for the .vcd target
    // here and false for the .csv target below.
    auto exported = app().export_waveform_file(true, planted, platform::ExistingTarget::Keep);
    ASSERT_FALSE(exported.ok());
    EXPECT_EQ(exported.error(), planted.string() + " already exists; choose a new file name.");
    EXPECT_EQ(test::read_file(planted), "planted");

    const auto export_link = dir() / "link.csv";
    std::filesystem::create_symlink(elsewhere, export_link);
    EXPECT_FALSE(app().export_waveform_file(false, export_link, platform::ExistingTarget::Keep).ok());
    EXPECT_EQ(test::read_file(elsewhere), "precious");
}

TEST_F(FileCommands, ExportWritesANewFileAndAnswersItsSummary) {
    // The obstacles are removed one at a time, so each refusal names the next check: the package
    // first, then the samples. The busy cable is tried last, with samples present.
    const auto path = dir() / "out.vcd";
    expect_conflict(run(command::ExportWaveform{formats::WaveformFormatId::Vcd, path}), "waveform_converter_not_installed",
                    "Install the Waveform Converter package (Extensions) first.");
    app().packages()[FeaturePackageId::WaveformConverter].installed = true;
    expect_conflict(run(command::ExportWaveform{formats::WaveformFormatId::Vcd, path}), "waveform_samples_unavailable",
                    "Capture or load a waveform before exporting it.");
    fill_waveform(25);
    // A CPU package job blocks an export, whereas a running capture would not.
    test::hold_cable(app(), backends::CableHolder::CpuPackageJob);
    expect_conflict(run(command::ExportWaveform{formats::WaveformFormatId::Vcd, path}), "jtag_busy", kFileBusy);
    test::free_cable(app());

    for (const auto& [format, name] : {std::pair{formats::WaveformFormatId::Vcd, "vcd"}, std::pair{formats::WaveformFormatId::Csv, "csv"}}) {
        const auto out = dir() / (std::string("out.") + name);
        const AgentReply reply = run(command::ExportWaveform{format, out});
        ASSERT_EQ(reply.status, 200) << reply.body.dump();
        // The reported size is compared with the file on disk, so it must describe the finished
        // file and not a partly written one.
        EXPECT_EQ(reply.body, (nlohmann::json{{"ok", true},
                                              {"format", name},
                                              {"path", out.string()},
                                              {"sample_count", 25},
                                              {"size_bytes", std::filesystem::file_size(out)}}));
        EXPECT_GT(std::filesystem::file_size(out), 0u);
        // The same command again, now that its own output exists: an agent that repeats an export
        // does not overwrite the first result.
        expect_conflict(run(command::ExportWaveform{format, out}), "output_exists",
                        out.string() + " already exists; choose a new file name.");
    }
    // A missing folder is reported rather than created.
    expect_conflict(run(command::ExportWaveform{formats::WaveformFormatId::Csv, dir() / "gone" / "x.csv"}), "output_folder_missing",
                    "The folder for " + (dir() / "gone" / "x.csv").string() + " does not exist.");
}

TEST_F(FileCommands, ReportChecksBothOutputsThenAsksForTheScreenshot) {
    const auto png = dir() / "view.png";
    // A report has two outputs, and the second takes the picture's name with a .json ending. Only
    // that one exists here, so checking the .png alone would miss it.
    test::write_file(dir() / "view.json", "{}");
    expect_conflict(run(command::CaptureWaveformReport{agent::WaveformTarget::CpuPackage, png}), "output_exists",
                    (dir() / "view.json").string() + " already exists; choose a new file name.");
    // Now both outputs exist, and the .png is the one named.
    test::write_file(png, "png");
    expect_conflict(run(command::CaptureWaveformReport{agent::WaveformTarget::MainWaveform, png}), "output_exists",
                    png.string() + " already exists; choose a new file name.");

    // Both names are free, so the request gets past the output checks and is refused at the next
    // step, under a different code and without leaving a file.
    const AgentReply reply = run(command::CaptureWaveformReport{agent::WaveformTarget::MainWaveform, dir() / "fresh.png"});
    EXPECT_EQ(reply.status, 409);
    EXPECT_EQ(reply.body["error"], "waveform_report_not_started");
    EXPECT_FALSE(std::filesystem::exists(dir() / "fresh.png"));
}

TEST_F(FileCommands, ProjectImportNeedsItsPackageAndAnIdleChain) {
    const auto project = dir() / "bench.topprobe";
    // Copied into the temporary folder under a name of its own, which the reply must give back
    // without the folder.
    test::write_file(project, test::read_file(kCommandFixtures + "/topprobe/bench_board.topprobe"));
    const std::size_t devices = app().model().devices().size();
    expect_conflict(run(command::ImportTopjtagProject{project}), "topjtag_import_not_installed",
                    "Install the TopJTAG Project Import package (Packages) first.");
    app().packages()[FeaturePackageId::TopjtagImport].installed = true;
    // A running capture blocks the import, although it does not block a save or an export.
    test::hold_cable(app(), backends::CableHolder::Capture);
    expect_conflict(run(command::ImportTopjtagProject{project}), "jtag_busy", kFileBusy);
    test::free_cable(app());
    EXPECT_EQ(app().model().devices().size(), devices);

    const AgentReply failed = run(command::ImportTopjtagProject{dir() / "missing.topprobe"});
    EXPECT_EQ(failed.status, 409);
    EXPECT_EQ(failed.body["error"], "topjtag_import_failed");
    // Only the beginning is compared, since the rest depends on why the file could not be read.
    EXPECT_EQ(failed.body["message"].get<std::string>().rfind("TopJTAG import failed: ", 0), 0u);

    const AgentReply imported = run(command::ImportTopjtagProject{project});
    ASSERT_EQ(imported.status, 200) << imported.body.dump();
    EXPECT_EQ(imported.body["ok"], true);
    EXPECT_EQ(imported.body["file"], "bench.topprobe");
    // This project brings two devices, added to the ones already there. The refused and failed
    // attempts before it have added none.
    EXPECT_EQ(app().model().devices().size(), devices + 2);
}

}  // namespace
