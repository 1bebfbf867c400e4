// Chain reading through the simulated vendor tools: the fake jtagconfig and Vivado run as child
// processes, found the way the program finds the real ones.
#include <gtest/gtest.h>

#include "support/wait_until.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <nlohmann/json.hpp>

#include "backends/adapter_enumeration.h"
#include "backends/quartus/backend.h"
#include "backends/vivado/backend.h"
#include "platform/temp_dir.h"
#include "platform/usb_devices.h"
#include "testing/sim_environment.h"

namespace qv::hardware {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Every test calls `use_de1` to make a scenario current, then passes `env_` to the function it
// checks. The search settings thus travel as an argument, while the scenario reaches the fake
// tools through the environment of this process.
class SimulatedTools : public ::testing::Test {
protected:
    void SetUp() override {
        auto base = platform::private_temp_dir();
        ASSERT_TRUE(base.ok()) << base.error();
        auto dir = platform::make_private_dir(*base, "vendor-sim-");
        ASSERT_TRUE(dir.ok()) << dir.error();
        dir_ = *dir;
        paths_ = sim::built_sim_paths();
        env_.quartus_rootdir = paths_.quartus_root.string();
        env_.xilinx_vivado = paths_.vivado_root.string();
    }
    void TearDown() override {
        // These settings belong to the whole process, so they are cleared here. Otherwise the next
        // test would start with a scenario and a USB tree in a directory that no longer exists.
        unsetenv("QV_SIM_SCENARIO");
        unsetenv("QV_SIM_LOG");
        platform::set_usb_devices_root_for_tests({});
        fs::remove_all(dir_);
    }

    // The DE1-SoC scenario, changed as the test needs, made current for this process and the
    // tools it starts.
    void use_de1(const std::function<void(json&)>& change = {}) {
        json doc = json::parse(std::ifstream(paths_.scenarios_dir / "de1_soc.json"));
        for (auto& [name, chain] : doc["chains"].items()) {
            for (auto& device : chain["devices"]) {
                if (device.contains("bsdl")) {
                    // The scenario is passed on as text together with another directory, so paths
                    // relative to the scenario folder are made absolute first. A path that is
                    // already absolute stays as it is, since joining it to a folder replaces the
                    // folder.
                    device["bsdl"] =
                        fs::weakly_canonical(paths_.scenarios_dir / device["bsdl"].get<std::string>()).string();
                }
            }
        }
        // The change runs after the paths are rewritten and before the scenario is built, so a
        // test can override anything in the document.
        if (change) change(doc);
        auto sim = sim::SimEnvironment::from_json(doc.dump(), dir_);
        ASSERT_TRUE(sim.ok()) << sim.error();
        sim->apply_to_this_process();
        platform::set_usb_devices_root_for_tests(sim->sysfs_root());
        // The environment is moved last, after its variables and USB root are in use. A second
        // call replaces it, so a test must read the log of one scenario before it makes the next
        // one current.
        sim_.emplace(std::move(sim.value()));
    }

    // The list of adapters comes from the simulated USB tree, so `use_de1` has to run first. If
    // several adapters share a kind, the first one is returned.
    backends::AdapterDescriptor adapter_of(backends::AdapterKind kind) {
        for (const backends::AdapterDescriptor& adapter : backends::enumerate_adapters()) {
            if (adapter.kind == kind) return adapter;
        }
        ADD_FAILURE() << "no adapter of kind " << backends::adapter_kind_text(kind);
        return {};
    }

