/*
 * Prints twice: once to measure, once into a string of that length. A failed measurement gives an
 * empty string.
 */
#include "base/fixed_decimals.h"

#include <cstdio>

namespace qv::base {

std::string fixed_decimals(double value, int decimals) {
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    if (length <= 0) return {};
    // Room for the terminator, cut off again below.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace qv::base
