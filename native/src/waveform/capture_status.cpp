/*
 * Turns capture inputs, store counters and log entries into the texts, colours and numbers of the
 * status row. One state is chosen first by precedence, and its label, dot colour and detail text
 * are then looked up from that single value, so the three agree as long as the caller passes the
 * same state to each. Counts are added with saturation and rates are converted with a range check,
 * so extreme input ends at a limit instead of wrapping. Nothing is kept between calls; the one
 * function with a side effect writes to a notice owned by the caller.
 */
#include "waveform/capture_status.h"

#include "base/fixed_decimals.h"

#include "base/saturating.h"
#include "i18n/translate.h"
#include "waveform/text_format.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::waveform {
namespace {

constexpr std::string_view kReplayPrefix = "recording-file";
constexpr std::string_view kDemoSource = "generated-test";
constexpr std::string_view kHardwareSources[] = {"ftdi-mpsse-host-estimated", "amd-xilinx-vivado-microseconds",
                                                 "usb-blaster-quartus-microseconds"};

constexpr char32_t kDrawerOpenGlyph = 0xE06D;
constexpr char32_t kDrawerClosedGlyph = 0xE070;
constexpr Rgba kStatisticsGrey{151, 151, 151, 255};
constexpr Rgba kDroppedRed{248, 113, 113, 255};

}  // namespace

CaptureState capture_state(const CaptureStateInputs& in) {
    // A running scan wins over the source text, so a source left from an earlier replay or demo
    // cannot hide a live capture.
    if (in.scan_running) return CaptureState::Live;
    // Sources are compared only from 14 bytes on, the length of both known prefixes.
    if (in.waveform_source.size() >= kDemoSource.size()) {
        // Replay matches by prefix because more text may follow it, while the demo source must
        // match exactly; "generated-test-2" falls through to the sample count.
        if (in.waveform_source.starts_with(kReplayPrefix)) return CaptureState::Replay;
        if (in.waveform_source == kDemoSource) return CaptureState::Demo;
    }
    // Hardware and unknown sources end here, as do texts shorter than 14 bytes; only the sample
    // count tells a stopped capture from an empty one.
    return in.retained_samples > 0 ? CaptureState::Stopped : CaptureState::NoData;
}

std::string_view capture_state_label(CaptureState state) {
    switch (state) {
        case CaptureState::Live: return "Live";
        case CaptureState::Replay: return "Replay";
        case CaptureState::Demo: return "Demo, synthetic data";
        case CaptureState::Stopped: return "Capture stopped";
        case CaptureState::NoData: return "No data";
    }
    // Reached only by a value outside the enumerators; the dot colour falls back to the No data
    // look in the same way.
    return "No data";
}

Rgba capture_state_dot(CaptureState state) {
    switch (state) {
        case CaptureState::Live: return {52, 211, 153, 255};
        case CaptureState::Demo: return kAmber;
        case CaptureState::NoData: return {107, 107, 107, 255};
        case CaptureState::Replay:
        case CaptureState::Stopped: return {151, 151, 151, 255};
    }
    return {107, 107, 107, 255};
}

std::optional<std::string> capture_state_detail(CaptureState state, const CaptureStateDetailInputs& in) {
    if (state == CaptureState::Live) {
        // The name is required: a serial without a name gives no detail at all, while a name
        // without a serial stands alone.
        if (!in.adapter_name) return std::nullopt;
        if (in.adapter_serial) return *in.adapter_name + " [" + *in.adapter_serial + "]";
        return *in.adapter_name;
    }
    if (state == CaptureState::Replay) return in.replay_file_name.value_or("recording");
    return std::nullopt;
}

std::uint64_t retained_sample_count(const capture::WaveformHistory& store) {
    // The counters are summed in saturating steps, so a huge total stays at the 64-bit maximum
    // instead of wrapping to a small number that would read as little or no data.
    const capture::WaveformCacheWriter& cache = store.cache_writer();
    // A block whose write failed stays in memory and is saved with the rest.
    return base::sat_add(base::sat_add(base::sat_add(store.memory_samples().size(), cache.samples_in_flight), cache.samples_written),
                         cache.samples_retained_after_failure);
}

bool is_hardware_timestamp_source(std::string_view waveform_source) {
    for (auto source : kHardwareSources) {
        if (waveform_source == source) return true;
    }
    return false;
}

