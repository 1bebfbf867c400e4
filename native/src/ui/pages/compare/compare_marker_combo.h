#pragma once
// The compare window's marker box: which of a pane's markers A, B, C is its alignment target.

#include <cstddef>
#include <string_view>

namespace qv::ui::pages::compare {

// A box of at least 58 points keyed by `id` whose closed text is the side label and the chosen letter
// ("Top A"); choosing another entry writes its slot into `slot`.
float compare_marker_combo_width(std::string_view side_label, std::size_t slot);
void compare_marker_combo(std::string_view id, std::string_view side_label, std::size_t& slot);

}  // namespace qv::ui::pages::compare
