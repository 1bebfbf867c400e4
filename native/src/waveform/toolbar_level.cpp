/*
 * Sums the measured item widths into a row width for each of levels 0 to 2 and picks the first
 * level that fits. The rule table is read by index in the visibility test and in row order by the
 * sum, so its entries must stay in enum order.
 */
#include "waveform/toolbar_level.h"

namespace qv::waveform {

bool toolbar_item_shown(ToolbarItem item, ToolbarLevel level) {
    const ToolbarItemRule& rule = kToolbarItemRules[static_cast<std::size_t>(item)];
    return rule.first <= level && level <= rule.last;
}

float toolbar_row_width(const ToolbarItemWidths& widths, ToolbarLevel level, float gap) {
    float total = 0.0f;
    bool first = true;
    for (const ToolbarItemRule& rule : kToolbarItemRules) {
        const float width = widths[static_cast<std::size_t>(rule.item)];
        // The negated comparison also skips a NaN width. Widths 30, 0 and 20 with gap 5 give 55,
        // since a skipped item adds no gap.
        if (!(width > 0.0f) || !toolbar_item_shown(rule.item, level)) continue;
        total += first ? width : gap + width;
        first = false;
    }
    return total;
}

ToolbarLevel choose_toolbar_level(const std::array<float, 3>& level_widths, float available) {
    for (std::size_t i = 0; i < level_widths.size(); ++i)
        if (level_widths[i] <= available) return static_cast<ToolbarLevel>(i);
    return ToolbarLevel::Overflowing;
}

ToolbarLevel fitting_toolbar_level(const ToolbarItemWidths& widths, float available, float gap) {
    return choose_toolbar_level(std::array<float, 3>{toolbar_row_width(widths, ToolbarLevel::Full, gap),
                                 toolbar_row_width(widths, ToolbarLevel::NoSideMenus, gap),
                                 toolbar_row_width(widths, ToolbarLevel::NoCaptions, gap)},
                                available);
}

}  // namespace qv::waveform
