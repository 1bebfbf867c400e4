/*
 * Prepares what the Settings pages draw: notice text cut into lines, the range of rows to lay out,
 * and the tool status.
 */
#include "app/settings/settings_operations.h"

#include <algorithm>
#include <cmath>

#include "backends/tool_session/tool_location.h"

namespace qv::app {

// The lines are views into `text`, which must outlive them. "a\r\n\nb" gives "a", "" and "b",
// while "a\n" gives just "a", with no empty line after it.
std::vector<std::string_view> split_notice_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    lines.reserve(4);
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// One spare row is laid out below the view. With rows 20 high, 40 to 100 gives {2, 6}; if there
// are only 5 lines, the same four-row length is slid back to {1, 5}, so a view scrolled past the
// end still shows lines.
LineRange visible_line_range(float top, float bottom, float row_height, std::size_t count) {
    if (row_height <= 0.0f || count == 0) return {};
    auto first = static_cast<std::size_t>(std::max(0.0f, std::floor(top / row_height)));
    auto last = static_cast<std::size_t>(std::max(0.0f, std::ceil(bottom / row_height))) + 1;
    last = std::max(last, first);
    if (last > count) {
        const std::size_t length = last - first;
        last = count;
        first = count > length ? count - length : 0;
    }
    return {first, last};
}

// A launcher installed after the first call shows only after a restart.
const std::vector<std::string>& vivado_status_lines() {
    static const std::vector<std::string> lines = [] {
        auto launcher = backends::tool_session::find_vivado_launcher();
        return std::vector<std::string>{
            launcher ? "Vivado: found at " + launcher->string() : std::string("Vivado: not found"),
            "Cables: Platform Cable USB and Digilent JTAG through hw_server",
            "Policy: read-only chain/IDCODE and approved SAMPLE capture",
            "Limits: one chain at a time, one cable per hw_server target",
        };
    }();
    return lines;
}

}  // namespace qv::app
