#pragma once
// A workspace file (.qmworkspace): a whole bench set-up without its samples. The record as read
// (every missing field at its default) or about to be written; what the values mean to the
// running program is decided by the loader.

#include "formats/workspace/preferences.h"
#include "model/bus_group.h"
#include "model/jtag_device.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::formats::workspace {

inline constexpr std::string_view kWorkspaceSchema = "quellmar.workspace.v2";
inline constexpr std::uint32_t kWorkspaceVersion = 2;

struct WorkspaceFile {
    std::string schema;  // empty in files of the earlier format
    std::uint32_t version = 0;
    std::vector<model::JtagDevice> devices;
    std::uint64_t selected_device = 0;
    std::uint32_t tck_hz = 0;
    std::uint64_t sample_interval_us = 1000;
    std::uint64_t scan_batch_size = 0;
    std::uint64_t scan_buffer_capacity = 0;
    std::string bsdl_folder;  // where the chain's other TAPs' BSDLs are looked up; empty: nowhere
    WaveformPreferences waveform = [] {
        WaveformPreferences absent;
        absent.micros_per_div = kWaveformMicrosPerDivWhenAbsent;
        return absent;
    }();
    TerminalPreferences terminal;
    // Signal keys of the pins to show; only earlier files hold them, and they are never written.
    std::vector<std::string> selected_signals;
    std::vector<model::BusGroup> bus_groups;
};

}  // namespace qv::formats::workspace
