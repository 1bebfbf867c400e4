#pragma once
// A scripted bench session for the program's own GUI tests: after each frame it does what a
// user does with the toolbar (import a BSDL, connect the first listed cable, Start Scan, Stop
// Scan, Save), so the real window, frame loop and workers run a whole capture. Inert unless
// QV_TEST_CAPTURE_BSDL names a BSDL file:
//   QV_TEST_CAPTURE_BSDL=<path>      the device to capture
//   QV_TEST_CAPTURE_SAMPLES=<n>      stop once this many samples are retained (default 200)
//   QV_TEST_CAPTURE_SAVE=<qm path>   save the capture there after the stop

#include "app/main_app.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qv::testing {

class BenchSession {
public:
    static BenchSession from_environment();

    bool active() const { return bsdl_.has_value(); }
    // Moves the session on by one step after a frame; true once it has nothing left to do.
    bool after_frame(app::MainApp& app);
    nlohmann::ordered_json report() const { return report_; }

private:
    enum class Stage : std::uint8_t { Setup, Capturing, Saving, Done };
    void finish(app::MainApp& app, std::string error = {});

    std::optional<std::filesystem::path> bsdl_;
    std::uint64_t samples_wanted_ = 200;
    std::optional<std::filesystem::path> save_to_;
    Stage stage_ = Stage::Setup;
    nlohmann::ordered_json report_ = nlohmann::ordered_json::object();
};

}  // namespace qv::testing