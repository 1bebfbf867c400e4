/*
 * Builds a failure's chain by appending causes behind the messages already there, then moving the
 * object out.
 */
#include "convert/conversion_error.h"

namespace qv::convert {

ConversionError ConversionError::with_cause(std::string cause) && {
    messages.push_back(std::move(cause));
    return std::move(*this);
}

ConversionError ConversionError::with_cause(const ConversionError& cause) && {
    // Copies the whole chain: {A} given {B, C} reads "A: B: C".
    messages.insert(messages.end(), cause.messages.begin(), cause.messages.end());
    return std::move(*this);
}

std::string ConversionError::text() const {
    std::string out;
    for (const auto& message : messages) {
        if (!out.empty()) out += ": ";
        out += message;
    }
    return out;
}

}  // namespace qv::convert
