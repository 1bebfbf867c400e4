#pragma once
// Clear Waveform: the confirmed clear-all of the main waveform and the answer to its prompt.

#include <cstdint>

namespace qv::app {

class MainApp;

// The clear-all prompt's buttons (the title bar's close counts as Cancel).
enum class ClearPromptChoice : std::uint8_t { None = 0, Cancel = 1, ClearAll = 2 };

// The confirmed clear-all of the main waveform (stops a running capture first).
void clear_waveform_history(MainApp& app);

}  // namespace qv::app
