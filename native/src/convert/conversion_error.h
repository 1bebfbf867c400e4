#pragma once
// A conversion failure: its message and the causes under it, outermost first. The user sees
// them joined by ": ".

#include "base/result.h"

#include <string>
#include <vector>

namespace qv::convert {

struct ConversionError {
    std::vector<std::string> messages;  // never empty

    explicit ConversionError(std::string message) : messages{std::move(message)} {}
    // The same failure explained by `cause` (another error's whole chain, or a system text).
    ConversionError with_cause(std::string cause) &&;
    ConversionError with_cause(const ConversionError& cause) &&;

    const std::string& message() const { return messages.front(); }
    std::string text() const;
};

template <typename T>
using Converted = Result<T, ConversionError>;

inline base::Err<ConversionError> fail(std::string message) { return base::err(ConversionError(std::move(message))); }

}  // namespace qv::convert
