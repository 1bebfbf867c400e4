// The menu bar's, the setup guide's and the Environment Check window's decisions: which entries
// and buttons there are, and when each acts.
#include "app/view/environment_check_window.h"
#include "app/view/main_menu.h"
#include "app/view/setup_guide.h"
#include "app/view/setup_guide_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qv::app::view {
namespace {

using backends::SetupProgress;

// Keeps the order and every row, so comparing the result checks where an entry stands as well as
// whether it exists.
std::vector<std::string> labels(const std::vector<MenuEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.emplace_back(e.label);
    return out;
}

// A missing entry fails the test and counts as disabled. EXPECT is used because ASSERT cannot
// return from a function with a result, so the code goes on and the check against end() must come
// before the dereference.
bool enabled(const std::vector<MenuEntry>& entries, MenuAction action) {
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const MenuEntry& e) { return e.action == action; });
    EXPECT_NE(found, entries.end());
    return found != entries.end() && found->enabled;
}

TEST(FileMenu, ListsTheTopjtagImportOnlyWhileItsPackageIsInstalled) {
    MenuInputs in;
    EXPECT_EQ(labels(file_menu_entries(in)),
              (std::vector<std::string>{"Import BSDL", "Apply LPF", "Save .QM", "Load .QM", "Export .VCD\u2026", "Export .CSV\u2026", "",
                                        "Settings\u2026"}));
    // The import goes in at index 2 and pushes the later entries down by one. The tooltip checks
    // below index the list directly and rely on that order.
    in.topjtag_installed = true;
    const auto entries = file_menu_entries(in);
    EXPECT_EQ(labels(entries),
              (std::vector<std::string>{"Import BSDL", "Apply LPF", "Import TopJTAG Project\u2026", "Save .QM", "Load .QM",
                                        "Export .VCD\u2026", "Export .CSV\u2026", "", "Settings\u2026"}));
    EXPECT_EQ(entries[2].tooltip, "Device, net names and waveform signals from a TopJTAG Probe .topprobe project");
    EXPECT_EQ(entries[1].tooltip, "Pin names and directions: Quartus .pin report, QSF, LPF, XDC, UCF or CSV");
}

TEST(Menus, EachRunningOperationDisablesWhatItWouldDisturb) {
    struct Case {
        const char* what;
        MenuInputs in;
        // The expected flags, in the order the rows fill them. The import flag also stands for
        // Apply LPF, since both change the device description and are checked against the same
        // value.
        bool import, save, load, measure, clear, environment, bus_view;
    };
    // Samples are present in the baseline because Clear needs them. Without them every row would
    // show Clear disabled and hide the effect of the running operation.
    MenuInputs idle;
    idle.captured_samples = 10;
    auto with = [&](auto set) {
        MenuInputs in = idle;
        set(in);
        return in;
    };
    // The rows differ in what they block. A running capture stops import, load and the Environment
    // Check but leaves saving on. An open session that is not running gives the Environment Check
    // back. A chain identification blocks saving too, and a CPU-package job leaves just Clear of
    // these seven. A pending file job is the one operation that blocks Clear. With no samples,
    // saving stays enabled and Clear goes off.
    const Case cases[] = {
        {"idle", idle, true, true, true, true, true, true, true},
        {"capture running", with([](MenuInputs& i) { i.busy.capture_running = true; }), false, true, false, true, true, false, true},
        {"capture session open", with([](MenuInputs& i) { i.busy.scan_backend_active = true; }), false, true, false, true, true, true, true},
        {"chain identification", with([](MenuInputs& i) { i.busy.chain_scan_running = true; }), false, false, false, true, true, false, true},
        {"CPU-package job", with([](MenuInputs& i) { i.busy.cpu_operation_running = true; }), false, false, false, false, true, false, false},
        {"save or load pending", with([](MenuInputs& i) { i.busy.waveform_file_running = true; }), false, false, false, true, false, true, true},
        {"MCU debug session", with([](MenuInputs& i) { i.busy.cable_holder = backends::CableHolder::McuDebug; }), false, true, false, true,
         true, false, true},
        {"empty waveform", with([](MenuInputs& i) { i.captured_samples = 0; }), true, true, true, true, false, true, true},
    };
    for (const auto& c : cases) {
        const auto file = file_menu_entries(c.in);
        EXPECT_EQ(enabled(file, MenuAction::ImportBsdl), c.import) << c.what;
        EXPECT_EQ(enabled(file, MenuAction::ApplyPinAssignment), c.import) << c.what;
        EXPECT_EQ(enabled(file, MenuAction::SaveRecording), c.save) << c.what;
        EXPECT_EQ(enabled(file, MenuAction::LoadRecording), c.load) << c.what;
        EXPECT_EQ(measure_menu_enabled(c.in), c.measure) << c.what;
        EXPECT_EQ(enabled(measure_menu_entries(c.in), MenuAction::ClearWaveform), c.clear) << c.what;
        // The entry's own flag does not follow its menu: during a CPU-package job the Measure menu
        // is disabled, yet this entry still reports enabled.
        EXPECT_TRUE(enabled(measure_menu_entries(c.in), MenuAction::ValidateWaveform)) << c.what;
        EXPECT_EQ(enabled(help_menu_entries(c.in), MenuAction::EnvironmentCheck), c.environment) << c.what;
        EXPECT_EQ(bus_view_enabled(c.in), c.bus_view) << c.what;
        // Opening a window disturbs nothing that runs.
        EXPECT_TRUE(enabled(file, MenuAction::Settings)) << c.what;
        EXPECT_TRUE(enabled(help_menu_entries(c.in), MenuAction::SetupGuide)) << c.what;
    }
}

