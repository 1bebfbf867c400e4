#pragma once
// How compact the waveform tab's toolbar is: which items each of the four levels shows, the
// width of the row at a level from the measured widths of its items, and the choice of the
// fullest level that fits the tab.

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv::waveform {

// 0 is the full row, 3 the most compact; stored as its number in the GUI-test dump.
enum class ToolbarLevel : std::uint8_t { Full = 0, NoSideMenus = 1, NoCaptions = 2, Overflowing = 3 };

// Every item of the row, in row order.
enum class ToolbarItem : std::uint8_t {
    TimeDivCaption,
    ZoomOut,
    TimeDivField,
    UnitSelector,
    ZoomIn,
    Fit,
    Follow,
    ScaleSeparator,
    TriggerCaption,
    TriggerSignal,
    TriggerEdge,
    ArmButton,
    TriggerStatus,
    TriggerSeparator,
    CursorsCaption,
    CursorA,
    CursorB,
    CursorC,
    ClearCursors,
    CursorSeparator,
    Overflow,
    ViewMenu,
    ViewSeparator,
    ScansCaption,
    ScansCount,
    Help,
};
inline constexpr std::size_t kToolbarItemCount = static_cast<std::size_t>(ToolbarItem::Help) + 1;

// The levels an item is shown at, first to last.
struct ToolbarItemRule {
    ToolbarItem item;
    ToolbarLevel first;
    ToolbarLevel last;
};

// The captions go first (level 2), then Follow and the trigger move into the overflow menu
// (level 3); the View menu, the Scans count and the help icon live there from level 1 on.
inline constexpr std::array<ToolbarItemRule, kToolbarItemCount> kToolbarItemRules = {{
    {ToolbarItem::TimeDivCaption, ToolbarLevel::Full, ToolbarLevel::NoSideMenus},
    {ToolbarItem::ZoomOut, ToolbarLevel::Full, ToolbarLevel::Overflowing},
    {ToolbarItem::TimeDivField, ToolbarLevel::Full, ToolbarLevel::Overflowing},
    {ToolbarItem::UnitSelector, ToolbarLevel::Full, ToolbarLevel::Overflowing},
    {ToolbarItem::ZoomIn, ToolbarLevel::Full, ToolbarLevel::Overflowing},
    {ToolbarItem::Fit, ToolbarLevel::Full, ToolbarLevel::Overflowing},
    {ToolbarItem::Follow, ToolbarLevel::Full, ToolbarLevel::NoCaptions},
    {ToolbarItem::ScaleSeparator, ToolbarLevel::Full, ToolbarLevel::Overflowing},
    {ToolbarItem::TriggerCaption, ToolbarLevel::Full, ToolbarLevel::NoSideMenus},
    {ToolbarItem::TriggerSignal, ToolbarLevel::Full, ToolbarLevel::NoCaptions},
    {ToolbarItem::TriggerEdge, ToolbarLevel::Full, ToolbarLevel::NoCaptions},
    {ToolbarItem::ArmButton, ToolbarLevel::Full, ToolbarLevel::NoCaptions},
    {ToolbarItem::TriggerStatus, ToolbarLevel::Full, ToolbarLevel::NoCaptions},
    {ToolbarItem::TriggerSeparator, ToolbarLevel::Full, ToolbarLevel::NoCaptions},
    {ToolbarItem::CursorsCaption, ToolbarLevel::Full, ToolbarLevel::NoSideMenus},
    {ToolbarItem::CursorA, ToolbarLevel::Full, ToolbarLevel::Overflowing},
    {ToolbarItem::CursorB, ToolbarLevel::Full, ToolbarLevel::Overflowing},
    {ToolbarItem::CursorC, ToolbarLevel::Full, ToolbarLevel::Overflowing},
    {ToolbarItem::ClearCursors, ToolbarLevel::Full, ToolbarLevel::Overflowing},
    {ToolbarItem::CursorSeparator, ToolbarLevel::Full, ToolbarLevel::Overflowing},
    {ToolbarItem::Overflow, ToolbarLevel::NoSideMenus, ToolbarLevel::Overflowing},
    {ToolbarItem::ViewMenu, ToolbarLevel::Full, ToolbarLevel::Full},
    {ToolbarItem::ViewSeparator, ToolbarLevel::Full, ToolbarLevel::Full},
    {ToolbarItem::ScansCaption, ToolbarLevel::Full, ToolbarLevel::Full},
    {ToolbarItem::ScansCount, ToolbarLevel::Full, ToolbarLevel::Full},
    {ToolbarItem::Help, ToolbarLevel::Full, ToolbarLevel::Full},
}};

bool toolbar_item_shown(ToolbarItem item, ToolbarLevel level);

// The measured width of each item, indexed by ToolbarItem, in points; an item that draws
// nothing this frame (the trigger status while idle, Clear without a cursor) has width 0.
using ToolbarItemWidths = std::array<float, kToolbarItemCount>;

inline constexpr float kToolbarGap = 5.0f;

// The row's width at a level: the shown items of non-zero width with the gap between them.
float toolbar_row_width(const ToolbarItemWidths& widths, ToolbarLevel level, float gap = kToolbarGap);

// The first of levels 0, 1 and 2 whose width is not greater than the available width, else
// level 3 (even when that is still too wide).
ToolbarLevel choose_toolbar_level(const std::array<float, 3>& level_widths, float available);
// The same choice from the items' widths.
ToolbarLevel fitting_toolbar_level(const ToolbarItemWidths& widths, float available, float gap = kToolbarGap);

}  // namespace qv::waveform
