#pragma once
// The text colours the tool pages (terminal, MCU, CPU Debug) share, as 0xRRGGBB.

namespace qv::ui::widgets {

inline constexpr unsigned kLabelGrey = 0x979797;  // labels, hints and idle glyphs
inline constexpr unsigned kNoteGrey = 0x838383;   // field captions and notes
inline constexpr unsigned kErrorRed = 0xF87171;   // refusals and the logging glyph

}  // namespace qv::ui::widgets
