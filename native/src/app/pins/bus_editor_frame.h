#pragma once
// The Bus menu's gate in the frame: the menu works only while no recording is being saved or
// loaded.

namespace qv::app {

inline bool bus_menu_enabled(bool recording_save_pending, bool recording_load_pending) {
    return !recording_save_pending && !recording_load_pending;
}

}  // namespace qv::app
