#pragma once
// The TopJTAG Probe project reader: the text of one .topprobe file and the file's stem become one
// device model per chain component (built with the BSDL reader's model-building steps), a short
// report per component and the counts of what could not be used. No state, files or hardware.

#include "base/result.h"
#include "model/jtag_device.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::formats::topprobe {

struct TopJtagComponent {
    std::uint64_t position = 0;
    std::string entity;
    std::optional<std::uint32_t> read_idcode;  // what the outside tool last read from the hardware
    std::uint64_t renamed_pins = 0;
    std::uint64_t waveform_pins = 0;
    std::optional<bool> idcode_matches_bsdl;  // none without a read IDCODE or without patterns
};

struct TopJtagProject {
    std::vector<model::JtagDevice> devices;
    std::vector<TopJtagComponent> components;  // parallel to devices
    std::optional<std::string> cable;
    std::uint64_t unmatched_nets = 0;
    std::uint64_t unmatched_signals = 0;
    std::uint64_t skipped_buses = 0;
    std::uint64_t skipped_watch = 0;
};

// The project, or the failure sentence (a component's failure begins "Chain component {n}: ").
Result<TopJtagProject, std::string> parse_topjtag_project(std::string_view text, std::string_view file_stem);

// The stem as a device id part: digits kept, letters lower-cased, anything else "-", outer "-"
// removed, at most 48 characters, "project" when nothing is left.
std::string project_slug(std::string_view file_stem);

}  // namespace qv::formats::topprobe
