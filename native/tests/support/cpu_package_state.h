#pragma once
// The CPU package's state arranged by hand on a headless MainApp: this release's hardware never
// produces a paired profile, a worker, a store or a snapshot, so tests set them directly.

#include "app/cpu/cpu_controller.h"
#include "app/main_app.h"

namespace qv::app {

struct CpuControllerTestAccess {
    static CpuState& state(CpuController& cpu) { return cpu.state_; }
};

}  // namespace qv::app

namespace qv::test {

inline app::CpuState& cpu_state(app::MainApp& app) { return app::CpuControllerTestAccess::state(app.cpu()); }

}  // namespace qv::test
