#pragma once
// What the Details drawer shows: the capture's measured intervals, the connection, the selected
// pin and the agent bridge, each as rows of a label (English, shown through translate) and a
// final value text.

#include "backends/adapter_descriptor.h"
#include "backends/chain_report.h"
#include "model/history_sample.h"
#include "model/jtag_device.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app::view {

inline constexpr std::string_view MISSING_VALUE = "\xE2\x80\x94";  // "—"

struct DrawerRow {
    std::string_view label;
    std::string value;
    friend bool operator==(const DrawerRow&, const DrawerRow&) = default;
};

// The intervals between the latest capture segment's retained samples (of them the last 4,096),
// counting only pairs whose time grows.
struct CaptureIntervals {
    std::uint64_t count = 0;
    double mean_us = 0.0;
    std::uint64_t worst_us = 0;
    std::uint64_t best_us = 0;
};
CaptureIntervals latest_capture_intervals(const std::deque<model::HistorySample>& samples,
                                          const std::vector<model::CaptureSegment>& segments);

// Resolution, Worst interval, Best interval, Scan rate, Dropped.
std::vector<DrawerRow> capture_detail_rows(const CaptureIntervals& intervals, double scan_rate,
                                           std::uint64_t dropped_scans);

// The retained interval can change only while no capture runs.
bool retained_interval_enabled(bool scan_session_open, bool scan_running);

// Adapter, TCK, Device and one Chain row per device of the last chain read. `tck_mhz` is the
// clock's MHz text when the connected link sets its own clock.
std::vector<DrawerRow> connection_detail_rows(bool chinese, const std::optional<backends::AdapterDescriptor>& adapter,
                                              const std::optional<std::string>& tck_mhz, std::string_view device_name,
                                              const std::optional<backends::ChainScanReport>& chain);

// The selected pin's rows; nothing when no pin, or one past the list's end, is selected.
std::optional<std::vector<DrawerRow>> pin_detail_rows(bool chinese, const model::JtagDevice& device,
                                                      std::optional<std::size_t> selected_pin);

// Agent MCP and Activity; `since_last_activity` is how long ago an agent last made the
// application do something (nothing when no agent has yet).
std::vector<DrawerRow> agent_detail_rows(bool chinese, std::optional<std::uint16_t> running_port,
                                         std::optional<std::chrono::milliseconds> since_last_activity);

// The age of a recent command in whole seconds, right-aligned to four characters: "  12s".
std::string command_age_field(std::chrono::milliseconds age);

}  // namespace qv::app::view
