#pragma once
// The CPU Boundary I/O package page's decisions: which steps and controls are enabled, the
// colours of its two message lines, the attempt summary read from the JTAG trace, and the rows
// of the detection block and of the paired profile's summary.

#include "app/cpu/cpu_jtag_trace.h"
#include "app/cpu/cpu_release.h"
#include "app/view/package_ball.h"
#include "backends/chain_report.h"
#include "cpu_models/cpu_profile.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app::view {

// One meaning per colour on the CPU pages.
inline constexpr Rgba CPU_LIGHT_GREEN{144, 238, 144, 255};  // done or present
inline constexpr Rgba CPU_YELLOW{255, 255, 0, 255};         // caution or incomplete
inline constexpr Rgba CPU_LIGHT_RED{255, 128, 128, 255};    // failed
inline constexpr Rgba CPU_LIGHT_BLUE{173, 216, 230, 255};   // running
inline constexpr Rgba CPU_GRAY{160, 160, 160, 255};         // not available or not yet done

Rgba result_colour(CpuJtagResult result);

struct CpuPanelInputs {
    bool release_enabled = cpu_boundary_io_release_enabled;
    const cpu_models::CpuProfile* profile = nullptr;
    std::span<const std::uint32_t> observed_idcodes;
    bool single_tap_paired = false;
    bool adapter_connected = false;
    std::optional<std::uint32_t> actual_tck_hz;  // of the open connection
    std::optional<std::uint32_t> cpu_tck_hz;     // of the last CPU attempt
    bool capture_running = false;
    bool scan_session_active = false;
    bool chain_scan_running = false;
    bool bsdl_selection_running = false;
    bool validation_running = false;
    bool waveform_running = false;
    bool id_discovery_running = false;
    bool compliance_confirmed = false;
    bool waveform_status_is_error = false;
    bool waveform_present = false;
    bool waveform_has_samples = false;
    bool imported_waveform_present = false;
    bool snapshot_has_rows = false;
    const backends::ChainScanReport* chain = nullptr;
    const std::deque<CpuJtagEvent>* events = nullptr;
};

bool cpu_operation_running(const CpuPanelInputs& in);

struct StepButton {
    std::string_view label;
    bool enabled = false;
    std::string_view hover;  // shown only while enabled
};
StepButton read_id_step(const CpuPanelInputs& in);
StepButton import_bsdl_step(const CpuPanelInputs& in);
StepButton verify_topology_step(const CpuPanelInputs& in);
StepButton snapshot_step(const CpuPanelInputs& in);
bool clear_local_data_enabled(const CpuPanelInputs& in);

// The CPU waveform buttons.
bool start_waveform_enabled(const CpuPanelInputs& in);
bool stop_waveform_enabled(const CpuPanelInputs& in);
bool clear_waveform_enabled(const CpuPanelInputs& in);

Rgba waveform_status_colour(const CpuPanelInputs& in);
Rgba step_message_colour(const CpuPanelInputs& in);

// Read from the trace, newest first, only while a validation or waveform task runs.
struct AttemptSummary {
    std::optional<CpuJtagResult> identification;
    bool no_standard_idcode = false;
    std::optional<CpuJtagStage> failing_precheck;
    bool sample_transfer_failed = false;
    bool precheck_passed = false;
};
AttemptSummary attempt_summary(const std::deque<CpuJtagEvent>& events, bool task_running);

// "6.000 MHz (6000000 Hz)".
std::string tck_text(std::uint32_t hz);

struct LabelledValue {
    std::string label;
    std::string value;
    std::optional<Rgba> colour;  // none: the default text colour
    bool monospace = false;
};
std::vector<LabelledValue> detection_rows(const CpuPanelInputs& in, const AttemptSummary& summary, bool chinese);
// Label and monospace value of each row of the paired profile's summary grid.
std::vector<LabelledValue> profile_summary_rows(const cpu_models::CpuProfile& profile, std::span<const std::uint32_t> observed,
                                                bool chinese);

}  // namespace qv::app::view
