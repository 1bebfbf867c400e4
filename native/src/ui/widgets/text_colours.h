#pragma once
// The text colours the pages share: as 0xRRGGBB for the tool pages (terminal, MCU, CPU Debug),
// and as ImGui packs them for the pages that draw with them directly.

#include <imgui.h>

namespace qv::ui::widgets {

inline constexpr unsigned kLabelGrey = 0x979797;  // labels, hints and idle glyphs
inline constexpr unsigned kNoteGrey = 0x838383;   // field captions and notes
inline constexpr unsigned kErrorRed = 0xF87171;   // refusals and the logging glyph

inline constexpr ImU32 kMutedText = IM_COL32(0x97, 0x97, 0x97, 255);  // kLabelGrey: hints and details

}  // namespace qv::ui::widgets
