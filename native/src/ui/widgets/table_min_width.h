#pragma once
// Minimum widths for the current table's columns, which ImGui 1.86 cannot set per column: a
// column the user has narrowed below its minimum is widened again.

#include <span>

namespace qv::ui::widgets {

// Call after the table's columns are set up; mins[i] is column i's minimum in points.
void keep_column_min_widths(std::span<const float> mins);

}  // namespace qv::ui::widgets
