#pragma once
// The window's adapter fields: the adapter list and connection, the lease on its JTAG cable, the
// chain identification job and its last result, and the USB cable watch of the connected adapter.

#include "backends/adapter_connection.h"
#include "backends/adapter_enumeration.h"
#include "backends/cable_lease.h"
#include "backends/chain_read_job.h"
#include "backends/environment_check.h"
#include "platform/channel.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qv::app {

// The adapter fields the presence probe compares.
struct AdapterIdentity {
    std::string name;
    std::optional<std::string> serial_number;
    std::uint16_t vid = 0, pid = 0, bus = 0, port = 0;
    backends::AdapterKind kind = backends::AdapterKind::FtdiMpsse;
    friend bool operator==(const AdapterIdentity&, const AdapterIdentity&) = default;
};
AdapterIdentity adapter_identity(const backends::AdapterDescriptor& adapter);

struct CableWatch {
    std::optional<platform::Receiver<backends::AdapterPresence>> probe;
    std::optional<AdapterIdentity> identity;
    std::optional<std::chrono::steady_clock::time_point> next_probe_at;
    std::uint8_t absent_count = 0;
};

// The one probe of the cable watch: sends one presence answer on the sender.
using PresenceProbe = std::function<void(backends::AdapterDescriptor, platform::Sender<backends::AdapterPresence>)>;

struct AdaptersState : backends::AdapterState {
    // The one owner of the JTAG cable: each user keeps its token beside its own job.
    backends::CableLease cable_lease;
    std::optional<backends::ChainJob> idcode_check_job;  // holds the lease as a chain read
    // The running chain identification was asked for by Start Scan.
    bool scan_after_idcode_check = false;
    std::optional<std::string> chain_result;  // the last chain or JTAG fault text
    CableWatch cable_watch;
    PresenceProbe presence_probe;
    // The read-only environment check of the Environment Check window.
    backends::EnvironmentCheckState environment_check;
};

}  // namespace qv::app
