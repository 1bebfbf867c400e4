#pragma once
// A button with a translated label, named for the GUI tests.

#include <string_view>

namespace qv::ui::widgets {

// True on a click. `id` keeps the button apart from others with the same label; `name` is the
// one the GUI tests find it by.
bool named_button(std::string_view english, std::string_view id, std::string_view name);

}  // namespace qv::ui::widgets
