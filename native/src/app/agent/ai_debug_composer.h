#pragma once
// The Agent tab's message box and its "Clear local conversation": a sent message is queued in
// the AI Debug conversation for the agent to fetch; nothing is pushed to the agent and nothing
// reaches the activity log. Every copy of the typed text is zero-filled once it is done with.

#include "app/agent/agent_state.h"

namespace qv::app {

// Cuts the box to 4096 bytes, trims it and, while the bridge runs, queues it as a user message.
// True when a message was queued (the box is then empty).
bool send_ai_debug_input(AgentState& agent, bool bridge_running, bool chinese);

// Zero-fills and drops the messages, the box and the transcript; message ids keep counting.
void clear_local_ai_debug_conversation(AgentState& agent, bool chinese);

}  // namespace qv::app
