#pragma once
// The CPU package's road to the adapter connection, and the facts of the rest of the window its
// page reads: the connected adapter, the capture, the chain read, the package record and the
// language.

#include "app/cpu/cpu_cable.h"

namespace qv::app {

class MainApp;

// Hands a CPU waveform worker's FTDI device back to the connection, or disconnects the adapter.
class CpuCableRoad final : public CpuCableOwner {
public:
    explicit CpuCableRoad(MainApp& app) : app_(app) {}
    void take_back(backends::LinkPtr link) override;
    void disconnect() override;

private:
    MainApp& app_;
};

CpuPackageContext cpu_package_context(const MainApp& app);

}  // namespace qv::app
