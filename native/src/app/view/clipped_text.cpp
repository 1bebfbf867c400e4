#include "app/view/clipped_text.h"

#include "base/utf8.h"

#include <cstddef>
#include <vector>

namespace qv::app::view {

FittedText fit_text(std::string_view text, float width, const std::function<float(std::string_view)>& measure) {
    if (measure(text) <= width) return {std::string(text), false};
    // Where each character ends; the head grows one character at a time, so a binary search
    // over these ends finds the longest that fits.
    std::vector<std::size_t> ends;
    for (std::size_t i = 1; i <= text.size(); ++i)
        if (i == text.size() || !base::is_utf8_continuation(text[i])) ends.push_back(i);
    std::size_t low = 0, high = ends.size();  // heads of ends[0..low) fit; find the largest
    while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        std::string head(text.substr(0, ends[mid - 1]));
        head += CLIP_MARK;
        if (measure(head) <= width) low = mid;
        else high = mid - 1;
    }
    if (low == 0) return {measure(CLIP_MARK) <= width ? std::string(CLIP_MARK) : std::string(), true};
    std::string shown(text.substr(0, ends[low - 1]));
    shown += CLIP_MARK;
    return {std::move(shown), true};
}

}  // namespace qv::app::view