// The current view's exports: greyed with a reason while there is nothing to write or a waveform
// file is being written or read; a running capture does not stop them.
TEST(FileMenu, ExportsTheCurrentViewOnlyWithSamples) {
    struct Case {
        const char* what;
        std::uint64_t samples;
        BusyOperations busy;
        bool enabled;
        std::string_view tooltip;
    };
    // One flag is set in each, so the two reasons can be told apart: a capture must not grey the
    // exports, a file job must.
    BusyOperations capturing, file_job;
    capturing.capture_running = true;
    file_job.waveform_file_running = true;
    // Having no samples is the first reason tested for. With 0 samples and a file job both true,
    // the tooltip names the emptiness, and the file job's text appears once there are samples.
    const Case cases[] = {
        {"empty", 0, {}, false, EXPORT_EMPTY_TOOLTIP},
        {"empty while a file loads", 0, file_job, false, EXPORT_EMPTY_TOOLTIP},
        {"samples", 4, {}, true, EXPORT_VIEW_TOOLTIP},
        {"samples while capturing", 4, capturing, true, EXPORT_VIEW_TOOLTIP},
        {"samples while a file saves", 4, file_job, false, EXPORT_FILE_BUSY_TOOLTIP},
    };
    for (const auto& c : cases) {
        MenuInputs in;
        in.captured_samples = c.samples;
        in.busy = c.busy;
        // Both exports follow one rule, so each case runs for both and also pins the widget names,
        // which other code can use to find the entries.
        for (const auto& [action_row, widget] : {std::pair{MenuAction::ExportVcd, "menu.file.export_vcd"}, std::pair{MenuAction::ExportCsv, "menu.file.export_csv"}}) {
            const MenuAction action = action_row;  // clang 14's lambdas cannot capture a structured binding
            const auto entries = file_menu_entries(in);
            // Searching by action keeps the case independent of where the entry stands in the
            // menu. The ASSERT after it stops the test before a missing entry is dereferenced.
            const auto found = std::find_if(entries.begin(), entries.end(), [&](const MenuEntry& e) { return e.action == action; });
            ASSERT_NE(found, entries.end()) << c.what;
            EXPECT_EQ(found->enabled, c.enabled) << c.what << " " << widget;
            EXPECT_EQ(found->tooltip, c.tooltip) << c.what << " " << widget;
            EXPECT_EQ(found->widget, widget);
        }
    }
}

TEST(FileMenu, TheGuidePointsAtTheEntryOfItsStep) {
    // Walks the stages by their numeric values, 0 to 6. A stage added after 6 would go untested
    // until this bound is raised.
    for (int s = 0; s <= 6; ++s) {
        const auto stage = static_cast<SetupProgress>(s);
        const auto spot = file_menu_spotlight(stage);
        if (stage == SetupProgress::IdcodeMismatch) EXPECT_EQ(spot, MenuAction::ImportBsdl);
        else if (stage == SetupProgress::PinsUnnamed) EXPECT_EQ(spot, MenuAction::ApplyPinAssignment);
        else EXPECT_FALSE(spot) << s;
        // The File button lights up exactly when one of its entries does, so the user is led to
        // the closed menu first and then to the entry inside it.
        EXPECT_EQ(file_button_is_spotlight(stage), spot.has_value()) << s;
    }
}

TEST(SetupGuide, StageChoosesTheCurrentStep) {
    // Seven stages fold into four steps: the three cable and chain stages share step 1, and Ready
    // and Scanning share step 4.
    const std::pair<SetupProgress, int> cases[] = {
        {SetupProgress::NoAdapter, 1},      {SetupProgress::NotConnected, 1}, {SetupProgress::ChainNotRead, 1},
        {SetupProgress::IdcodeMismatch, 2}, {SetupProgress::PinsUnnamed, 3},  {SetupProgress::Ready, 4},
        {SetupProgress::Scanning, 4},
    };
    for (const auto& [stage, step] : cases) EXPECT_EQ(current_setup_step(stage), step) << static_cast<int>(stage);
    // The array counts from 0 and the step numbers from 1, so index 3 holds number 4.
    EXPECT_EQ(setup_steps()[0].title, "Connect a JTAG cable");
    EXPECT_EQ(setup_steps()[3].number, 4);
}

