/*
 * Implements the worker's probe library on top of OpenOcdSession. The attach callable opens a
 * session, reads its core count and wraps both in an OpenOcdConnection, which turns library errors
 * into plain text and core states into McuCoreState. The test commands are process-wide state,
 * read at each attach, so a change reaches only connections attached afterwards.
 */
#include "debug/openocd_mcu_library.h"

#include <mutex>

#include "backends/debug_probe/openocd_session.h"
#include "backends/debug_probe/target_registry.h"

namespace qv::debug {
namespace {

namespace dp = backends::debug_probe;

// Guards g_test_commands: attach reads it on a session's worker thread while another thread may be
// setting it.
std::mutex g_test_commands_mutex;
std::optional<std::string> g_test_commands;

// Returns a copy made under the lock, so the caller holds no reference into the shared value.
std::optional<std::string> adapter_commands_for_tests() {
    std::lock_guard lock(g_test_commands_mutex);
    return g_test_commands;
}

McuCoreState core_state_of(dp::CoreState state) {
    switch (state) {
        case dp::CoreState::Running: return McuCoreState::Running;
        case dp::CoreState::Halted: return McuCoreState::Halted;
        case dp::CoreState::Sleeping: return McuCoreState::Sleeping;
        case dp::CoreState::LockedUp: return McuCoreState::LockedUp;
        case dp::CoreState::Unknown: return McuCoreState::Unknown;
    }
    // Reached only by a value outside the enumerators. NotRead is never produced here.
    return McuCoreState::Unknown;
}

class OpenOcdConnection final : public McuConnection {
public:
    // The count is read before construction, since reading it can fail and core_count() has no way
    // to report an error.
    OpenOcdConnection(dp::OpenOcdSession session, std::size_t cores) : session_(std::move(session)), cores_(cores) {}
    // Covers a worker that unwinds before calling close(). On a normal end the session's close()
    // therefore runs twice.
    ~OpenOcdConnection() override { session_.close(); }

    std::size_t core_count() const override { return cores_; }

    Result<McuCoreState, std::string> core0_state() override {
        // Core 0 is the only core queried, here and in read_words, whatever cores_ says.
        auto state = session_.core_state(0);
        if (!state) return err(state.error().message());
        return core_state_of(*state);
    }

    Result<std::vector<std::uint32_t>, std::string> read_words(std::uint64_t address, std::size_t count) override {
        auto words = session_.read_words(0, address, count);
        if (!words) return err(words.error().message());
        return std::move(*words);
    }

    void close() override { session_.close(); }
    std::optional<std::string> ended() override { return session_.ended(); }

private:
    dp::OpenOcdSession session_;
    std::size_t cores_;
};

}  // namespace

void set_mcu_adapter_commands_for_tests(std::optional<std::string> commands) {
    std::lock_guard lock(g_test_commands_mutex);
    g_test_commands = std::move(commands);
}

McuProbeLibrary openocd_mcu_library() {
    McuProbeLibrary library;
    library.list_probes = [] { return dp::list_debug_probes(); };
    // The registry is loaded again on each call, so nothing is cached between calls.
    library.target_names = [] { return dp::target_names(dp::load_target_registry()); };
    library.attach = [](const DebugProbeEntry& probe,
                        const std::string& core_type) -> Result<std::unique_ptr<McuConnection>, std::string> {
        dp::SessionOptions options;
        options.adapter_commands_for_tests = adapter_commands_for_tests();
        auto session = dp::OpenOcdSession::attach(probe, core_type, options);
        if (!session) return err(session.error().message());
        // A target whose core count cannot be read counts as a failed attach, so a connection
        // always has its count.
        auto cores = session->core_count();
        if (!cores) return err(cores.error().message());
        return std::unique_ptr<McuConnection>(std::make_unique<OpenOcdConnection>(std::move(*session), *cores));
    };
    return library;
}

}  // namespace qv::debug
