#pragma once
// The capture status row at the bottom of the main window: which state the capture is in and
// how it is shown, the log toggle's text, and the statistics line of the waveform tab.

#include "activity/activity_log.h"
#include "capture/waveform_history.h"
#include "waveform/palette.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::waveform {

enum class CaptureState : std::uint8_t { Live = 0, Replay = 1, Demo = 2, Stopped = 3, NoData = 4 };

struct CaptureStateInputs {
    bool scan_running = false;
    std::string_view waveform_source;  // "empty", "generated-test", a hardware source, "recording-file…"
    std::uint64_t retained_samples = 0;
};

// Live, then Replay, Demo, Capture stopped and No data, in that order of precedence.
CaptureState capture_state(const CaptureStateInputs& in);

// English, shown through translate.
std::string_view capture_state_label(CaptureState state);
Rgba capture_state_dot(CaptureState state);

// The grey text after the label: the adapter of a live capture ("name [serial]"), the file of
// a replay ("recording" when none is kept); none for the other states.
struct CaptureStateDetailInputs {
    std::optional<std::string> adapter_name;
    std::optional<std::string> adapter_serial;
    std::optional<std::string> replay_file_name;
};
std::optional<std::string> capture_state_detail(CaptureState state, const CaptureStateDetailInputs& in);

// Samples the capture store holds: in RAM, queued to the disk cache and written to it.
std::uint64_t retained_sample_count(const capture::WaveformHistory& store);

// The sources whose samples carry hardware timestamps; only they offer the Capture Quality menu.
bool is_hardware_timestamp_source(std::string_view waveform_source);

// Warnings and errors logged after the last-seen mark, counted from the newest entry back.
std::size_t unseen_log_alerts(const activity::ActivityLog& log, std::uint64_t seen_sequence);

struct LogToggleLook {
    char32_t glyph = 0;
    std::string text;  // "Log" already translated, with the count when there is one
    Rgba colour;
    std::string_view tooltip;  // English, shown through translate
};
LogToggleLook log_toggle_look(bool drawer_open, std::size_t unseen_alerts, bool chinese);

// A rate as a whole count: negative or NaN gives 0, beyond 64 bits the largest value.
std::uint64_t rate_count(double per_second);

struct CaptureStatistics {
    double scans_per_second = 0.0;
    double effective_samples_per_second = 0.0;
    std::uint64_t buffered_samples = 0;
    std::uint64_t buffer_capacity = 0;
    std::uint64_t dropped_samples = 0;
    bool scan_paused = false;
};

struct StatisticsLine {
    std::string text;
    Rgba colour;  // red while anything was dropped
};
StatisticsLine statistics_line(const CaptureStatistics& stats, std::uint64_t retained_samples, float render_fps,
                               bool chinese);

// The end of the status row while a recording is saved or loaded: "Saving 40%" over a bar.
struct FileJobProgress {
    bool saving = false;  // else loading
    std::uint8_t percent = 0;
    std::string path;
};
struct ProgressLine {
    std::string text;
    float fraction = 0.0f;  // at most 1
};
ProgressLine progress_line(const FileJobProgress& job, bool chinese);

// Takes the store's first disk-cache failure into the view's notice; a notice already shown stays.
void note_cache_failure(const capture::WaveformHistory& store, std::optional<std::string>& notice);

}  // namespace qv::waveform
