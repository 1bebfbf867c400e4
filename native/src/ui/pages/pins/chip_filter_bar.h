#pragma once
// The Chip page's filter row: the search field and the two check-boxes, edited in place.

#include <string>

namespace qv::ui::pages::pins {

void pin_filter_bar(std::string& search, bool& io_only, bool& waveform_only);

}  // namespace qv::ui::pages::pins
