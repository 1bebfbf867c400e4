#pragma once
// A test of a MainApp that starts its agent bridge: the bridge gets a free loopback port (given
// back to the default after), and the per-user folder `dir` holds the agent package, installed,
// with its terms accepted unless the test says otherwise.

#include "agent/agent_bridge.h"
#include "app/agent/agent_state.h"
#include "onboarding/acceptance_record.h"
#include "onboarding/installed_extension.h"
#include "platform/loopback_socket.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qv::test {

class AgentBridgeTest : public ::testing::Test {
protected:
    explicit AgentBridgeTest(bool terms_accepted = true) : terms_accepted_(terms_accepted) {}

    void SetUp() override {
        auto probe = platform::LoopbackListener::bind(0, 1);
        ASSERT_TRUE(probe);
        port = probe.value().port();
        app::set_agent_bridge_port_for_tests(port);
        ASSERT_TRUE(onboarding::write_installed_extension_record(dir.path() / "extensions", "quellmar.agent-mcp", "0.1.0-beta.2").ok());
        if (terms_accepted_) accept();
    }
    void TearDown() override { app::set_agent_bridge_port_for_tests(agent::DEFAULT_AGENT_PORT); }

    void accept() { ASSERT_TRUE(onboarding::save_acceptance(dir.path() / "agreement.json", 1).ok()); }

    TempFolder dir;
    std::uint16_t port = 0;

private:
    bool terms_accepted_;
};

}  // namespace qv::test
