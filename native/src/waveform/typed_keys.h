#pragma once
// The view's character shortcuts come from typed characters, so that they follow the keyboard
// layout: + = − 1 2 3 F N P (either letter case).

#include "waveform/area_layout.h"

namespace qv::waveform {

// Marks the shortcut a typed character stands for; other characters change nothing.
void add_typed_key(ViewKeys& keys, char32_t typed);

}  // namespace qv::waveform
