#pragma once
// Which device model is shown, and the File menu's device imports.
// Each takes the application it acts on; the subsystem's state is its MainApp member.

#include <cstddef>

namespace qv::app {

class MainApp;

// Shows another device model; the waveform of the previous one is cleared.
void select_device(MainApp& app, std::size_t index);
// File > Import BSDL and File > Apply LPF: ask for the file, then import it; nothing while busy.
void import_bsdl_dialog(MainApp& app);
void import_pin_assignment_dialog(MainApp& app);

}  // namespace qv::app
