/*
 * Turns environment variables into a TestHooks and, when a run ends, writes the same object's
 * counters as JSON; a variable that is unset, empty or malformed leaves the member's default, so
 * without a report path no file is touched.
 */
#include "testing/test_hooks.h"

#include <charconv>
#include <cstdlib>
#include <fstream>

namespace qv::testing {

std::optional<std::uint64_t> environment_number(const char* name) {
    const char* raw = std::getenv(name);
    if (raw == nullptr) return std::nullopt;
    std::uint64_t value = 0;
    const char* end = raw + std::char_traits<char>::length(raw);
    auto [ptr, ec] = std::from_chars(raw, end, value);
    // from_chars stops at the first non-digit and still succeeds, so "12ms" is refused by the ptr
    // check. An empty string, a sign or a value beyond 64 bits sets ec.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

TestHooks TestHooks::from_environment() {
    TestHooks hooks;
    if (const char* path = std::getenv("QV_TEST_SCREENSHOT"); path && *path) hooks.screenshot = path;
    if (auto frame = environment_number("QV_TEST_SCREENSHOT_FRAME")) hooks.screenshot_frame = *frame;
    if (auto ms = environment_number("QV_TEST_CLOSE_AFTER_MS")) hooks.close_after = std::chrono::milliseconds(*ms);
    if (const char* path = std::getenv("QV_TEST_REPORT"); path && *path) hooks.report = path;
    // Only the exact text "1" switches this on; "true" or "01" gives false.
    if (const char* busy = std::getenv("QV_TEST_BUSY")) hooks.busy = std::string_view(busy) == "1";
    if (const char* root = std::getenv("QV_TEST_USB_ROOT"); root && *root) hooks.usb_root = root;
    return hooks;
}

void TestHooks::write_report() const {
    if (!report) return;
    // ordered_json keeps insertion order, so the keys appear in the file as assigned below.
    nlohmann::ordered_json doc;
    doc["frames"] = frames;
    doc["agreement_frames"] = agreement_frames;
    doc["seconds"] = seconds;
    doc["font_seconds"] = font_seconds;
    doc["steady_seconds"] = steady_seconds;
    doc["last_delay_ms"] = last_delay_ms;
    doc["maximise_requested"] = maximise_requested;
    doc["screenshot_taken"] = screenshot_taken;
    doc["screenshot_error"] = screenshot_error;
    doc["window_width"] = window_width;
    doc["window_height"] = window_height;
    doc["missing_icon_glyphs"] = missing_icon_glyphs;
    doc["chinese_font"] = chinese_font;
    doc["on_exit_ran"] = on_exit_ran;
    // Without a bench session the key is absent, not null.
    if (capture) doc["capture"] = *capture;
    std::ofstream(*report, std::ios::trunc) << doc.dump(2);
}

}  // namespace qv::testing
