#pragma once
// A connected cable for benchmarks that feed a capture themselves: its capture worker only waits
// for the stop, and the session's scan channel (batches of `scans_per_batch`) goes to `sender`,
// through which the benchmark sends the scans it made.

#include "backends/scan_session.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

namespace qv::bench {

class FedScanLink final : public backends::JtagBackend {
public:
    FedScanLink(std::optional<backends::ScanBatchSender>& sender, std::uint64_t scans_per_batch)
        : sender_(sender), scans_per_batch_(scans_per_batch) {}

    backends::BackendFamily family() const override { return backends::BackendFamily::Quartus; }
    const backends::AdapterDescriptor& adapter() const override { return adapter_; }
    std::string connected_message() const override { return "bench"; }
    backends::ChainReadResult read_chain(const platform::WorkerFlags&) override { return {}; }
    backends::CaptureStart start_capture(backends::LinkPtr self, const backends::ScanSetup&,
                                         const backends::ChainScanReport*) override {
        backends::CaptureDescription description;
        description.timestamp_source = "bench";
        description.status_template = "Scanning {count} observable pins";
        backends::ScanSessionStart start = backends::open_scan_session(scans_per_batch_, 1'000'000, 1, std::move(description));
        sender_.emplace(std::move(start.batches));
        return backends::launch_scan_worker(std::move(start.session), std::move(self), 0,
                                            [](int, const platform::WorkerFlags& flags) {
                                                // Long naps: its wake-ups are no capture work.
                                                while (flags.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                            },
                                            "");
    }

private:
    backends::AdapterDescriptor adapter_{"bench", std::nullopt, 0x09FB, 0x6001, 1, 2, backends::AdapterKind::UsbBlaster};
    std::optional<backends::ScanBatchSender>& sender_;
    std::uint64_t scans_per_batch_;
};

}  // namespace qv::bench
