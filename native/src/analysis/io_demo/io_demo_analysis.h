#pragma once
// The acceptance analysis of the "qm_io_demo" design on a DE1-SoC board
// ("quellmar.qm_io_demo_analysis.v1"): source, device model, one clean segment of at least
// 10 s, the mapping of the design's eleven signals, then the sampled constants and clock
// activity. Pure: every problem becomes a verdict or a reason; hardware acceptance is always
// NOT_PROVEN.

#include "backends/adapter_descriptor.h"
#include "backends/chain_report.h"
#include "model/capture_segment_meta.h"
#include "model/history_sample.h"
#include "model/jtag_device.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::analysis::io_demo {

enum class IoDemoSignalKind : std::uint8_t { Input, Output, Bidir };

struct IoDemoSignal {
    std::string_view name;
    std::string_view pad;
    IoDemoSignalKind kind;
    std::uint32_t input_cell;    // inputs and bidirs
    std::uint32_t output_cell;   // outputs and bidirs
    std::uint32_t control_cell;  // outputs and bidirs
};

inline constexpr std::array<IoDemoSignal, 11> kIoDemoSignals{{
    {"reset_n", "AA14", IoDemoSignalKind::Input, 1278, 0, 0},
    {"io_release", "AB12", IoDemoSignalKind::Input, 1413, 0, 0},
    {"gpio_in_1", "AG26", IoDemoSignalKind::Input, 1035, 0, 0},
    {"gpio_in_0", "AH24", IoDemoSignalKind::Input, 1152, 0, 0},
    {"gpio_out_1", "AH18", IoDemoSignalKind::Output, 0, 1202, 1201},
    {"gpio_out_0", "AH17", IoDemoSignalKind::Output, 0, 1205, 1204},
    {"gpio_io_1", "AF16", IoDemoSignalKind::Bidir, 1224, 1226, 1225},
    {"gpio_io_0", "AG17", IoDemoSignalKind::Bidir, 1236, 1238, 1237},
    {"i2c_m_scl", "AC18", IoDemoSignalKind::Bidir, 1158, 1160, 1159},
    {"spi_m_sclk", "AD17", IoDemoSignalKind::Output, 0, 1151, 1150},
    {"sg_m_clock", "AK19", IoDemoSignalKind::Bidir, 1176, 1178, 1177},
}};

inline constexpr std::uint64_t kIoDemoMinSpanUs = 10'000'000;
inline constexpr std::string_view kIoDemoSource = "usb-blaster-quartus-microseconds";

struct IoDemoInputs {
    bool scan_running = false;
    std::span<const model::CaptureSegment> segments;  // oldest first
    const model::CaptureSegmentMeta* acquisition = nullptr;
    const std::optional<model::JtagDevice>* acquisition_model = nullptr;  // the copy taken at acquisition
    const model::JtagDevice* device = nullptr;  // none with an empty device list
    std::string_view source_label;
    std::span<const model::HistorySample> samples;  // the retained validation samples, in time order
    const backends::AdapterDescriptor* adapter = nullptr;
    const backends::ChainScanReport* chain = nullptr;
    std::uint64_t dropped_samples = 0;
    std::uint64_t generated_at_unix_ms = 0;
};

// "0x"/"0X" then 1 to 8 hexadecimal digits; anything else is no value.
std::optional<std::uint32_t> parse_hex_idcode(std::string_view text);
// Name "SAMPLE", opcode "0000000101", value 5, exactly.
bool is_expected_sample_opcode(const model::JtagInstruction& instruction);

nlohmann::json analyze_io_demo_capture(const IoDemoInputs& inputs);

}  // namespace qv::analysis::io_demo
