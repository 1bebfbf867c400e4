/*
 * Tests pins against a query one step at a time. The cursor lives in the PinListSearch the caller
 * holds, so a further call resumes after the last match, and the whole-list form just drains that
 * same cursor.
 */
#include "app/pins/pin_list_search.h"

namespace qv::app {
namespace {

bool pin_matches(const model::Pin& pin, std::string_view query) {
    using model::contains_lowered;
    return contains_lowered(pin.display_name(), query) || contains_lowered(pin.number, query) ||
           contains_lowered(pin.port, query) || contains_lowered(model::pin_direction_name(pin.direction), query);
}

}  // namespace

std::optional<std::size_t> next_pin_list_match(PinListSearch& search) {
    while (search.position < search.pins.size()) {
        // The position advances before the test, so a returned match is not found again by the
        // next call.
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
