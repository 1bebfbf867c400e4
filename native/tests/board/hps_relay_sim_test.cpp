// The HPS debug-port relay with the fake quartus_stp on the simulated DE1-SoC chain: a whole read
// through the relay script, the script's own refusals, and the texts of a chain that is not the
// DE1-SoC, two cables, and a missing quartus_stp.
#include "board/hps/hps_debug_read.h"
#include "board/hps/quartus_relay.h"
#include "board/hps/relay_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "backends/tool_session/tool_location.h"
#include "platform/temp_dir.h"
#include "support/env_guard.h"
#include "support/simulated_board.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace qv::board::hps;

// Gives each test a private directory and at most one simulated board at a time. A test calls
// use_de1 first, because cable and ready_relay read the environment it stores. The environment is
// applied to the whole process, so the relay's child process sees it as well.
class HpsRelay : public ::testing::Test {
protected:
    void SetUp() override {
        auto base = qv::platform::private_temp_dir();
        ASSERT_TRUE(base.ok());
        auto dir = qv::platform::make_private_dir(*base, "hps-relay-");
        ASSERT_TRUE(dir.ok());
        dir_ = *dir;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The shipped DE1-SoC scenario, changed as a test needs, applied to this process.
    void use_de1(const std::function<void(json&)>& change = {}) {
        auto env = qv::test::simulated_board(dir_, "de1_soc.json", change);
        ASSERT_TRUE(env.ok()) << env.error();
        // A test may call this repeatedly: emplace destroys the previous environment before it
        // stores the new one.
        env_.emplace(std::move(env).value());
        env_->apply_to_this_process();
    }
    std::string cable() const { return env_->scenario().quartus_cables.front().name; }

    std::unique_ptr<QuartusRelay> ready_relay() {
        auto script = hps_relay_script(cable());
        EXPECT_TRUE(script);
        auto relay = QuartusRelay::start(qv::backends::tool_session::find_quartus_bin("quartus_stp").value(), *script);
        EXPECT_TRUE(relay) << relay.error();
        // The ready line has to be read before the first exchange, otherwise it would be taken as
        // the reply to that request. If reading fails, the question mark stands in, so the
        // comparison fails and shows it.
        auto ready = (*relay)->read_reply(kRelayReadyWait);
        EXPECT_EQ(ready.value_or("?"), "QM_DAP_READY=4BA00477");
        return std::move(*relay);
    }

    fs::path dir_;
    std::optional<qv::sim::SimEnvironment> env_;
};

}  // namespace

TEST_F(HpsRelay, ReadsTheSimulatedDebugPortAndLeavesNoScript) {
    use_de1();
    auto result = read_hps_debug_port(cable());
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->idcode, 0x4BA00477u);
    EXPECT_EQ(result->select, 0u);
    // The relay script is written to disk for quartus_stp to run. The whole private temp tree is
    // searched for its name prefix, since a leftover could be in a subdirectory.
    for (const auto& entry : fs::recursive_directory_iterator(qv::platform::private_temp_dir().value()))
        EXPECT_EQ(entry.path().filename().string().find("cpu_debug_relay_"), std::string::npos) << entry.path();
}

TEST_F(HpsRelay, TheScriptRefusesEveryOtherRequest) {
    use_de1();
    // In each list the last request is the forbidden one and those before it set the scene: a DR
    // scan before any IR scan, a 35-bit scan under IDCODE, a read with data bits set (0x13 is
    // request 3 plus data 2), an unlisted instruction, and a value with bit 35 set, one past a
    // 35-bit scan.
    for (const std::vector<std::string>& requests : std::vector<std::vector<std::string>>{
             {"DR 32 00000000"}, {"IR E", "DR 35 000000003"}, {"IR A", "DR 35 000000013"}, {"IR B"},
             {"IR A", "DR 35 800000003"}}) {
        auto relay = ready_relay();
        ASSERT_TRUE(relay);
        qv::Result<std::string, std::string> reply = std::string();
        for (const std::string& request : requests) reply = relay->exchange(request, request[0] == 'I' ? "QM_DAP_IR=" : "QM_DAP_DR=");
        ASSERT_FALSE(reply) << requests.back();
        EXPECT_EQ(reply.error(), "The Quartus relay stopped: request_not_allowed") << requests.back();
        // IR E is normally allowed, so its failure shows that one refusal ends the script for
        // good. Only the opening words are compared here.
        EXPECT_EQ(relay->exchange("IR E", "QM_DAP_IR=").error().rfind("The Quartus relay", 0), 0u)
            << "the script has ended";
        relay->close();
    }
}

TEST_F(HpsRelay, ChainsAndCablesThatAreNotTheDe1AreRefusedWithTheScriptsWords) {
    // Swapping keeps the count at two, so the refusal is about identity; the next case adds a
    // third device and gets the other text. Every use_de1 call starts again from the shipped
    // scenario, so the swap does not carry over.
    use_de1([](json& doc) { std::swap(doc["chains"]["de1"]["devices"][0], doc["chains"]["de1"]["devices"][1]); });
    EXPECT_EQ(read_hps_debug_port(cable()).error(), "The Quartus relay stopped: chain_identity_mismatch");

    use_de1([](json& doc) {
        auto extra = doc["chains"]["de1"]["devices"][1];
        doc["chains"]["de1"]["devices"].push_back(extra);
    });
    EXPECT_EQ(read_hps_debug_port(cable()).error(), "The Quartus relay stopped: chain_not_de1");

    use_de1([](json& doc) {
        auto second = doc["quartus"]["cables"][0];
        second["name"] = "USB-Blaster [3-4]";
        doc["quartus"]["cables"].push_back(second);
    });
    // With no cable named the script has to choose, and two cables leave no single choice. A named
    // cable is looked up instead, and the error repeats the name that was not found.
    EXPECT_EQ(read_hps_debug_port(std::nullopt).error(), "The Quartus relay stopped: Multiple JTAG hardware cables found");
    EXPECT_EQ(read_hps_debug_port(std::string("Gone [9-9]")).error(),
              "The Quartus relay stopped: The checked JTAG cable is no longer listed: Gone [9-9]");
}

TEST_F(HpsRelay, WithoutQuartusTheSearchSaysSo) {
    use_de1();
    EnvGuard env;
    // Set after use_de1, so these values replace the simulated tool's locations and neither
    // variable leads to a quartus_stp.
    env.set("QUARTUS_ROOTDIR", dir_.string()).set("PATH", dir_.string());
    auto result = read_hps_debug_port(std::string("DE-SoC [1-3]"));
    ASSERT_FALSE(result);
    // The expected text comes from the same search in the same environment. The read must pass
    // that error on unchanged, and its wording can change without touching this test.
    EXPECT_EQ(result.error(), qv::backends::tool_session::find_quartus_bin("quartus_stp").error());
}
