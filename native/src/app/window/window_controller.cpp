// The window's members that change more than one field.
#include "app/window/window_controller.h"

namespace qv::app {

void WindowController::open_details(DetailsSection section) {
    state_.details_section = section;
    state_.details_open = true;
}

// The watch is reset whether the request is set or ended, so a new request never starts from what
// an earlier one left in it.
void WindowController::set_setup_guide_requested(bool requested) {
    state_.setup_guide_requested = requested;
    state_.setup_guide_watch = {};
}

void WindowController::open_setup_guide() {
    set_setup_guide_requested(true);
    state_.setup_guide_active = true;
    state_.central_tab = CentralTab::Waveform;
}

// Does nothing without a request, so the watch is only consulted while one stands.
void WindowController::follow_waveform(std::uint64_t samples, bool capture_running) {
    if (!state_.setup_guide_requested) return;
    if (!view::keep_setup_guide_request(state_.setup_guide_watch, samples, capture_running)) set_setup_guide_requested(false);
}

// Without a sequence the old focus is dropped and a scroll still pending from an earlier call is
// cancelled.
void WindowController::open_system_log_at(std::optional<std::uint64_t> sequence) {
    state_.system_log_open = true;
    state_.log_focus = sequence;
    state_.log_scroll_pending = sequence.has_value();
}

void WindowController::request_close() {
    state_.close_confirmed = true;
    state_.close_window_requested = true;
}

// Reading clears the request, so one request gives true once; `close_confirmed` stays set.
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
