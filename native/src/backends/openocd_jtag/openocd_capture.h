#pragma once
// A boundary-scan capture through OpenOCD on the session's worker: SAMPLE is loaded once into
// the target device with `irscan` (OpenOCD puts every other device in BYPASS), then its boundary
// register is read with batched `drscan`s, one round trip per batch, into ScanBatch messages.
// EXTEST is never loaded. openocd exiting mid-capture ends the session by itself with the
// scans read so far delivered and a report naming how openocd ended.

#include <cstddef>

#include "backends/backend.h"
#include "backends/openocd_jtag/openocd_jtag_link.h"
#include "backends/scan_batch.h"
#include "backends/scan_session.h"

namespace qv::backends::openocd_jtag {

inline constexpr const char* kOpenOcdTimestampSource = "openocd-host-estimated";

// Starts the capture of the device at `position` (1-based, from the TDI end) of the link's
// declared chain; `setup` holds its SAMPLE instruction and boundary register. The worker uses
// `link` until the session stops, so it must live that long: `owner` (the backend holding the
// link, when there is one) travels with the worker and comes back at the stop.
CaptureStart start_openocd_capture(OpenOcdJtagLink& link, std::size_t position, const ScanSetup& setup,
                                   LinkPtr owner = {});

}  // namespace qv::backends::openocd_jtag
