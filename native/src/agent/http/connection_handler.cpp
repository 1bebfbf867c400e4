#include "agent/http/connection_handler.h"

#include "agent/http/http_refusal.h"
#include "agent/http/http_response.h"
#include "agent/http/request_head.h"
#include "platform/clock.h"

#include <optional>
#include <string>
#include <variant>

namespace qv::agent::http {
namespace {

using Deadline = platform::MonotonicInstant;

// Bytes received, the peer's end of sending, or the refusal to answer with.
using Received = std::variant<std::size_t, HttpRefusal>;

Received recv_with_deadline(platform::LoopbackStream& stream, std::string& buffer, Deadline deadline) {
    const auto now = platform::monotonic_now();
    if (now >= deadline) return HttpRefusal::RequestTimeout;
    // A fraction of a millisecond left counts as a whole one.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    char piece[RECEIVE_PIECE];
    const platform::RecvResult got = stream.recv_within(piece, left);
    switch (got.outcome) {
        case platform::RecvOutcome::Bytes: buffer.append(piece, got.size); return got.size;
        case platform::RecvOutcome::PeerClosed: return std::size_t{0};
        case platform::RecvOutcome::TimedOut: return HttpRefusal::RequestTimeout;
        case platform::RecvOutcome::Failed: break;
    }
    return HttpRefusal::InvalidHttpRequest;
}

struct ReadOutcome {
    std::optional<AgentRouteRequest> request;
    std::optional<HttpRefusal> refusal;
};

ReadOutcome read_request(platform::LoopbackStream& stream, std::string_view access_code, Deadline deadline) {
    std::string buffer;
    buffer.reserve(1024);
    std::size_t head_end = 0;
    while (true) {
        const Received got = recv_with_deadline(stream, buffer, deadline);
        if (const auto* refusal = std::get_if<HttpRefusal>(&got)) return {std::nullopt, *refusal};
        if (std::get<std::size_t>(got) == 0) return {std::nullopt, HttpRefusal::InvalidHttpRequest};
        if (const auto end = find_head_end(buffer)) {
            head_end = *end;
            break;
        }
        if (buffer.size() > MAX_HEAD_BYTES) return {std::nullopt, HttpRefusal::HeadersTooLarge};
    }
    const std::string_view head(buffer.data(), head_end);
    auto parsed = parse_request_head(head);
    if (!parsed) return {std::nullopt, parsed.error()};
    const auto body_length = admit_request(parsed.value(), head, access_code);
    if (!body_length) return {std::nullopt, body_length.error()};

    const std::size_t body_start = head_end + 4;
    const std::size_t wanted = body_start + static_cast<std::size_t>(body_length.value());
    while (buffer.size() < wanted) {
        const Received got = recv_with_deadline(stream, buffer, deadline);
        if (const auto* refusal = std::get_if<HttpRefusal>(&got)) return {std::nullopt, *refusal};
        if (std::get<std::size_t>(got) == 0) break;  // what arrived is the body
    }
    const std::string_view body =
        std::string_view(buffer).substr(body_start, std::min(buffer.size(), wanted) - body_start);
    auto json = parse_request_body(body);
    if (!json) return {std::nullopt, json.error()};

    RequestHead& request_head = parsed.value();
    return {AgentRouteRequest{std::move(request_head.method), std::move(request_head.path),
                              std::move(request_head.query), std::move(json.value())},
            std::nullopt};
}

}  // namespace

void handle_agent_http_connection(platform::LoopbackStream stream, std::string_view access_code,
                                  const RequestConsumer& consume, const ConnectionTiming& timing, ConnectionSlot slot) {
    if (!stream.set_blocking()) return;
    (void)stream.set_send_timeout(timing.send_timeout);
    const Deadline deadline = platform::monotonic_now() + timing.request_deadline;

    ReadOutcome read = read_request(stream, access_code, deadline);
    if (read.refusal) {
        slot.release();
        (void)write_http_response(stream, refusal_reply(*read.refusal));
        // The client may still be sending what was refused; closing on unread bytes would
        // reset the connection and lose the reply.
        stream.drain(timing.drain_budget, timing.drain_limit);
        return;
    }
    const AgentReply reply = consume(*read.request);
    slot.release();
    (void)write_http_response(stream, reply);
    // Bytes the request carried past its body (a chunked body, a pipelined request) are never
    // read; closing on them would reset the connection and drop what the send buffer still holds.
    if (stream.unread_bytes() > 0) stream.drain(timing.drain_budget, timing.drain_limit);
}

}  // namespace qv::agent::http
