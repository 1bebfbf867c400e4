/*
 * Tests pins against a text query and two flags, and walks a pin list one match per call. The
 * walk's state stays in the caller's PackagePinSearch, so a scan can stop at a match and resume
 * later.
 */
#include "model/package_pin_search.h"

#include "base/ascii_text.h"
#include "base/unicode_text.h"

namespace qv::model {
bool contains_lowered(std::string_view text, std::string_view query) {
    if (query.size() > text.size()) return false;
    // An empty query matches at start 0, even in an empty text. Query "b1" in "PB12" fails at
    // start 0 and matches at start 1.
    for (std::size_t start = 0; start + query.size() <= text.size(); ++start) {
        std::size_t k = 0;
        while (k < query.size() && base::ascii_lower_char(text[start + k]) == query[k]) ++k;
        if (k == query.size()) return true;
    }
    return false;
}

std::string pin_search_query(std::string_view text) { return base::ascii_lower(base::trim_unicode_space(text)); }

bool package_pin_passes(const Pin& pin, const PackagePinFilter& filter) {
    if (!filter.query.empty() && !contains_lowered(pin.display_name(), filter.query) &&
        !contains_lowered(pin.number, filter.query) && !contains_lowered(pin.port, filter.query)) {
        return false;
    }
    if (filter.io_only && !(direction_is_signal(pin.direction) && pin.bsr_cell)) return false;
    if (filter.waveform_only && !pin.visible) return false;
    return true;
}

std::optional<std::size_t> next_package_pin_match(PackagePinSearch& search) {
    while (search.position < search.pins.size()) {
        // Stepping past the pin before testing it keeps the next call from returning the same
        // match again.
        const std::size_t index = search.position++;
        ++search.passed;
        if (package_pin_passes(search.pins[index], search.filter)) return index;
    }
    return std::nullopt;
}

}  // namespace qv::model
