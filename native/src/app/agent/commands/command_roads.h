#pragma once
// What the agent reaches of the subsystems the window still holds as plain states: the states
// and their operations, which are functions over the whole window. MainApp implements it
// (app/startup/main_app_roads.h); a member gives way to a call on a controller once its
// subsystem has one.

#include "app/capture/capture_roads.h"
#include "app/workspace/pin_assignment_report.h"
#include "base/result.h"
#include "formats/pins/pin_assignments.h"
#include "model/jtag_device.h"
#include "platform/atomic_file.h"
#include "recording/load_job.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace qv::app::agent_commands {

class CommandRoads {
public:
    CommandRoads() = default;
    CommandRoads(const CommandRoads&) = delete;
    CommandRoads& operator=(const CommandRoads&) = delete;
    virtual ~CommandRoads() = default;

    // The first-run agreement still waits for the user.
    virtual bool agreement_pending() const = 0;

    // What a capture step reads from and tells the window (the selected device, the waveform
    // files, the CPU package, the tabs), for the adapter and capture controllers' calls.
    virtual const CaptureRoads& capture_roads() const = 0;

    // The CPU Boundary I/O package.
    virtual void stop_cpu_waveform(std::string_view base) = 0;

    // Device files and projects.
    virtual std::pair<std::string, std::size_t> apply_imported_bsdl(model::JtagDevice device, bool replace_same_name) = 0;
    virtual PinAssignmentReport apply_pin_assignment(const std::filesystem::path& source,
                                                     std::span<const formats::pins::PinAssignment> entries) = 0;
    virtual Result<nlohmann::json, std::string> import_topjtag_project(const std::filesystem::path& path) = 0;

    // Waveform files and screenshots.
    virtual std::optional<std::string> request_waveform_load(const std::filesystem::path& path,
                                                             recording::WaveformLoadTarget target) = 0;
    virtual std::optional<std::string> start_recording_save(const std::filesystem::path& path,
                                                            platform::ExistingTarget existing) = 0;
    virtual Result<std::uint64_t, std::string> export_waveform_file(bool vcd, const std::filesystem::path& path,
                                                                    platform::ExistingTarget existing) = 0;
    virtual Result<std::filesystem::path, std::string> request_waveform_screenshot_report(const std::filesystem::path& output,
                                                                                          bool cpu_package) = 0;
};

}  // namespace qv::app::agent_commands
