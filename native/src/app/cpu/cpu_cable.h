#pragma once
// The CPU package's view of the rest of the window: the facts its page's rules read (the adapter
// connection, the capture, the chain read, the package record, the language) and the adapter
// connection it hands back or drops when its waveform worker ends.

#include "backends/adapter_descriptor.h"
#include "backends/backend.h"
#include "backends/chain_report.h"

#include <optional>

namespace qv::app {

struct CpuPackageContext {
    std::optional<backends::AdapterKind> connected_adapter;
    bool capture_running = false;
    bool scan_session_active = false;
    bool chain_scan_running = false;
    const backends::ChainScanReport* chain = nullptr;
    bool package_installed = false;
    bool chinese = false;
};

// The adapter connection as a CPU waveform worker leaves it.
class CpuCableOwner {
public:
    virtual ~CpuCableOwner() = default;
    // A normal end hands the FTDI device back to the connection.
    virtual void take_back(backends::LinkPtr link) = 0;
    // The FTDI state could not be confirmed: the adapter is disconnected.
    virtual void disconnect() = 0;
};

}  // namespace qv::app
