#include "debug/mcu_worker.h"

#include <algorithm>

#include "platform/thread_name.h"

namespace qv::debug {
namespace {

McuReply serve(McuConnection& target, const McuRequest& request) {
    if (std::holds_alternative<mcu_requests::ReadCoreState>(request)) {
        auto state = target.core0_state();
        if (!state) return mcu_replies::Error{state.error()};
        return mcu_replies::CoreState{*state};
    }
    const auto& read = std::get<mcu_requests::ReadMemory>(request);
    auto words = target.read_words(read.address, static_cast<std::size_t>(read.count));
    if (!words) return mcu_replies::Error{words.error()};
    return mcu_replies::Memory{std::move(*words)};
}

}  // namespace

std::optional<DebugProbeEntry> find_listed_probe(const std::vector<DebugProbeEntry>& listed, const DebugProbeEntry& wanted) {
    const auto found = std::ranges::find_if(listed, [&](const DebugProbeEntry& entry) {
        return entry.vendor_id == wanted.vendor_id && entry.product_id == wanted.product_id &&
               entry.serial_number == wanted.serial_number;
    });
    if (found == listed.end()) return std::nullopt;
    return *found;
}

void run_mcu_debug_worker(platform::Sender<McuSessionEvent> events, platform::Receiver<McuRequestEnvelope> requests,
                          DebugProbeEntry probe, std::string core_type, McuProbeLibrary library) {
    platform::name_current_thread("quellmar-mcu");
    const auto listed = find_listed_probe(library.list_probes(), probe);
    if (!listed) {
        events.try_send(McuConnectOutcome{false, 0, backends::debug_probe::probe_label(probe) + " is no longer connected."});
        return;
    }
    auto attached = library.attach(*listed, core_type);
    if (!attached) {
        events.try_send(McuConnectOutcome{false, 0, attached.error()});
        return;
    }
    std::unique_ptr<McuConnection> target = std::move(*attached);
    // A UI side that has already given the session up simply does not read this.
    events.try_send(McuConnectOutcome{true, target->core_count(), {}});

    for (;;) {
        auto envelope = requests.recv_timeout(kMcuEndCheck);
        if (envelope.disconnected()) break;
        if (envelope.has_value()) {
            if (std::holds_alternative<mcu_requests::Close>(envelope->request)) break;
            // A requester that stopped waiting has dropped its end; the reply is dropped with it.
            envelope->reply.send(serve(*target, envelope->request));
        }
        // An ended connection ends the session with its reason, so no later request repeats
        // the failure of the one that met it.
        if (auto reason = target->ended()) {
            events.try_send(McuSessionEnded{std::move(*reason)});
            break;
        }
    }
    target->close();
}

}  // namespace qv::debug
