#pragma once
// The view the agent's read-only commands are answered from off the frame (agent/read_view.h):
// status, logs, the waveform's signal list, its edges and timing checks, the terminal document, and
// the MCU status and memory reads. The frame
// builds it from the subsystems; each answer goes through the same reply builder as the frame's
// handler, so the documents are the same byte for byte.

#include "activity/activity_log.h"
#include "agent/read_view.h"
#include "app/agent/agent_store_reads.h"
#include "app/mcu/mcu_agent_reads.h"
#include "model/jtag_device.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qv::app {

class AgentController;

// The log's newest entries, kept while the log has not grown.
struct LogTail {
    std::uint64_t sequence = 0;
    std::size_t total = 0;
    std::vector<activity::ActivityLogEntry> newest;
};

struct AgentReadState {
    nlohmann::json status;
    std::shared_ptr<const LogTail> log;
    std::vector<model::Pin> pins;  // the selected device's
    std::set<std::size_t> selected_pins;
    std::string model_name;
    nlohmann::json terminal;  // the terminal document, its output_tail left to the answer
    std::vector<std::string> terminal_lines;
    bool mcu_installed = false;
    McuAgentReader mcu;
    // The store as the last frame left it; shared by every view.
    std::shared_ptr<const AgentStoreReads> store;
};

class AgentReadView final : public agent::ReadView {
public:
    explicit AgentReadView(AgentReadState state) : state_(std::move(state)) {}
    std::optional<agent::http::AgentReply> answer(const agent::AgentCommand& command) const override;
    const AgentReadState& state() const { return state_; }

private:
    AgentReadState state_;
};

// UI thread. `previous` lends its log tail when the log has not changed since.
std::shared_ptr<const AgentReadView> build_agent_read_view(const AgentController& agent, const AgentReadView* previous);

}  // namespace qv::app
