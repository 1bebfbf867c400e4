#pragma once
// The text colours the pages share: as 0xRRGGBB for the tool pages (terminal, MCU, CPU Debug),
// and the title white and label grey as ImGui colours for the pages that draw with them.

#include <imgui.h>

namespace qv::ui::widgets {

inline constexpr unsigned kLabelGrey = 0x979797;  // labels, hints and idle glyphs
inline constexpr unsigned kNoteGrey = 0x838383;   // field captions and notes
inline constexpr unsigned kErrorRed = 0xF87171;   // refusals and the logging glyph

inline constexpr ImU32 kTitleText = IM_COL32(245, 245, 245, 255);  // titles, headings and body text
inline constexpr ImU32 kLabelText = IM_COL32(151, 151, 151, 255);  // kLabelGrey: labels, hints and notes
inline constexpr ImU32 kCaptionText = IM_COL32(150, 150, 150, 255);  // section captions of the pin pages
inline constexpr ImU32 kNoticeAmber = IM_COL32(251, 191, 36, 255);   // notices that ask for a look

}  // namespace qv::ui::widgets
