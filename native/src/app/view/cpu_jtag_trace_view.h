#pragma once
// The engineering JTAG trace's table: the values worked out once per frame from the package's
// state, and each row's cells. The row's operation text follows the present profile and IDs,
// not those of the time the step was recorded.

#include "app/cpu/cpu_jtag_trace.h"
#include "backends/adapter_descriptor.h"
#include "cpu_models/cpu_profile.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv::app::view {

struct TraceFrameValues {
    std::size_t expected_tap_count = 0;
    std::uint32_t ir_bits = 0;
    std::uint32_t bsr_bits = 0;
    std::size_t observable_io = 0;
    std::string bsdl = "not loaded";
    std::string entity = "not loaded";
    std::string expected_records = "not loaded";
    std::string actual;  // the IDCODEs read, "none" without
    std::size_t id_count = 0;
    std::string tck = "unknown";
    std::optional<std::string_view> adapter_family;  // none: no adapter connected
    std::uint64_t sample_frames = 0;
};

TraceFrameValues trace_frame_values(const cpu_models::CpuProfile* profile, std::span<const std::uint32_t> observed,
                                    std::optional<backends::AdapterKind> adapter, std::optional<std::uint32_t> tck_hz,
                                    std::uint64_t sample_frames);

// "128 / 128 events".
std::string trace_count_text(std::size_t events);
// "+    1.234 ms".
std::string event_time_text(std::uint64_t time_us);
// The bit count, or an em dash.
std::string event_bits_text(std::optional<std::uint32_t> bits);
// What the step did, got and expected; `ring` is searched for the IDCODE RX text.
std::string operation_text(const CpuJtagEvent& event, const TraceFrameValues& values, const std::deque<CpuJtagEvent>& ring);

}  // namespace qv::app::view
