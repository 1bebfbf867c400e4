#pragma once
// What the top toolbar shows: the primary button's face, the Resolution readout and the
// Cable and device button's two texts. Pure functions of the frame's application facts.

#include "backends/adapter_descriptor.h"
#include "model/history_sample.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app::view {

// A button's English label (shown through translate), whether it acts, and its English tooltip.
struct ButtonFace {
    std::string_view label;
    bool enabled = true;
    std::string_view tooltip;
    friend bool operator==(const ButtonFace&, const ButtonFace&) = default;
};

struct PrimaryButtonInputs {
    bool idcode_check_running = false;
    bool adapter_connected = false;
    bool capture_running = false;
    bool cpu_busy = false;
    bool waveform_file_running = false;  // a recording save or load: no capture may start meanwhile
};

// Connect, Checking ID..., Stop Scan or Start Scan.
ButtonFace primary_button(const PrimaryButtonInputs& in);

// The workflow stages at which the primary button, or the cable list, is the user's next step.
bool primary_button_is_next_step(int workflow_stage);

// The readout looks at no more than this many of the latest capture's samples.
inline constexpr std::size_t RESOLUTION_WINDOW = 4096;

// The average time between the latest capture's retained samples (those not before the last
// segment's start, of them the last RESOLUTION_WINDOW), counting only pairs whose time grows;
// nothing when no such pair exists. `samples` are in time order.
std::optional<double> latest_average_interval_us(const std::deque<model::HistorySample>& samples,
                                                 const std::vector<model::CaptureSegment>& segments);

// "250 µs", "1.00 ms", "1.50 s": the unit is chosen on the unrounded average.
std::string interval_text(double average_us);

// "Resolution 1.00 ms", or "Resolution —" without a measurement.
std::string resolution_readout_text(bool chinese, std::optional<double> average_us);

// The Cable and device button's adapter section: "Not connected" or the connected adapter.
std::string cable_adapter_text(bool chinese, const std::optional<backends::AdapterDescriptor>& connected);

// Its device section: the device's name, or for the built-in demonstration and placeholder
// devices "Demo device" once samples exist and "No device" before.
std::string cable_device_text(bool chinese, std::string_view device_id, std::string_view device_name,
                              std::uint64_t samples_appended);

}  // namespace qv::app::view
