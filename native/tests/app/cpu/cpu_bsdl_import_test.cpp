// The CPU BSDL import in the window, driven headlessly: the local pre-check of the chosen file,
// the pairing by the hardware ID read from the chain, the re-check after each chain read, and
// the profile dropped wherever the hardware goes away.
#include "app/main_app.h"
#include "support/controller_state.h"

#include "app/adapters/cpu_cable_road.h"
#include "app/cpu/cpu_controller.h"
#include "cpu_models/cpu_bsdl_error.h"
#include "support/cable_holders.h"
#include "support/cpu_package_state.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace qv::app {
namespace {

// An STM32F469 cut down to a few pins: single-TAP IDCODE XXXX 0110010000110100 00000100000 1.
constexpr const char* kEntity = "STM32F469_F479_LQFP176";
// Version 1, part 0x6434, manufacturer field 0x020 and the closing 1 bit. The four version bits
// are X in the pattern above, so 0x26434041 fits the same BSDL.
constexpr std::uint32_t kStm32Id = 0x16434041;
const char* const kPairedText = "first.bsd / entity STM32F469_F479_LQFP176 paired by hardware ID; accepts 1 single-TAP IDCODE pattern(s).";

// Read as binary, so line ends and bytes stay as on disk. A fixture that can't be opened gives an
// empty string, not an error.
std::string cut_bsdl() {
    std::ifstream in(std::string(QV_TEST_FIXTURES) + "/bsdl/STM32F469_cpu_cut.bsd", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The same file for another part number.
std::string other_part_bsdl() {
    std::string text = cut_bsdl();
    const std::string part = "\"0110010000110100\"";
    // Only the last bit of the part field changes, 0x6434 to 0x6435, at the same length. The
    // pattern has to be present: with npos, replace throws std::out_of_range.
    text.replace(text.find(part), part.size(), "\"0110010000110101\"");
    return text;
}

// A connected cable that is only ever disconnected.
class IdleLink final : public backends::JtagBackend {
public:
    backends::BackendFamily family() const override { return backends::BackendFamily::FtdiMpsse; }
    const backends::AdapterDescriptor& adapter() const override { return adapter_; }
    std::string connected_message() const override { return "Connected"; }
    backends::ChainReadResult read_chain(const platform::WorkerFlags&) override { return {}; }
    // Ownership of the link comes in through self and goes back inside the refusal, so a refused
    // start does not destroy the connection.
    backends::CaptureStart start_capture(backends::LinkPtr self, const backends::ScanSetup&,
                                         const backends::ChainScanReport*) override {
        return backends::capture_refused(backends::CaptureStartErrorKind::IrLengthsMismatch, "", std::move(self));
    }

private:
    backends::AdapterDescriptor adapter_{"FT2232H", std::nullopt, 0x0403, 0x6010, 1, 2, backends::AdapterKind::FtdiMpsse};
};

class CpuBsdlImport : public ::testing::Test {
protected:
    CpuBsdlImport() : app(MainApp::create(StartupInputs{})) {}

    std::filesystem::path file(const std::string& name, std::string_view bytes) {
        const auto path = dir.path() / name;
        test::write_file(path, bytes);
        return path;
    }

    // A chain read finishes with these IDCODEs, nearest TDO first.
    void read_chain(const std::vector<std::string>& idcodes) {
        // Plays a finished chain read without a worker or hardware: the report goes through a
        // job's channel to the controller's own result handler. Positions count from 1, so the
        // first string becomes TAP1 in the status texts.
        backends::ChainScanReport report;
        for (std::size_t i = 0; i < idcodes.size(); ++i)
            report.devices.push_back(backends::ChainDevice{idcodes[i], "TAP", static_cast<std::uint32_t>(i + 1), false});
        auto [tx, rx] = platform::make_bounded_channel<backends::ChainReadMessage>(1);
        // Sent before the job exists, so the handler finds the message at once and needs no
        // polling. One slot is enough for the one message.
        tx.try_send(backends::ChainReadMessage{backends::ChainReadResult{std::move(report), std::nullopt}, nullptr});
        qv::test::adapters_state(app).idcode_check_job.emplace(std::move(rx), test::lease_for(app, backends::CableHolder::ChainRead));
        app.capture().handle_chain_scan_result(app.roads());
    }

    // The STM32 read and its BSDL paired as "first.bsd", compliance confirmed.
    void pair_first() {
        // The read has to come first: an import is matched against the IDs last observed, and with
        // none it is refused.
        read_chain({"16434041"});
        app.cpu().import_bsdl_from(file("first.bsd", cut_bsdl()));
        ASSERT_EQ(cpu().cpu_status, kPairedText);
        // Set by hand so that a later reset shows; left false, its check in expect_nothing_paired
        // would pass without anything having cleared it.
        cpu().cpu_compliance_confirmed = true;
    }

    void expect_first_still_paired() {
        ASSERT_TRUE(cpu().cpu_profile);
        EXPECT_EQ(cpu().cpu_profile->source_file_name, "first.bsd");
        EXPECT_EQ(cpu().cpu_single_tap_pairing, kStm32Id);
        EXPECT_TRUE(cpu().cpu_compliance_confirmed);
    }

    void expect_nothing_paired() {
        EXPECT_FALSE(cpu().cpu_profile);
        EXPECT_FALSE(cpu().cpu_single_tap_pairing);
        EXPECT_FALSE(cpu().cpu_compliance_confirmed);
    }

    // Looked up at each call rather than kept, because some tests assign a new MainApp to app.
    CpuState& cpu() { return test::cpu_state(app); }

    // Declared before app, so it is destroyed after it and the folder outlasts the app.
    test::TempFolder dir;
    MainApp app;
};

TEST_F(CpuBsdlImport, TheDeliveredFileIsPairedWithTheIdRead) {
    read_chain({"16434041"});
    EXPECT_EQ(cpu().cpu_observed_idcodes, std::vector<std::uint32_t>{kStm32Id});
    EXPECT_EQ(cpu().cpu_status, "Hardware ID [TAP1=0x16434041] read; no paired local document yet. Import the BSDL for this ID.");

    // The selection hands its file to the next frame, which imports it once.
    cpu().cpu_bsdl_selection = file("first.bsd", cut_bsdl());
    CpuCableRoad cable(app);
    // The poll takes the path out of the optional, so a second poll would have nothing to import;
    // the result is the same as from import_bsdl_from.
    app.cpu().poll_bsdl_selection(cable);
    EXPECT_FALSE(cpu().cpu_bsdl_selection);
    EXPECT_EQ(cpu().cpu_status, kPairedText);
    ASSERT_TRUE(cpu().cpu_profile);
    EXPECT_EQ(cpu().cpu_profile->source_file_name, "first.bsd");
    EXPECT_EQ(cpu().cpu_profile->entity_name, kEntity);
    EXPECT_EQ(cpu().cpu_single_tap_pairing, kStm32Id);
}

TEST_F(CpuBsdlImport, ABsdlThatDoesNotFitTheChainIsNotApplied) {
    app.cpu().import_bsdl_from(file("early.bsd", cut_bsdl()));
    EXPECT_EQ(cpu().cpu_status,
              "Pairing failed: the IDCODE rules of early.bsd do not match the current hardware [none]; this BSDL was not applied.");
    EXPECT_FALSE(cpu().cpu_profile);

    pair_first();
    // Well formed, so it gets past the pre-check, but its part 0x6435 is not the 0x6434 on the
    // chain. The refusal must leave the earlier pairing whole.
    app.cpu().import_bsdl_from(file("other.bsd", other_part_bsdl()));
    EXPECT_EQ(cpu().cpu_status, "Pairing failed: the IDCODE rules of other.bsd do not match the current hardware "
                                  "[TAP1=0x16434041]; this BSDL was not applied.");
    expect_first_still_paired();
}

TEST_F(CpuBsdlImport, PreCheckFailuresKeepThePairedProfile) {
    pair_first();
    std::filesystem::create_directories(dir.path() / "folder.bsd");
    const auto oversize = file("huge.bsd", "");
    // 16 x 1,048,576 + 1 bytes, one more than the limit. The file is grown from empty, so no 16
    // MiB string has to be built.
    std::filesystem::resize_file(oversize, 16'777'217);
    // In latin1.bsd the byte E9 opens a three-byte UTF-8 sequence but a newline follows; the rest
    // is the good fixture, so only the encoding can be refused. bare.bsd is valid text and fails
    // later, in the BSDL reader.
    struct Case {
        std::filesystem::path path;
        std::string status;
    } cases[] = {
        {dir.path() / "missing.bsd", "Pre-check failed: cannot open missing.bsd; hardware not accessed."},
        {dir.path() / "folder.bsd",
         "Pre-check failed: folder.bsd is not a regular file or is larger than 16 MiB; hardware not accessed."},
        {oversize, "Pre-check failed: huge.bsd is not a regular file or is larger than 16 MiB; hardware not accessed."},
        {file("latin1.bsd", cut_bsdl() + "-- caf\xE9\n"),
         "Pre-check failed: latin1.bsd is not a valid UTF-8 BSDL; hardware not accessed."},
        {file("bare.bsd", "entity X is\n"),
         "Pre-check failed: bare.bsd: " + std::string(cpu_models::message(cpu_models::CpuBsdlError::EntityNotUnique)) +
             "; hardware not accessed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.filename().string());
        app.cpu().import_bsdl_from(c.path);
        EXPECT_EQ(cpu().cpu_status, c.status);
        expect_first_still_paired();
    }
}

TEST_F(CpuBsdlImport, ChineseTextsKeepTheReadersErrorInEnglish) {
    StartupInputs inputs;
    inputs.language = i18n::UiLanguage::TraditionalChinese;
    app = MainApp::create(inputs);
    app.cpu().import_bsdl_from(file("bare.bsd", "entity X is\n"));
    EXPECT_EQ(cpu().cpu_status, "預檢失敗：bare.bsd：" +
                                      std::string(cpu_models::message(cpu_models::CpuBsdlError::EntityNotUnique)) +
                                      "；未存取硬體。");
    // The language is set outside the app, so it would stay Chinese for later tests in this
    // process, which compare English texts.
    i18n::set_current_ui_language(i18n::UiLanguage::English);
}

TEST_F(CpuBsdlImport, EachChainReadRechecksTheProfile) {
    pair_first();
    // Only the version digit differs, 1 to 2, and the pattern leaves it open: the profile stays
    // and the pairing moves to the new ID without another import.
    read_chain({"26434041"});  // another revision of the same part
    EXPECT_EQ(cpu().cpu_status, "Hardware ID [TAP1=0x26434041] read first; the loaded local document first.bsd matches.");
    ASSERT_TRUE(cpu().cpu_profile);
    EXPECT_EQ(cpu().cpu_single_tap_pairing, 0x26434041u);

    // Neither ID fits the profile, so profile, pairing and confirmation go together, while the
    // observed list still takes the new IDs in TAP order.
    read_chain({"4BA00477", "02D120DD"});
    EXPECT_EQ(cpu().cpu_status, "Hardware ID [TAP1=0x4BA00477, TAP2=0x02D120DD] read; the previous first.bsd does not "
                                  "match and was unpaired. Import the BSDL for this ID.");
    expect_nothing_paired();
    EXPECT_EQ(cpu().cpu_observed_idcodes, (std::vector<std::uint32_t>{0x4BA00477, 0x02D120DD}));
}

TEST_F(CpuBsdlImport, LosingTheHardwareDropsTheProfile) {
    const std::pair<const char*, std::function<void(MainApp&)>> endings[] = {
        {"disconnect", [](MainApp& a) { ASSERT_TRUE(a.capture().disconnect_adapter(a.roads()).ok()); }},
        {"lost connection", [](MainApp& a) { a.capture().close_adapter_connection(a.roads()); }},
        {"exit", [](MainApp& a) { a.on_exit(); }},
    };
    for (const auto& [what, end] : endings) {
        SCOPED_TRACE(what);
        // An ending unpairs the app it ran on, so every row starts with a new one. The link is
        // attached first, so disconnect has a connection to end.
        app = MainApp::create(StartupInputs{});
        qv::test::adapters_state(app).attach(std::make_unique<IdleLink>());
        pair_first();
        end(app);
        expect_nothing_paired();
    }
}

}  // namespace
}  // namespace qv::app
