#pragma once
// What the Waveform Converter window asks of the application in one frame, and the frame's
// steps around the window: take the job's message first, then carry out what was clicked.

#include <string>

namespace qv::app {

class MainApp;

struct ConverterRequests {
    bool choose_source = false;  // "Choose source file…"
    bool convert = false;        // "Convert to new file…"
    bool legacy_csv = false;     // "Export .CSV" of the current view
    bool legacy_vcd = false;     // "Export .VCD" of the current view
};

// True while the window is to be drawn this frame; applies the job's message and picks the
// default output format first.
bool begin_converter_frame(MainApp& app);
// The dialogs in front of the jobs and exports, then the jobs themselves.
void run_converter_requests(MainApp& app, const ConverterRequests& requests);

}  // namespace qv::app
