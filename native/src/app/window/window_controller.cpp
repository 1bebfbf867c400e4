// The window's members that change more than one field.
#include "app/window/window_controller.h"

namespace qv::app {

void WindowController::open_details(DetailsSection section) {
    state_.details_section = section;
    state_.details_open = true;
}

void WindowController::open_setup_guide() {
    state_.setup_guide_requested = true;
    state_.setup_guide_active = true;
    state_.central_tab = CentralTab::Waveform;
}

void WindowController::request_close() {
    state_.close_confirmed = true;
    state_.close_window_requested = true;
}

bool WindowController::take_close_request() {
    const bool requested = state_.close_window_requested;
    state_.close_window_requested = false;
    return requested;
}

bool WindowController::take_load_dialog_request() {
    const bool requested = state_.load_dialog_requested;
    state_.load_dialog_requested = false;
    return requested;
}

}  // namespace qv::app
