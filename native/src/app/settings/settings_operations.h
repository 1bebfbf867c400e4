#pragma once
// What the Settings pages show beyond bound fields: the third-party notices split into lines for
// the notices view, and whether the AMD/Xilinx tools are there.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app {

// Lines end at "\n" (a "\r" before it is dropped); a last line without "\n" is kept.
std::vector<std::string_view> split_notice_lines(std::string_view text);

// The first and one-past-last line of `count` lines to lay out for the visible part [top,
// bottom] of a view whose rows are `row_height` high.
struct LineRange {
    std::size_t first = 0;
    std::size_t last = 0;
};
LineRange visible_line_range(float top, float bottom, float row_height, std::size_t count);

// The AMD/Xilinx section's status lines; the tool search runs once per process.
const std::vector<std::string>& vivado_status_lines();

}  // namespace qv::app
