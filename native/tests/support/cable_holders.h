#pragma once
// Busy states set up by hand on a headless MainApp: a user of the JTAG cable holds the lease
// where the application keeps that user's token, as the busy rules read it.

#include "app/main_app.h"
#include "support/controller_state.h"
#include "support/cpu_package_state.h"
#include "backends/cable_lease.h"

namespace qv::test {

// The holder's token, or an empty one when the cable is held already.
inline backends::CableLeaseToken lease_for(app::MainApp& app, backends::CableHolder holder) {
    auto lease = qv::test::adapters_state(app).cable_lease.take(holder);
    return lease ? std::move(lease).value() : backends::CableLeaseToken{};
}

// A capture (which then reads as running, with no session behind it), a chain read (a job that
// never answers) or a CPU package job or waveform takes the cable.
inline void hold_cable(app::MainApp& app, backends::CableHolder holder) {
    using backends::CableHolder;
    switch (holder) {
        case CableHolder::Capture:
            qv::test::capture_state(app).cable_lease = lease_for(app, holder);
            qv::test::capture_state(app).scan_running = true;
            return;
        case CableHolder::ChainRead:
            qv::test::adapters_state(app).idcode_check_job.emplace(platform::make_bounded_channel<backends::ChainReadMessage>(1).second,
                                                  lease_for(app, holder));
            return;
        case CableHolder::CpuPackageJob: cpu_state(app).cpu_task_lease = lease_for(app, holder); return;
        case CableHolder::CpuWaveform: cpu_state(app).cpu_waveform_lease = lease_for(app, holder); return;
        case CableHolder::McuDebug:
        case CableHolder::HpsRelay:
        case CableHolder::De1BoardControl: break;  // no slot in the application yet: hold the token in the test
    }
}

// Gives the cable back from wherever hold_cable() put it.
inline void free_cable(app::MainApp& app) {
    qv::test::capture_state(app).scan_running = false;
    qv::test::capture_state(app).cable_lease.give_back();
    qv::test::adapters_state(app).idcode_check_job.reset();
    cpu_state(app).cpu_task_lease.give_back();
    cpu_state(app).cpu_waveform_lease.give_back();
}

}  // namespace qv::test
