#pragma once
// The busy states the agent command tests set up on a headless MainApp, and the
// snapshot that shows a refused command changed nothing.

#include "support/controller_state.h"
#include "app/agent/agent_controller.h"
#include "app/main_app.h"
#include "backends/scan_session.h"
#include "support/cable_holders.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace qv::app::agent_commands::test {

using qv::test::free_cable;
using qv::test::lease_for;

// Which conditions hold when a command arrives.
struct Conditions {
    bool connected = false;      // an adapter is connected
    bool capture = false;        // flag 1: a capture runs
    bool backend = false;        // flag 2: a scan backend is active
    bool chain_job = false;      // flag 3: a chain identification is outstanding
    bool cpu_job = false;        // flag 4: a CPU package job is outstanding
    bool cpu_waveform = false;   // flag 4 as well: the CPU package waveform runs
};

inline const backends::AdapterDescriptor kFtdiCable{"FT2232H A", "FT01", 0x0403, 0x6010, 0, 0, backends::AdapterKind::FtdiMpsse};
inline const backends::AdapterDescriptor kBlaster{"USB-Blaster", std::nullopt, 0x09FB, 0x6001, 1, 4, backends::AdapterKind::UsbBlaster};

// A device whose SAMPLE instruction is ready for a capture.
inline model::JtagDevice ready_device() {
    model::JtagDevice device;
    device.id = "dut";
    device.name = "DUT";
    device.ir_length = 10;
    device.bsr_length = 8;
    device.idcode = "0x02D120DD";
    device.sample_instruction = model::JtagInstruction{"SAMPLE", "0000000101", 5};
    return device;
}

// The cable has one holder: a capture (flag or backend) before a chain read before the CPU
// package's jobs; the others' own state is set without it, as a refusal order needs.
inline void arrange(MainApp& app, const Conditions& c) {
    if (c.connected) qv::test::adapters_state(app).connected_adapter = kFtdiCable;
    qv::test::capture_state(app).scan_running = c.capture;
    if (c.capture || c.backend) qv::test::capture_state(app).cable_lease = lease_for(app, backends::CableHolder::Capture);
    if (c.backend) {
        backends::ScanSessionStart start = backends::open_scan_session(1, 16, 1, backends::CaptureDescription{});
        qv::test::capture_state(app).scan_session.emplace(std::move(start.session));
    }
    if (c.chain_job)
        qv::test::adapters_state(app).idcode_check_job.emplace(platform::make_bounded_channel<backends::ChainReadMessage>(1).second,
                                              lease_for(app, backends::CableHolder::ChainRead));
    if (c.cpu_job) qv::test::cpu_state(app).cpu_task_lease = lease_for(app, backends::CableHolder::CpuPackageJob);
    if (c.cpu_waveform) qv::test::cpu_state(app).cpu_waveform_lease = lease_for(app, backends::CableHolder::CpuWaveform);
}

// Undoes what arrange() started that would otherwise outlive the test's checks.
inline void release(MainApp& app) {
    qv::test::capture_state(app).scan_session.reset();
    free_cable(app);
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
    return {app.agent().status_json(), app.agent().adapter_list_json(), app.services().activity().activity_log.entries.size(), app.capture().settings().sample_interval_us};
}

inline bool logged(const MainApp& app, activity::LogLevel level, const std::string& text) {
    for (const auto& e : app.services().activity().activity_log.entries)
        if (e.level == level && e.message == text) return true;
    return false;
}

}  // namespace qv::app::agent_commands::test
