/*
 * Derives the toolbar's button face and texts from facts passed in by the caller. The resolution
 * readout runs in two steps: latest_average_interval_us measures the sample spacing, and
 * resolution_readout_text formats it through interval_text or shows a dash when there is no
 * measurement. Button labels and tooltips stay in English here, while the readout and cable texts
 * are translated before they are returned.
 */
#include "app/view/top_toolbar.h"

#include "backends/backend_errors.h"
#include "i18n/translate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv::app::view {

ButtonFace primary_button(const PrimaryButtonInputs& in) {
    ButtonFace face;
    face.enabled = !in.idcode_check_running && !in.cpu_busy;
    face.tooltip = in.adapter_connected ? "Start or stop sampling the boundary-scan pins (SAMPLE only)"
                                        : "Connect or disconnect the selected adapter";
    // The first match decides the label, so a running ID check hides the connection and capture
    // states.
    if (in.idcode_check_running) face.label = "Checking ID...";
    else if (!in.adapter_connected) face.label = "Connect";
    else if (in.capture_running) face.label = "Stop Scan";
    else {
        face.label = "Start Scan";
        // Tested only when a scan could start, so a file job blocks Start Scan but leaves Stop
        // Scan usable.
        if (in.waveform_file_running) {
            face.enabled = false;
            face.tooltip = backends::CaptureStartError(backends::CaptureStartErrorKind::JtagBusy).entry().sentence;
        }
    }
    return face;
}

bool primary_button_is_next_step(int workflow_stage) {
    return workflow_stage == 1 || workflow_stage == 2 || workflow_stage == 5 || workflow_stage == 6;
}

std::optional<double> latest_average_interval_us(const std::deque<model::HistorySample>& samples,
                                                 const std::vector<model::CaptureSegment>& segments) {
    // Without segments the start is 0 and no sample is excluded by time.
    const std::uint64_t start = segments.empty() ? 0 : segments.back().start_us;
    // This is a binary search, so it depends on the samples being in time order.
    auto first = std::partition_point(samples.begin(), samples.end(),
                                      [start](const model::HistorySample& s) { return s.time_us < start; });
    const auto available = static_cast<std::size_t>(samples.end() - first);
    if (available > RESOLUTION_WINDOW) first = samples.end() - static_cast<std::ptrdiff_t>(RESOLUTION_WINDOW);
    // Up to 4,095 differences of 64-bit times: 128 bits cannot overflow.
    unsigned __int128 sum = 0;
    std::uint64_t pairs = 0;
    for (auto it = first; it != samples.end() && std::next(it) != samples.end(); ++it) {
        const std::uint64_t earlier = it->time_us, later = std::next(it)->time_us;
        // Equal or backward times are skipped, because the unsigned difference would wrap to a
        // huge value. Times 0, 100, 100, 300 leave two pairs with sum 300, an average of 150.
        if (later <= earlier) continue;
        sum += later - earlier;
        ++pairs;
    }
    if (pairs == 0) return std::nullopt;
    return static_cast<double>(sum) / static_cast<double>(pairs);
}

// The unit is fixed before rounding, so 999.7 shows as 1000 µs rather than 1.00 ms.
std::string interval_text(double average_us) {
    char text[64];
    if (average_us >= 1'000'000.0) std::snprintf(text, sizeof text, "%.2f s", average_us / 1'000'000.0);
    else if (average_us >= 1'000.0) std::snprintf(text, sizeof text, "%.2f ms", average_us / 1'000.0);
    else std::snprintf(text, sizeof text, "%lld \xC2\xB5s", static_cast<long long>(std::llround(average_us)));
    return text;
}

std::string resolution_readout_text(bool chinese, std::optional<double> average_us) {
    const std::string value = average_us ? interval_text(*average_us) : std::string("\xE2\x80\x94");
    return i18n::translate_fill(chinese, "Resolution {value}", {{"value", value}});
}

std::string cable_adapter_text(bool chinese, const std::optional<backends::AdapterDescriptor>& connected) {
    if (!connected) return std::string(i18n::translate(chinese, "Not connected"));
    return backends::adapter_label(*connected);
}

std::string cable_device_text(bool chinese, std::string_view device_id, std::string_view device_name,
                              std::uint64_t samples_appended) {
    // For these two built-in ids the device name is ignored and the sample count alone picks the
    // text.
    if (device_id == "onboarding-demo" || device_id == "native-performance-fixture")
        return std::string(i18n::translate(chinese, samples_appended != 0 ? "Demo device" : "No device"));
    return std::string(device_name);
}

}  // namespace qv::app::view