std::size_t unseen_log_alerts(const activity::ActivityLog& log, std::uint64_t seen_sequence) {
    std::size_t count = 0;
    // Walks back from the newest entry and stops at the first one already seen, which relies on
    // sequences rising through the log. With sequences 5, 6, 7 and a mark of 5, only 7 and 6 are
    // examined.
    for (auto it = log.entries.rbegin(); it != log.entries.rend() && it->sequence > seen_sequence; ++it) {
        if (it->level == activity::LogLevel::Warning || it->level == activity::LogLevel::Error) ++count;
    }
    return count;
}

LogToggleLook log_toggle_look(bool drawer_open, std::size_t unseen_alerts, bool chinese) {
    const std::string log_text(i18n::translate(chinese, "Log"));
    // An open drawer hides the count even when alerts are unseen, so this test has to come before
    // the one for alerts.
    if (drawer_open) return {kDrawerOpenGlyph, log_text, kLightText, "Collapse the log drawer"};
    if (unseen_alerts > 0) return {kDrawerClosedGlyph, log_text + " " + std::to_string(unseen_alerts), kAmber, "Open the log drawer"};
    return {kDrawerClosedGlyph, log_text, kLightText, "Open the log drawer"};
}

std::uint64_t rate_count(double per_second) {
    // Written as a negated comparison because every comparison with NaN is false; "per_second <=
    // 0.0" would let NaN through to the cast below.
    if (!(per_second > 0.0)) return 0;  // negative and NaN
    const double rounded = std::round(per_second);
    // 2^64 as a double: anything from there on does not fit.
    if (rounded >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    // In range by now, which matters because converting a double that does not fit the integer
    // type is undefined. 2.5 becomes 3 and 0.4 becomes 0.
    return static_cast<std::uint64_t>(rounded);
}

StatisticsLine statistics_line(const CaptureStatistics& stats, std::uint64_t retained_samples, float render_fps,
                               bool chinese) {
    const std::string fps = base::fixed_decimals(static_cast<double>(render_fps), 0);
    const std::string mode(i18n::translate(chinese, stats.scan_paused ? "Paused" : "Scan"));
    StatisticsLine line;
    // The whole sentence is one translation key with named places, so a translation can reorder
    // the values. Changing the English text here also changes the key that is looked up.
    line.text = i18n::translate_fill(chinese,
                                     "{mode} {scan}/s  ·  Effective {effective}/s  ·  Samples {samples}  ·  Render {fps} fps  ·  "
                                     "Buffer {buffered} / {capacity}  ·  Dropped {dropped}",
                                     {{"mode", mode},
                                      {"scan", format_grouped_integer(rate_count(stats.scans_per_second))},
                                      {"effective", format_grouped_integer(rate_count(stats.effective_samples_per_second))},
                                      {"samples", format_grouped_integer(retained_samples)},
                                      {"fps", std::string(fps)},
                                      {"buffered", format_grouped_integer(stats.buffered_samples)},
                                      {"capacity", format_grouped_integer(stats.buffer_capacity)},
                                      {"dropped", format_grouped_integer(stats.dropped_samples)}});
    // Depends on the running total rather than a recent rate, so the line stays red for as long as
    // the count is above zero.
    line.colour = stats.dropped_samples > 0 ? kDroppedRed : kStatisticsGrey;
    return line;
}

// Only the bar's fraction is capped: 40 gives 0.4, while 130, which the 8-bit field can hold,
// gives 1.0.
ProgressLine progress_line(const FileJobProgress& job, bool chinese) {
    return {i18n::translate_fill(chinese, job.saving ? "Saving {percent}%" : "Loading {percent}%", {{"percent", job.percent}}),
            std::min(static_cast<float>(job.percent) / 100.0f, 1.0f)};
}

void note_cache_failure(const capture::WaveformHistory& store, std::optional<std::string>& notice) {
    // An existing notice returns early, so this can be called repeatedly without replacing a
    // message the user has yet to read. Once the caller clears the notice, an error still held by
    // the writer is reported again.
    if (notice || !store.cache_writer().error) return;
    notice = "Waveform SSD cache failed; the completed recording data was preserved: " + *store.cache_writer().error;
}

}  // namespace qv::waveform
