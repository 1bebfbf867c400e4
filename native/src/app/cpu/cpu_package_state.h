#pragma once
// The CPU Boundary I/O package's run state beside the paired profile: the JTAG trace, the CPU
// waveform's store, worker slot and counters, the last local I/O snapshot and the package
// view's strip cache.

#include "app/cpu/cpu_capture_store.h"
#include "app/cpu/cpu_jtag_trace.h"
#include "backends/backend.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

// One observable I/O of the last local snapshot.
struct CpuIoSnapshotRow {
    std::string name;
    std::uint32_t cell = 0;
    std::uint8_t value = 0;  // 0 or 1
};

// The running CPU waveform worker's rate and buffer figures.
struct CpuScanStats {
    double rate = 0.0;  // scans per second
    std::uint64_t buffered = 0;
    std::uint64_t capacity = 0;
    std::uint64_t dropped = 0;
    friend bool operator==(const CpuScanStats&, const CpuScanStats&) = default;
};

// What a CPU waveform worker hands back when it is joined.
struct CpuWaveformEnd {
    bool ended_normally = false;  // false: it terminated or the FTDI state could not be confirmed
    std::vector<CpuJtagEvent> steps;
    std::vector<std::uint32_t> idcodes;  // TDO order; empty when none was obtained
    backends::LinkPtr link;              // the FTDI device, handed back when it ended normally
    CpuScanStats stats;
    std::uint64_t sample_frames = 0;
};

// The CPU waveform worker as the window holds it; joining it ends it.
class CpuWaveformTask {
public:
    virtual ~CpuWaveformTask() = default;
    virtual CpuWaveformEnd join() = 0;
};

// One computed activity strip: a byte per pixel column.
struct CpuStripEntry {
    std::vector<std::uint8_t> columns;
    std::size_t signal = 0;
    std::uint32_t width = 0;
};

struct CpuStripCache {
    std::vector<CpuStripEntry> entries;  // oldest first, at most 32
    std::uint64_t received = 0;          // the store's count at the last rebuild
    std::optional<std::chrono::steady_clock::time_point> rebuild_deadline;
};

struct CpuPackageState {
    CpuJtagTrace trace;
    std::optional<std::uint32_t> tck_hz;  // actual TCK of the CPU attempt
    std::uint64_t sample_frames = 0;
    CpuScanStats scan_stats;
    std::optional<CpuCaptureStore> waveform;
    std::vector<CpuIoSnapshotRow> io_snapshot;
    bool id_discovery_running = false;
    bool waveform_status_is_error = false;
    std::unique_ptr<CpuWaveformTask> waveform_task;  // present while the worker runs
    CpuStripCache strip_cache;
};

}  // namespace qv::app
