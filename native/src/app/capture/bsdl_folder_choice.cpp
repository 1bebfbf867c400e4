// The BSDL folder of Settings chosen with the program's folder chooser.
#include "app/capture/capture_controller.h"

#include "platform/open_dialog.h"

namespace qv::app {

void CaptureController::choose_bsdl_folder() {
    platform::OpenDialogRequest request{"BSDL folder", {}};
    request.folder = true;
    if (auto folder = platform::show_open_dialog(request)) state_.settings.bsdl_folder = folder->string();
}

}  // namespace qv::app
