#pragma once
// A debug-probe library for MCU tests: a scripted target whose reads give their own addresses,
// with knobs for the listing, a held or failing attach, slow and failing reads, a connection that
// ends by itself, and a record of what the worker attached and closed.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "debug/mcu_probe_library.h"

namespace qv::test {

using qv::debug::DebugProbeEntry;
using qv::debug::McuCoreState;

inline const DebugProbeEntry kStLink{"STM32 STLink", "066DFF495057717867", 0x0483, 0x374B, "interface/stlink.cfg"};

// What the scripted target does and what happened to it, shared with the test.
struct Script {
    std::vector<DebugProbeEntry> listed{kStLink};
    std::optional<std::string> attach_error;
    std::chrono::milliseconds read_delay{0};
    std::atomic<int> reads{0};
    std::atomic<bool> closed{false};
    std::atomic<bool> fail_reads{false};
    // While set, attach waits: a test can look at the session while it is still connecting.
    std::atomic<bool> hold_attach{false};
    std::mutex mutex;
    std::vector<DebugProbeEntry> attached;
    // Once set, the connection has ended by itself with this reason (under `mutex`).
    std::optional<std::string> ended;
};

class ScriptedTarget : public qv::debug::McuConnection {
public:
    explicit ScriptedTarget(std::shared_ptr<Script> script) : script_(std::move(script)) {}
    std::size_t core_count() const override { return 1; }
    qv::Result<McuCoreState, std::string> core0_state() override {
        if (script_->fail_reads) return qv::err(std::string("The probe was disconnected."));
        return McuCoreState::Running;
    }
    qv::Result<std::vector<std::uint32_t>, std::string> read_words(std::uint64_t address, std::size_t count) override {
        std::this_thread::sleep_for(script_->read_delay);
        ++script_->reads;
        if (script_->fail_reads) return qv::err(std::string("The probe was disconnected."));
        std::vector<std::uint32_t> words;
        for (std::size_t i = 0; i < count; ++i) words.push_back(static_cast<std::uint32_t>(address + 4 * i));
        return words;
    }
    void close() override { script_->closed = true; }
    std::optional<std::string> ended() override {
        std::lock_guard lock(script_->mutex);
        return script_->ended;
    }

private:
    std::shared_ptr<Script> script_;
};

inline qv::debug::McuProbeLibrary scripted_library(std::shared_ptr<Script> script) {
    qv::debug::McuProbeLibrary library;
    library.list_probes = [script] { return script->listed; };
    library.target_names = [] { return std::vector<std::string>{"stm32f4x"}; };
    library.attach = [script](const DebugProbeEntry& probe,
                              const std::string&) -> qv::Result<std::unique_ptr<qv::debug::McuConnection>, std::string> {
        while (script->hold_attach) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (script->attach_error) return qv::err(*script->attach_error);
        std::lock_guard lock(script->mutex);
        script->attached.push_back(probe);
        return std::unique_ptr<qv::debug::McuConnection>(std::make_unique<ScriptedTarget>(script));
    };
    return library;
}

}  // namespace qv::test
