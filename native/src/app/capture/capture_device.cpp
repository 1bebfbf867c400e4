// The device a capture reads: the selected device model. Kept for callers not yet moved to
// ModelController::selected_device.
#include "app/main_app.h"

namespace qv::app {

model::JtagDevice& selected_device(MainApp& app) { return app.model().selected_device(); }

const model::JtagDevice& selected_device(const MainApp& app) { return app.model().selected_device(); }

}  // namespace qv::app
