/*
 * Writes the widget registry's published frame to a JSON file when it differs from the last one
 * written or the heartbeat has run out. after_frame holds each window size back by one call to
 * match the registry's delay, and keeps a snapshot of the last successful write to compare with.
 */
#include "testing/widget_report.h"

#include "platform/atomic_file.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>

namespace qv::testing {

WidgetReport::WidgetReport(std::filesystem::path path) : path_(std::move(path)) { app::widget_positions().enable(); }

void WidgetReport::after_frame(std::uint64_t frame, int width, int height, const activity::ActivityLog& log) {
    // Shifted before the early return, so that frame 1's size is ready in frame 2's call. If frame
    // 4 was 640 wide and frame 5 is 800, the call for 5 reports 640.
    drawn_width_ = next_width_;
    drawn_height_ = next_height_;
    next_width_ = width;
    next_height_ = height;
    if (frame < 2) return;  // nothing published yet

    const auto& registry = app::widget_positions();
    const auto& rects = registry.last_frame();
    const auto& values = registry.last_frame_values();
    const auto now = std::chrono::steady_clock::now();
    // The log's sequence number stands in for comparing its entries.
    const bool unchanged = written_ && rects == last_rects_ && values == last_values_ &&
                           log.sequence == last_log_sequence_ && drawn_width_ == written_width_ &&
                           drawn_height_ == written_height_;
    if (unchanged && now - written_at_ < kHeartbeat) return;

    nlohmann::ordered_json doc;
    doc["frame"] = frame - 1;
    doc["window"] = {{"w", drawn_width_}, {"h", drawn_height_}};
    doc["widgets"] = nlohmann::ordered_json::object();
    for (const auto& [name, r] : rects) doc["widgets"][name] = {r.min_x, r.min_y, r.max_x, r.max_y};
    doc["values"] = nlohmann::ordered_json::object();
    for (const auto& [name, value] : values) doc["values"][name] = value;
    doc["log"] = nlohmann::ordered_json::array();
    for (const auto& entry : log.entries) doc["log"].push_back(entry.message);
    // On failure the snapshot stays as it was, so the same content still counts as unwritten at
    // the next frame.
    if (auto saved = platform::replace_file_contents(path_, doc.dump()); !saved.ok()) {
        std::fprintf(stderr, "QV_TEST_WIDGETS: %s\n", saved.error().text().c_str());
        return;
    }
    written_ = true;
    written_at_ = now;
    written_width_ = drawn_width_;
    written_height_ = drawn_height_;
    last_rects_ = rects;
    last_values_ = values;
    last_log_sequence_ = log.sequence;
}

}  // namespace qv::testing
