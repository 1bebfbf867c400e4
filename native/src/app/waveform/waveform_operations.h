#pragma once
// The main waveform's clear-all and its screenshot report.
// Each takes the application it acts on; the subsystem's state is its MainApp member.

#include "base/result.h"

#include <filesystem>
#include <string>

namespace qv::app {

class FrameContext;
class MainApp;

// Waveform screenshot report: the request (the metadata path, or the refusal's text) and the
// per-frame step, run after the central page is laid out, that takes and writes the screenshot.
Result<std::filesystem::path, std::string> request_waveform_screenshot_report(MainApp& app, const std::filesystem::path& output, bool cpu_package);
void finish_waveform_screenshot_report(MainApp& app, FrameContext& ctx);
// The confirmed clear-all of the main waveform (stops a running capture first).
void clear_waveform_history(MainApp& app);

}  // namespace qv::app
