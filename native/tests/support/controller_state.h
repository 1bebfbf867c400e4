#pragma once
// Tests set up a controller's condition by hand: the state the adapters and the capture own,
// reached through their one test door.

#include "app/main_app.h"

namespace qv::app {

struct ControllerStateAccess {
    static app::AdaptersState& state(app::AdaptersController& adapters) { return adapters.state_; }
    static app::CaptureState& state(app::CaptureController& capture) { return capture.state_; }
    static const app::AdaptersState& state(const app::AdaptersController& adapters) { return adapters.state_; }
    static const app::CaptureState& state(const app::CaptureController& capture) { return capture.state_; }
};

}  // namespace qv::app

namespace qv::test {

inline app::AdaptersState& adapters_state(app::MainApp& app) { return app::ControllerStateAccess::state(app.adapters()); }
inline app::CaptureState& capture_state(app::MainApp& app) { return app::ControllerStateAccess::state(app.capture()); }
inline const app::AdaptersState& adapters_state(const app::MainApp& app) { return app::ControllerStateAccess::state(app.adapters()); }
inline const app::CaptureState& capture_state(const app::MainApp& app) { return app::ControllerStateAccess::state(app.capture()); }

}  // namespace qv::test
