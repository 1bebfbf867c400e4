#pragma once
// What the agent reaches of the subsystems the window still holds as plain states: the states
// and their operations, which are functions over the whole window. MainApp implements it
// (app/startup/main_app_roads.h); a member gives way to a call on a controller once its
// subsystem has one.

#include "app/adapters/adapters_state.h"
#include "app/adapters/busy_operations.h"
#include "app/capture/capture_state.h"
#include "app/workspace/pin_assignment_report.h"
#include "backends/backend_errors.h"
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

    virtual AdaptersState& adapters() = 0;
    virtual const AdaptersState& adapters() const = 0;
    virtual CaptureState& capture() = 0;
    virtual const CaptureState& capture() const = 0;
    // The first-run agreement still waits for the user.
    virtual bool agreement_pending() const = 0;

    virtual BusyOperations busy_operations() const = 0;

    // Adapters and the chain.
    virtual std::size_t refresh_adapters() = 0;
    virtual void log_ftdi_driver_warning() = 0;
    virtual Result<std::string, backends::ConnectError> connect_adapter() = 0;
    virtual Result<std::string, backends::DisconnectError> disconnect_adapter() = 0;
    virtual void check_physical_idcode() = 0;

    // The capture.
    virtual std::optional<backends::CaptureStartError> refuse_unshiftable_register() = 0;
    virtual void start_scan() = 0;
    virtual bool cancel_scan_start(std::string_view text) = 0;
    virtual void stop_scan(std::string_view log_text, std::string_view display_text) = 0;

    // The CPU Boundary I/O package.
    virtual void stop_cpu_waveform(std::string_view base) = 0;

    // The HPS debug port of the CPU Debug tab.
    virtual std::optional<std::string> hps_chain_cable() const = 0;
    virtual std::optional<std::string_view> check_hps_debug_read_allowed() const = 0;
    virtual Status<std::string_view> start_hps_debug_read() = 0;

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
