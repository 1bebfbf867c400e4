/*
 * Runs the local server through which agents send commands to the application. The handle's start
 * binds the port and launches a listener thread, which gives each accepted connection a detached
 * thread of its own. A request is answered there from the published read view when possible, or
 * else sent through a bounded channel whose receiving end the handle holds. The threads and the
 * handle meet in one BridgeShared, through atomics and the read view cell.
 */
#include "agent/agent_bridge.h"

#include "agent/discovery_document.h"
#include "agent/http/http_refusal.h"
#include "agent/mcp/mcp_endpoint.h"
#include "agent/route_table.h"
#include "platform/thread_name.h"

#include <chrono>
#include <system_error>

namespace qv::agent {

// Held by shared_ptr in the handle, the listener and each connection thread, so a detached
// connection can still use it after the handle is gone.
struct BridgeShared {
    BridgeOptions options;
    std::atomic<bool> stop{false};
    std::atomic<bool> listening{true};
    std::atomic<std::uint64_t> last_mcp_request_ms{0};
    std::atomic<std::uint8_t> tool_flags{0};
    ReadViewCell reads;
    std::shared_ptr<std::atomic<std::uint32_t>> open_connections = std::make_shared<std::atomic<std::uint32_t>>(0);
};

namespace {

void serve_connection(const std::shared_ptr<BridgeShared>& shared, CommandSender sender, std::uint8_t tool_flags,
                      platform::LoopbackStream stream, http::ConnectionSlot slot) {
    const http::RequestConsumer consume = [&](const AgentRouteRequest& request) {
        return answer_agent_request(request, sender, tool_flags, *shared);
    };
    http::handle_agent_http_connection(std::move(stream), shared->options.access_code, consume, shared->options.connection,
                                       std::move(slot));
}

void run_listener(std::shared_ptr<BridgeShared> shared, CommandSender sender, platform::LoopbackListener listener) {
    platform::name_current_thread("quellmar-agent-bridge");
    http::ListenerSource source(std::move(listener));
    const http::StartConnection start = [&](platform::LoopbackStream stream, http::ConnectionSlot slot) {
        // The flags are read once per connection; a later store_tool_flags reaches only
        // connections started after it.
        const std::uint8_t flags = shared->tool_flags.load();
        try {
            std::thread([shared, sender, flags, stream = std::move(stream), slot = std::move(slot)]() mutable {
                platform::name_current_thread("quellmar-agent-client");
                serve_connection(shared, std::move(sender), flags, std::move(stream), std::move(slot));
            }).detach();
            return true;
        } catch (const std::system_error&) {
            return false;  // the captured stream and slot are dropped: closed, slot freed
        }
    };
    (void)http::run_accept_loop(source, shared->stop, shared->open_connections, shared->options.accept, start);
    // Set whenever the accept loop returns, so the handle can tell that the listener has ended
    // even while the handle itself lives on.
    shared->listening.store(false);
}

}  // namespace

// A clock set before the epoch gives 0, since casting a negative count to unsigned would give a
// huge time.
std::uint64_t system_wall_clock_ms() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

// Binding comes first, so a port that can't be had is reported before any thread or channel
// exists.
Result<std::unique_ptr<AgentBridgeHandle>, platform::IoError> AgentBridgeHandle::start(BridgeOptions options) {
    auto listener = platform::LoopbackListener::bind(options.port, LISTEN_BACKLOG);
    if (!listener) return err(std::move(listener.error()));
    if (!options.wall_clock_ms) options.wall_clock_ms = system_wall_clock_ms;
    auto shared = std::make_shared<BridgeShared>();
    shared->options = std::move(options);
    auto [sender, receiver] = platform::make_bounded_channel<AgentCommandEnvelope>(COMMAND_CHANNEL_CAPACITY);
    // The port must be read here, before the listener is moved into its thread.
    const std::uint16_t port = listener.value().port();
    std::unique_ptr<AgentBridgeHandle> handle(new AgentBridgeHandle(shared, std::move(receiver), port));
    try {
        handle->listener_ = std::thread(run_listener, shared, std::move(sender), std::move(listener.value()));
    } catch (const std::system_error& e) {
        // No thread was started, so destroying the handle on this return finds nothing to join.
        return err(platform::IoError::from_errno(e.code().value()));
    }
    return handle;
}

AgentBridgeHandle::AgentBridgeHandle(std::shared_ptr<BridgeShared> shared, CommandReceiver commands, std::uint16_t port)
    : shared_(std::move(shared)), commands_(std::move(commands)), port_(port) {}

// The stop flag must be set before the join, because the listener thread ends only when its accept
// loop returns. Connection threads are detached and aren't waited for here.
AgentBridgeHandle::~AgentBridgeHandle() {
    shared_->stop.store(true);
    if (listener_.joinable()) listener_.join();
}

std::uint64_t AgentBridgeHandle::last_mcp_request_ms() const { return shared_->last_mcp_request_ms.load(); }
void AgentBridgeHandle::store_tool_flags(std::uint8_t flags) { shared_->tool_flags.store(flags); }
void AgentBridgeHandle::publish_reads(std::shared_ptr<const ReadView> view) { shared_->reads.publish(std::move(view)); }
bool AgentBridgeHandle::listening() const { return shared_->listening.load(); }

// Runs on the connection's thread. The dispatch lambda holds references to sender and shared, so
// it must not outlive this call.
http::AgentReply answer_agent_request(const AgentRouteRequest& request, CommandSender& sender, std::uint8_t tool_flags,
                                      BridgeShared& shared) {
    // A read-only command is answered from the published view at once; the rest wait their turn
    // in the frame.
    const auto dispatch = [&](AgentCommand command) {
        // The local pointer keeps the view alive if a newer one is published meanwhile. With no
        // view yet, or no answer from it, the command is still intact and goes on to the UI.
        if (const auto view = shared.reads.current())
            if (auto reply = view->answer(command)) return std::move(*reply);
        return dispatch_to_ui(sender, std::move(command), shared.options.handoff);
    };
    // Another method on this path falls through to parse_agent_route, whereas "/mcp" is taken
    // below for every method.
    if (request.path == "/v1/agent/tools" && request.method == "GET") return {200, agent_discovery_document()};
    if (request.path == "/mcp") {
        mcp::McpServices services;
        services.tool_flags = tool_flags;
        services.last_mcp_request_ms = &shared.last_mcp_request_ms;
        services.wall_clock_ms = shared.options.wall_clock_ms;
        services.dispatch = dispatch;
        services.wait_timing = shared.options.wait;
        return mcp::handle_mcp_request(request, services);
    }
    RouteOutcome outcome = parse_agent_route(request);
    // A parsed route gives either a command to dispatch or a finished reply; any other outcome
    // becomes the route-not-found refusal.
    if (auto* command = std::get_if<AgentCommand>(&outcome)) return dispatch(std::move(*command));
    if (auto* reply = std::get_if<http::AgentReply>(&outcome)) return std::move(*reply);
    return http::refusal_reply(http::HttpRefusal::RouteNotFound);
}

}  // namespace qv::agent
