#pragma once
// The CPU package waveform view's decisions: which of its messages or displays shows, which
// signals the activity table lists, and the texts of its statistics lines and cells.

#include "app/cpu/cpu_capture_store.h"
#include "app/cpu/cpu_package_state.h"
#include "app/view/package_ball.h"
#include "cpu_models/cpu_profile.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app::view {

enum class CpuWaveformDisplay { Imported, NoProfile, SingleTap, NoData, Activity };
CpuWaveformDisplay cpu_waveform_display(bool imported, const cpu_models::CpuProfile* profile, bool store_present);
// The grey message of the cases without a display.
std::string_view cpu_waveform_message(CpuWaveformDisplay display);

inline constexpr std::size_t CPU_WAVEFORM_UNFILTERED_ROWS = 64;

struct ListedSignal {
    std::string_view name;
    std::uint32_t cell = 0;
    std::size_t index = 0;
    std::uint64_t transitions = 0;
};
struct SignalListing {
    std::vector<ListedSignal> rows;
    bool filtered = false;
};
// With a filter (trimmed): every I/O whose name holds it, ASCII case aside, in profile order.
// Without: the toggling ones, most transitions first (ties by index), at most 64.
SignalListing list_cpu_signals(std::span<const cpu_models::CpuObservableIo> io, const CpuCaptureStore* store,
                               std::string_view filter);

// "Showing {filtered} / {observable_count} observable I/O{filter}".
std::string showing_text(const SignalListing& listing, std::size_t observable_count, bool chinese);
// "scan/s 0  buffer 0/0  dropped 0  ring 0/0  overwritten 0  RAM 0.00 MiB".
std::string statistics_line(const CpuScanStats& stats, const CpuCaptureStore& store);
// "signals {signals}  received {received}  host span {span} us  latest scan #{scan}".
std::string store_summary_text(const CpuCaptureStore& store, bool chinese);

struct NowCell {
    std::string_view text;
    Rgba colour;
};
NowCell now_cell(const CpuCaptureStore& store, std::size_t signal);

}  // namespace qv::app::view
