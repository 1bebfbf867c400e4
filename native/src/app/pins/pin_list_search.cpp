#include "app/pins/pin_list_search.h"

#include "base/ascii_text.h"
#include "base/unicode_text.h"

namespace qv::app {
namespace {

// Substring test against the text with A-Z lowered, without copying the text.
bool contains_lowered(std::string_view text, std::string_view query) {
    if (query.size() > text.size()) return false;
    for (std::size_t at = 0; at + query.size() <= text.size(); ++at) {
        std::size_t k = 0;
        while (k < query.size() && base::ascii_lower_char(text[at + k]) == query[k]) ++k;
        if (k == query.size()) return true;
    }
    return false;
}

bool pin_matches(const model::Pin& pin, std::string_view query) {
    return contains_lowered(pin.display_name(), query) || contains_lowered(pin.number, query) ||
           contains_lowered(pin.port, query) || contains_lowered(model::pin_direction_name(pin.direction), query);
}

}  // namespace

std::string pin_search_query(std::string_view text) { return base::ascii_lower(base::trim_unicode_space(text)); }

std::optional<std::size_t> next_pin_list_match(PinListSearch& search) {
    while (search.position < search.pins.size()) {
        const std::size_t index = search.position++;
        ++search.passed;
        if (search.query.empty() || pin_matches(search.pins[index], search.query)) return index;
    }
    return std::nullopt;
}

std::vector<std::size_t> pin_list_matches(std::span<const model::Pin> pins, std::string_view search_text) {
    PinListSearch search{pins, 0, 0, pin_search_query(search_text)};
    std::vector<std::size_t> found;
    while (const auto index = next_pin_list_match(search)) found.push_back(*index);
    return found;
}

}  // namespace qv::app
