/*
 * Copies the value out of getenv's storage, keeping an empty variable distinct from an unset one.
 */
#include "platform/environment_variable.h"

#include <cstdlib>

namespace qv::platform {

std::optional<std::string> environment_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace qv::platform
