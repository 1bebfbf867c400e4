// The Quartus and Vivado capture sessions end to end against the fake quartus_stp and vivado,
// which run the generated script in Tcl over the simulated chain.
#include <gtest/gtest.h>

#include "support/wait_until.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "formats/bsdl/bsdl_reader.h"
#include "platform/temp_dir.h"
#include "backends/quartus/backend.h"
#include "backends/scan_session.h"
#include "backends/vivado/backend.h"
#include "support/simulated_board.h"

#include <unistd.h>

namespace qv::backends {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const fs::path kToolSessionCycloneBsdl = fs::path(QV_TEST_FIXTURES) / "bsdl" / "5CSEMA5F31C6.bsd";

// Tests call `use_de1` first, then start a session, gather scans with `collect` and end with
// `stop_quickly`. Scans left over at the stop are appended to those collected, which gives one
// unbroken run to compare with the simulated signals.
class ToolCapture : public ::testing::Test {
protected:
    void SetUp() override {
        auto base = platform::private_temp_dir();
        ASSERT_TRUE(base.ok()) << base.error();
        auto dir = platform::make_private_dir(*base, "tool-capture-");
        ASSERT_TRUE(dir.ok()) << dir.error();
        dir_ = *dir;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The shipped DE1-SoC scenario, changed as a test needs, with its environment applied here so
    // that the tool search and the started tools see the fakes.
    const sim::SimEnvironment& use_de1(const std::function<void(json&)>& change = {}) {
        auto env = qv::test::simulated_board(dir_, "de1_soc.json", change);
        EXPECT_TRUE(env.ok()) << env.error();
        env_.emplace(std::move(env).value());
        env_->apply_to_this_process();
        return *env_;
    }

    static ScanSetup cyclone_setup() {
        auto device = formats::bsdl::parse_bsdl_file(kToolSessionCycloneBsdl);
        EXPECT_TRUE(device.ok());
        ScanSetup setup;
        setup.ir_length = device->ir_length;
        const std::uint64_t sample = device->sample_instruction->value;
        // The opcode is split into bytes, lowest first, with the length rounded up. A 10-bit
        // opcode 0x005 takes (10 + 7) / 8 = 2 bytes and becomes 0x05, 0x00.
        for (std::uint32_t i = 0; i < (setup.ir_length + 7) / 8; ++i)
            setup.ir_bytes.push_back(static_cast<std::uint8_t>(sample >> (8 * i)));
        // Here the boundary register length comes from the device file, and the fill gets as many
        // zero bytes as that length needs. The file must give both this length and a SAMPLE
        // instruction, since both are used without a check.
        setup.dr_length = *device->bsr_length;
        setup.dr_fill.assign((setup.dr_length + 7) / 8, 0);
        setup.scans_per_batch = 8;
        setup.raw_buffer = 32768;
        return setup;
    }

    static ScanSetup arty_setup() {
        ScanSetup setup;
        // Six bits fit one instruction byte and 16 bits fill two data bytes. A session start
        // refuses instruction bytes that do not match the length.
        setup.ir_length = 6;
        setup.ir_bytes = {0x01};  // SAMPLE 000001
        setup.dr_length = 16;
        setup.dr_fill = {0x00, 0x00};
        setup.scans_per_batch = 8;
        setup.raw_buffer = 32768;
        return setup;
    }

    // Whole batches are appended, so the result may exceed `at_least`. After 20 seconds it returns
    // what it has, and callers check the size. Asking for zero scans returns at once and leaves
    // the queue alone. The newest counts go into the session, where a later stop can find them.
    static std::vector<ScanRecord> collect(ScanSession& session, std::size_t at_least) {
        std::vector<ScanRecord> out;
        const auto deadline = Clock::now() + 20s;
        while (out.size() < at_least && Clock::now() < deadline) {
            auto got = session.batches.try_recv();
            if (!got.has_value()) {
                std::this_thread::sleep_for(2ms);
                continue;
            }
            session.stats = got->stats;
            for (auto& s : got->scans) out.push_back(std::move(s));
        }
        return out;
    }

    // The position in the list serves as the scan number and as the generator's time, so the list
    // must start at scan 0 and have no gaps. A caller that left out the queued scans in the middle
    // would fail at the first check.
    static void expect_generator_levels(const std::vector<ScanRecord>& scans, const sim::TapSpec& tap) {
        int compared = 0;
        for (std::size_t k = 0; k < scans.size(); ++k) {
            ASSERT_EQ(scans[k].scan_index, k);
            for (const sim::CellDrive& drive : tap.drives) {
                // Generators on another time base are skipped, because here the expected level is
                // worked out from the scan number.
                if (drive.generator.time_base != sim::TimeBase::Capture) continue;
                // Cells are packed eight to a byte, lowest bit first: cell 13 is bit 5 of byte 1.
                const int level = (scans[k].dr_bytes[drive.cell / 8] >> (drive.cell % 8)) & 1;
                ASSERT_EQ(level, drive.generator.level_at(k, 0)) << "scan " << k << " cell " << drive.cell;
                ++compared;
            }
        }
        // Without this check, a scenario with no matching generator or an empty scan list would
        // pass with nothing compared.
        EXPECT_GT(compared, 0);
    }

    static ScanSessionStop stop_quickly(ScanSession& session) {
        const auto before = Clock::now();
        ScanSessionStop stopped = session.stop();
        EXPECT_LT(Clock::now() - before, 3s) << "the stop waited on the worker";
        return stopped;
    }

    // The generated scripts this process still has.
    static std::vector<fs::path> scripts_left() {
        // Unlike a search by script name, this matches the scripts of both tools. The process id
        // between underscores leaves out files of other test processes that share the temporary
        // directory.
        const std::string marker = "_" + std::to_string(::getpid()) + "_";
        std::vector<fs::path> out;
        auto dir = platform::private_temp_dir();
        if (!dir.ok()) return out;
        for (const auto& entry : fs::directory_iterator(*dir)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("quellmar_") && name.find(marker) != std::string::npos) out.push_back(entry.path());
        }
        return out;
    }