    // Processes of `program` started for this test's scenario that are still running (zombies
    // excepted), waiting for killed ones to go.
    int live_processes_of(const fs::path& program) const {
        const std::string marker = "QV_SIM_SCENARIO=" + sim_->scenario_path().string();
        int count = 0;
        (void)qv::test::wait_until([&] {
            // The count starts afresh at every poll, so the value returned is that of the last
            // look: zero once all are gone, or the number still alive when the wait runs out.
            count = 0;
            for (const auto& entry : fs::directory_iterator("/proc")) {
                std::error_code ec;
                // The link names the real file, so `program` must be a canonical path or nothing
                // would match. Processes that end during the scan, or whose link cannot be read,
                // are passed over.
                if (fs::read_symlink(entry.path() / "exe", ec) != program || ec) continue;
                std::ifstream environ_file(entry.path() / "environ", std::ios::binary);
                const std::string environ_text((std::istreambuf_iterator<char>(environ_file)), {});
                // Entries in this file end with a zero byte. Including it in the search stops a
                // longer path that begins with the same text from matching.
                if (environ_text.find(marker + '\0') == std::string::npos) continue;
                std::ifstream stat(entry.path() / "stat");
                std::string text;
                std::getline(stat, text);
                const auto paren = text.rfind(')');
                if (paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z') ++count;
            }
            return count == 0;
        });
        return count;
    }

    fs::path dir_;
    sim::SimPaths paths_;
    backends::tool_session::ToolSearchEnv env_;
    std::optional<sim::SimEnvironment> sim_;
};

TEST_F(SimulatedTools, JtagconfigReadsTheDe1SocChain) {
    use_de1();
    const backends::AdapterDescriptor blaster = adapter_of(backends::AdapterKind::UsbBlaster);
    EXPECT_EQ(blaster.vid, 0x09FB);
    const auto report = backends::quartus::quartus_chain_read(blaster, env_);
    ASSERT_TRUE(report.ok()) << report.error().message();
    EXPECT_EQ(report->cable, "DE-SoC [1-3]");
    ASSERT_EQ(report->devices.size(), 2u);
    EXPECT_EQ(report->devices[0], (backends::ChainDevice{"4BA00477", "SOCVHPS", 1, true}));
    EXPECT_EQ(report->devices[1].idcode, "02D120DD");
    EXPECT_FALSE(report->devices[1].is_hps);
    // This is an index into the device list. The processor part at index 0 is marked as such, and
    // the target is the FPGA at index 1.
    EXPECT_EQ(report->capture_target, 1u);
}

TEST_F(SimulatedTools, JtagconfigDashNRetryAndBound) {
    use_de1([](json& doc) { doc["jtagconfig"]["devices_only_with_n"] = true; });
    const backends::AdapterDescriptor blaster = adapter_of(backends::AdapterKind::UsbBlaster);
    const auto report = backends::quartus::quartus_chain_read(blaster, env_);
    ASSERT_TRUE(report.ok()) << report.error().message();
    EXPECT_EQ(report->devices.size(), 2u);
    const auto notes = sim_->read_log().notes;
    // Two devices alone would not show how they were found. The note in the log proves that the
    // listing with `-n` took place.
    EXPECT_NE(std::find(notes.begin(), notes.end(), "jtagconfig: listed with -n"), notes.end());

    const fs::path jtagconfig = paths_.quartus_root / "bin64" / "jtagconfig";
    // The limit is 256 KiB, which is 256 * 1024 = 262,144 bytes. Exactly that much is accepted
    // whole, and a single byte more is refused.
    use_de1([](json& doc) { doc["jtagconfig"]["stdout_total_bytes"] = 262'144; });
    EXPECT_EQ(backends::quartus::run_jtagconfig(jtagconfig, {}).value().size(), 262'144u);
    use_de1([](json& doc) { doc["jtagconfig"]["stdout_total_bytes"] = 262'145; });
    EXPECT_EQ(backends::quartus::run_jtagconfig(jtagconfig, {}).error(), "jtagconfig output exceeded 256 KiB; no chain identity accepted.");
}

TEST_F(SimulatedTools, HungJtagconfigTreeIsKilled) {
    use_de1([](json& doc) {
        doc["jtagconfig"]["never_ready"] = true;
        doc["jtagconfig"]["grandchild_hold_ms"] = 60'000;
    });
    const fs::path jtagconfig = paths_.quartus_root / "bin64" / "jtagconfig";
    const auto start = Clock::now();
    // The limit is cut to 500 ms to keep the test short. The message has fixed wording and does
    // not follow the value given here.
    EXPECT_EQ(backends::quartus::run_jtagconfig(jtagconfig, {}, backends::quartus::JtagconfigLimits{std::chrono::milliseconds(500)}).error(),
              "jtagconfig timed out after 15 seconds; no chain identity accepted.");
    // The child of the fake tool lasts 60 seconds, so returning within five shows that the call
    // did not wait for it. The path is made canonical for the process check below.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(live_processes_of(fs::canonical(jtagconfig)), 0);

    // A helper left holding the pipes after a normal exit goes too, without waiting for it.
    use_de1([](json& doc) { doc["jtagconfig"]["grandchild_hold_ms"] = 60'000; });
    const auto begun = Clock::now();
    // The tool itself succeeds, so its output is accepted even though the helper has to be killed.
    EXPECT_TRUE(backends::quartus::run_jtagconfig(jtagconfig, {}).ok());
    EXPECT_LT(Clock::now() - begun, std::chrono::seconds(5));
    EXPECT_EQ(live_processes_of(fs::canonical(jtagconfig)), 0);
}

TEST_F(SimulatedTools, VivadoReadsTheDigilentTarget) {
    use_de1();
    const backends::AdapterDescriptor digilent = adapter_of(backends::AdapterKind::XilinxVivado);
    ASSERT_EQ(digilent.serial_number, "210249A2F3C1");
    // The serial number of the enumerated adapter selects the target, and the cable in the report
    // ends in that same number.
    const auto report = backends::vivado::run_vivado_chain_scan(digilent.serial_number, env_);
    ASSERT_TRUE(report.ok()) << report.error().message();
    EXPECT_EQ(report->cable, "localhost:3121/xilinx_tcf/Digilent/210249A2F3C1");
    ASSERT_EQ(report->devices.size(), 1u);
    EXPECT_EQ(report->devices[0], (backends::ChainDevice{"0362D093", "xc7a35t", 1, false}));
    EXPECT_EQ(report->capture_target, 0u);
}

TEST_F(SimulatedTools, VivadoFailuresMapToTheirTexts) {
    const std::string launcher = (paths_.vivado_root / "bin" / "vivado").string();
    use_de1([](json& doc) { doc["vivado"]["connect_error"] = "Connection refused"; });
    const auto refused = backends::vivado::run_vivado_chain_scan(std::string("210249A2F3C1"), env_);
    // The text starts with the launcher path and exit code and then carries the tool's own output.
    // The fake exits with 3 when the server refuses and with 4 when no target fits the serial.
    EXPECT_TRUE(refused.error().message().starts_with(launcher + " exited with exit code: 3: ")) << refused.error().message();
    EXPECT_NE(refused.error().message().find("QUELLMAR_ERROR="), std::string::npos);

    // A fresh scenario removes the connection error set above, which would otherwise hide the
    // wrong serial.
    use_de1();
    const auto wrong_serial = backends::vivado::run_vivado_chain_scan(std::string("NOSUCHSERIAL"), env_);
    EXPECT_TRUE(wrong_serial.error().message().starts_with(launcher + " exited with exit code: 4: ")) << wrong_serial.error().message();
    EXPECT_NE(wrong_serial.error().message().find("Expected exactly one Vivado target matching cable serial NOSUCHSERIAL"),
              std::string::npos);

    use_de1([](json& doc) { doc["vivado"]["never_ready"] = true; });
    const auto start = Clock::now();
    // With a limit of one second the message names that second. The bound of six seconds below
    // leaves time to kill the tool and its children.
    EXPECT_EQ(backends::vivado::run_vivado_chain_scan(std::nullopt, env_, backends::vivado::VivadoLimits{std::chrono::seconds(1)}).error().message(),
              launcher + " timed out after 1 seconds");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(6));
    EXPECT_EQ(live_processes_of(fs::canonical(launcher)), 0);
}

}  // namespace
}  // namespace qv::hardware