TEST(SetupGuide, CableButtonsStayUsableWhileBusyAndStartScanNeedsACable) {
    struct Case {
        int step;
        bool busy, connected;
        std::vector<QuickButton> want;
    };
    // These two expect to be enabled even in the row that is busy and has no cable, because
    // finding a cable is what step 1 is for.
    const QuickButton detect{QuickAction::DetectCables, "Detect cables", "setup.step1.detect_cables", true};
    const QuickButton environment{QuickAction::EnvironmentCheck, "Environment Check", "setup.step1.environment_check", true};
    // The flag is the only part that varies between rows. The action, label and widget name are
    // fixed here and compared along with it.
    auto bsdl = [](bool on) { return QuickButton{QuickAction::ImportBsdl, "Import BSDL", "setup.step2.import_bsdl", on}; };
    auto lpf = [](bool on) { return QuickButton{QuickAction::ApplyPinAssignment, "Apply LPF", "setup.step3.apply_lpf", on}; };
    auto scan = [](bool on) { return QuickButton{QuickAction::StartScan, "Start Scan", "setup.step4.start_scan", on}; };
    // Import and Apply LPF work without a cable and go off while busy. Start Scan needs both
    // conditions: a cable and nothing running.
    const Case cases[] = {
        {1, true, false, {detect, environment}},
        {2, false, false, {bsdl(true)}},
        {2, true, true, {bsdl(false)}},
        {3, false, false, {lpf(true)}},
        {3, true, true, {lpf(false)}},
        {4, false, false, {scan(false)}},
        {4, false, true, {scan(true)}},
        {4, true, true, {scan(false)}},
        {9, false, true, {scan(true)}},  // any other number is the capture step
    };
    for (const auto& c : cases) EXPECT_EQ(quick_actions(c.step, c.busy, c.connected), c.want) << c.step << c.busy << c.connected;
}

// Help > Setup Guide gives way to samples new to the user, not to those of a capture that ran
// when it was asked for.
TEST(SetupGuide, RequestEndsWhenNewSamplesArrive) {
    // One frame's inputs, and whether the request should still stand after it.
    struct Frame {
        std::uint64_t samples;
        bool capturing;
        bool kept;
    };
    struct Case {
        const char* what;
        std::vector<Frame> frames;
    };
    // The first frame's count is the baseline, so 500 samples already on show do not end the
    // request. A rise ends it, as from 500 to 1200, but a fall to 0 does not. A capture running in
    // the first frame is let through even in the frame where it stops, with its last samples at
    // 164. The rise to 228 then belongs to the next capture and ends the request.
    const Case cases[] = {
        {"nothing arrives", {{0, false, true}, {0, false, true}, {0, true, true}}},
        {"a capture starts", {{0, false, true}, {0, true, true}, {64, true, false}}},
        {"a recording loads over a shown one", {{500, false, true}, {500, false, true}, {1200, false, false}}},
        {"cleared, then nothing", {{500, false, true}, {0, false, true}, {0, false, true}}},
        {"the running capture goes on", {{100, true, true}, {164, true, true}, {228, true, true}}},
        {"... then stops, and the next starts", {{100, true, true}, {164, false, true}, {164, false, true}, {228, true, false}}},
    };
    for (const auto& c : cases) {
        // The watch carries what it saw from one frame to the next, so each case needs a fresh one
        // and its frames must be fed in order.
        SetupGuideWatch watch;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const Frame& f = c.frames[i];
            EXPECT_EQ(keep_setup_guide_request(watch, f.samples, f.capturing), f.kept) << c.what << ", frame " << i;
        }
    }
}

TEST(SetupGuide, CableHintPutsTheDriverNoticeFirst) {
    // The first argument decides alone, whatever the other two say. Without it, no cable gives
    // NoCableFound, and for a found cable the third argument chooses between saying nothing and
    // CableFound.
    EXPECT_EQ(cable_detection_hint(true, true, true), CableHint::DriverNotice);
    EXPECT_EQ(cable_detection_hint(true, false, false), CableHint::DriverNotice);
    EXPECT_EQ(cable_detection_hint(false, false, false), CableHint::NoCableFound);
    EXPECT_EQ(cable_detection_hint(false, true, true), CableHint::Nothing);
    EXPECT_EQ(cable_detection_hint(false, true, false), CableHint::CableFound);
}

TEST(EnvironmentWindow, CheckAgainOnlyWhenIdleAndNoCheckRuns) {
    // The first two results mirror the two inputs, and the third, the button, needs both to be
    // false. The rows cover all four combinations.
    EXPECT_EQ(environment_window_face(false, false), (EnvironmentWindowFace{false, false, true}));
    EXPECT_EQ(environment_window_face(true, false), (EnvironmentWindowFace{true, false, false}));
    EXPECT_EQ(environment_window_face(false, true), (EnvironmentWindowFace{false, true, false}));
    EXPECT_EQ(environment_window_face(true, true), (EnvironmentWindowFace{true, true, false}));
    for (const auto& link : driver_links()) EXPECT_TRUE(link.url.starts_with("https://")) << link.label;
}

}  // namespace
}  // namespace qv::app::view