    fs::path dir_;
    std::optional<sim::SimEnvironment> env_;
};

TEST_F(ToolCapture, QuartusSessionCapturesTheFpgaOfTheDe1Chain) {
    const sim::SimEnvironment& env = use_de1();
    const ScanSetup setup = cyclone_setup();
    auto session = quartus::start_quartus_stream_session(setup, std::string("DE-SoC [1-3]"));
    ASSERT_TRUE(session.ok()) << session.error().message();
    EXPECT_EQ(session->description.timestamp_source, quartus::kQuartusTimestampSource);
    // The script is on disk as soon as the start returns, and it must be gone after the stop.
    // Checking both ends shows that the later empty list is a real removal.
    EXPECT_EQ(scripts_left().size(), 1u);

    std::vector<ScanRecord> scans = collect(*session, 64);
    ASSERT_GE(scans.size(), 64u);
    ScanSessionStop stopped = stop_quickly(*session);
    ASSERT_TRUE(stopped.result.ok()) << stopped.result.error().message();
    EXPECT_FALSE(stopped.result->running);
    // Leftovers follow the collected scans in number, so they are appended before the comparison
    // and must not be sorted in elsewhere.
    for (auto& s : stopped.leftover) scans.push_back(std::move(s));
    for (const ScanRecord& scan : scans) ASSERT_EQ(scan.dr_bytes.size(), setup.dr_fill.size());
    // The second device of the chain is the FPGA. The first is the processor part, whose levels
    // would not match these scans.
    expect_generator_levels(scans, env.scenario().chains.at("de1").taps.at(1));
    EXPECT_TRUE(scripts_left().empty());

    const sim::LogSummary log = env.read_log();
    EXPECT_EQ(log.ir_loads.count("EXTEST"), 0u);
    // SAMPLE is loaded once for the whole session and not for every scan. EXTEST must never
    // appear, since that instruction would drive the pins of the board instead of watching them.
    EXPECT_EQ(log.ir_loads.at("SAMPLE"), 1);
    EXPECT_TRUE(log.boundary_zero_fill_only);
    // The tool may have shifted more scans than reached the session before it was stopped, so the
    // log can show more shifts than there are scans but never fewer.
    EXPECT_GE(log.boundary_shifts, scans.size());
}

TEST_F(ToolCapture, VivadoSessionCapturesTheTargetOfTheCableSerial) {
    const sim::SimEnvironment& env = use_de1();
    auto session = vivado::start_vivado_stream_session(arty_setup(), std::string("210249A2F3C1"));
    ASSERT_TRUE(session.ok()) << session.error().message();
    EXPECT_EQ(session->description.timestamp_source, vivado::kVivadoTimestampSource);
    EXPECT_EQ(scripts_left().size(), 1u);
    std::vector<ScanRecord> scans = collect(*session, 32);
    ScanSessionStop stopped = stop_quickly(*session);
    ASSERT_TRUE(stopped.result.ok()) << stopped.result.error().message();
    for (auto& s : stopped.leftover) scans.push_back(std::move(s));
    ASSERT_GE(scans.size(), 32u);
    // The Arty chain is a different chain in the same scenario, and its first device is the one
    // compared. A match therefore also shows that the serial number picked the right target.
    expect_generator_levels(scans, env.scenario().chains.at("arty").taps.at(0));
    EXPECT_TRUE(scripts_left().empty());
    const sim::LogSummary log = env.read_log();
    EXPECT_EQ(log.ir_loads.count("EXTEST"), 0u);
    EXPECT_EQ(log.ir_loads.at("SAMPLE"), 1);
    EXPECT_TRUE(log.boundary_zero_fill_only);
}

TEST_F(ToolCapture, ToolFailuresArriveAsReports) {
    struct Case {
        const char* name;
        std::function<void(json&)> change;
        bool vivado;
        std::optional<std::string> cable;
        std::string report;
        std::size_t scans_before;  // scans that must have arrived before the failure
    };
    // The scan counts follow from full batches of eight. A failure after 20 samples leaves two
    // full batches, so 16 scans must arrive, and a failure after 10 leaves one, so 8. Cases that
    // fail before any capture ask for none.
    const Case cases[] = {
        {"cable pulled mid-capture", [](json& d) { d["quartus"]["fail_after_samples"] = 20; }, false,
         "DE-SoC [1-3]", "Quartus JTAG session failed: JTAG chain communication failed", 16},
        {"cable gone before the start", {}, false, "USB-Blaster [9-9]",
         "Quartus JTAG session failed: The checked JTAG cable is no longer listed: USB-Blaster [9-9]", 0},
        {"device locked elsewhere", [](json& d) { d["quartus"]["lock_error"] = "Device is locked by another program"; },
         false, std::nullopt, "Quartus JTAG session failed: Device is locked by another program", 0},
        {"no hardware server", [](json& d) { d["vivado"]["connect_error"] = "hw_server is not running"; }, true,
         std::nullopt, "Vivado JTAG session failed: hw_server is not running", 0},
        {"Vivado target pulled", [](json& d) { d["vivado"]["fail_after_samples"] = 10; }, true, "210249A2F3C1",
         "Vivado JTAG session failed: JTAG chain communication failed", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_de1(c.change);
        // The start succeeds in every case, even with a missing cable or no server. These failures
        // are found by the running tool and arrive later through `final_error`.
        auto session = c.vivado ? vivado::start_vivado_stream_session(arty_setup(), c.cable)
                                : quartus::start_quartus_stream_session(cyclone_setup(), c.cable);
        ASSERT_TRUE(session.ok()) << session.error().message();
        std::vector<ScanRecord> scans = collect(*session, c.scans_before);
        auto report = session->final_error.recv_timeout(20s);
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(*report, c.report);
        (void)qv::test::wait_until([&] { return !session->worker_running(); });
        EXPECT_FALSE(session->worker_running());
        // The worker has already ended, yet the stop still hands over the scans that were queued.
        // They count towards the total, because `collect` may have left some behind.
        ScanSessionStop stopped = stop_quickly(*session);
        for (auto& s : stopped.leftover) scans.push_back(std::move(s));
        EXPECT_GE(scans.size(), c.scans_before) << "scans before the failure are kept";
        EXPECT_TRUE(scripts_left().empty());
    }
}

// Both tool backends as the window starts them: the link goes into the session and comes back
// at the stop, and the chain read's cable picks the Quartus cable.
TEST_F(ToolCapture, WindowSessionsOfBothTools) {
    use_de1();
    ChainScanReport de1_chain;
    de1_chain.cable = "DE-SoC [1-3]";
    auto quartus = start_capture(std::make_unique<quartus::QuartusBackend>(AdapterDescriptor{
                                     "DE-SoC", "DE1SOC-7716", 0x09FB, 0x6010, 1, 6, AdapterKind::UsbBlaster}),
                                 cyclone_setup(), &de1_chain);
    ASSERT_TRUE(quartus.ok()) << quartus.error().message();
    EXPECT_EQ(quartus->description.status_template, "Scanning {count} observable pins through persistent Quartus JTAG");
    auto vivado = start_capture(std::make_unique<vivado::VivadoBackend>(AdapterDescriptor{
                                    "Digilent USB Device", "210249A2F3C1", 0x1443, 0x0001, 1, 7, AdapterKind::XilinxVivado}),
                                arty_setup(), nullptr);
    ASSERT_TRUE(vivado.ok()) << vivado.error().message();
    EXPECT_EQ(vivado->description.status_template, "Scanning {count} observable pins through Vivado hw_server");
    // Both sessions are running before the first one is stopped, so the two tools capture side by
    // side and neither may disturb the other.
    for (ScanSession* session : {&*quartus, &*vivado}) {
        (void)qv::test::wait_until([&] { return session->batches.batches_queued() >= 2; });
        auto report = session->final_error.try_recv();
        ASSERT_FALSE(report.has_value()) << *report;
        ScanSessionStop stopped = session->stop();
        ASSERT_TRUE(stopped.result.ok()) << stopped.result.error().message();
        EXPECT_GE(stopped.leftover.size(), 16u);
        EXPECT_GE(stopped.result->received, stopped.leftover.size());
        EXPECT_FALSE(stopped.result->running);
        ASSERT_TRUE(stopped.link) << "the link comes back at the stop";
    }
}

TEST_F(ToolCapture, StopWhileTheToolNeverBecomesReady) {
    use_de1([](json& d) { d["quartus"]["never_ready"] = true; });
    auto session = quartus::start_quartus_stream_session(cyclone_setup(), std::nullopt);
    ASSERT_TRUE(session.ok()) << session.error().message();
    // The pause lets the tool start and the worker settle into waiting for a ready line. The stop
    // that follows is a normal one, so its result is a success with no scans.
    std::this_thread::sleep_for(300ms);
    ScanSessionStop stopped = stop_quickly(*session);
    ASSERT_TRUE(stopped.result.ok()) << stopped.result.error().message();
    EXPECT_TRUE(stopped.leftover.empty());
    EXPECT_TRUE(scripts_left().empty());
}

TEST_F(ToolCapture, StartersRefuseWithoutStartingAnything) {
    // An empty search environment is passed in explicitly, so neither tool is found whatever is
    // installed on the machine or set for this process.
    tool_session::ToolSearchEnv nothing;
    auto quartus = quartus::start_quartus_stream_session(cyclone_setup(), std::nullopt, nothing);
    ASSERT_FALSE(quartus.ok());
    EXPECT_EQ(quartus.error().message(), "Could not find quartus_stp. Install Intel Quartus tools or add its bin64 directory to PATH.");
    EXPECT_EQ(quartus.error().error.code(), "jtag_tool_not_found");
    auto vivado = vivado::start_vivado_stream_session(arty_setup(), std::nullopt, nothing);
    ASSERT_FALSE(vivado.ok());
    EXPECT_EQ(vivado.error().message(), tool_session::kVivadoNotFound);

    // From here on the fake tools can be found, so the refusals below come from the arguments and
    // not from a missing tool.
    use_de1();
    // The double quotes are what is refused: the same name without them, with its space and
    // brackets, is accepted by the capture tests. For a cable serial a space is already enough.
    auto bad_cable = quartus::start_quartus_stream_session(cyclone_setup(), std::string("DE-SoC \"[1-3]\""));
    ASSERT_FALSE(bad_cable.ok());
    EXPECT_EQ(bad_cable.error().message(), "Quartus cable name contains unsupported characters");
    auto bad_serial = vivado::start_vivado_stream_session(arty_setup(), std::string("2102 49A2"));
    ASSERT_FALSE(bad_serial.ok());
    EXPECT_EQ(bad_serial.error().message(), "Vivado cable serial contains unsupported characters");
    ScanSetup short_ir = arty_setup();
    // A length of six bits needs one byte and there is none, so the setup is refused before a
    // script is written.
    short_ir.ir_bytes.clear();
    auto bad_setup = vivado::start_vivado_stream_session(short_ir, std::nullopt);
    ASSERT_FALSE(bad_setup.ok());
    EXPECT_EQ(bad_setup.error().message(), "Invalid IR data for scan session");
    EXPECT_TRUE(scripts_left().empty()) << "a refused start writes no script";
}

}  // namespace
}  // namespace qv::backends
