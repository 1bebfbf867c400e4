#pragma once
// The busy states the agent command tests set up on a headless MainApp, and the
// snapshot that shows a refused command changed nothing.

#include "app/main_app.h"
#include "backends/scan_session.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace qv::app::agent_commands::test {

// Which conditions hold when a command arrives.
struct Conditions {
    bool connected = false;      // an adapter is connected
    bool capture = false;        // flag 1: a capture runs
    bool backend = false;        // flag 2: a scan backend is active
    bool chain_job = false;      // flag 3: a chain identification is outstanding
    bool cpu_job = false;        // flag 4: a CPU package job is outstanding
    bool cpu_waveform = false;   // the CPU package waveform runs (not a busy flag; it holds the adapter)
};

inline const backends::AdapterDescriptor kFtdiCable{"FT2232H A", "FT01", 0x0403, 0x6010, 0, 0, backends::AdapterKind::FtdiMpsse};
inline const backends::AdapterDescriptor kBlaster{"USB-Blaster", std::nullopt, 0x09FB, 0x6001, 1, 4, backends::AdapterKind::UsbBlaster};

// A device whose SAMPLE instruction is ready for a capture.
inline model::JtagDevice ready_device() {
    model::JtagDevice device;
    device.id = "dut";
    device.name = "DUT";
    device.ir_length = 10;
    device.idcode = "0x02D120DD";
    device.sample_instruction = model::JtagInstruction{"SAMPLE", "0000000101", 5};
    return device;
}

inline void arrange(MainApp& app, const Conditions& c) {
    if (c.connected) app.adapters.connected_adapter = kFtdiCable;
    app.capture.scan_running = c.capture;
    if (c.backend) {
        backends::ScanSessionStart start = backends::open_scan_session(1, 16, 1, backends::CaptureDescription{});
        app.capture.scan_session.emplace(std::move(start.session));
    }
    if (c.chain_job) app.adapters.idcode_check_job.emplace(platform::make_bounded_channel<backends::ChainReadMessage>(1).second);
    app.cpu.cpu_task_running = c.cpu_job;
    app.cpu.cpu_waveform_running = c.cpu_waveform;
}

// Undoes what arrange() started that would otherwise outlive the test's checks.
inline void release(MainApp& app) {
    app.capture.scan_session.reset();
    app.adapters.idcode_check_job.reset();
    app.capture.scan_running = false;
}

// What a refusal must leave as it was.
struct Snapshot {
    nlohmann::json status;
    nlohmann::json adapters;
    std::size_t log_entries = 0;
    std::uint64_t sample_interval_us = 0;
    bool operator==(const Snapshot&) const = default;
};

inline Snapshot snapshot(const MainApp& app) {
    return {app.agent_status_json(), app.adapter_list_json(), app.services().activity().activity_log.entries.size(), app.capture.sample_interval_us};
}

inline bool logged(const MainApp& app, activity::LogLevel level, const std::string& text) {
    for (const auto& e : app.services().activity().activity_log.entries)
        if (e.level == level && e.message == text) return true;
    return false;
}

}  // namespace qv::app::agent_commands::test
