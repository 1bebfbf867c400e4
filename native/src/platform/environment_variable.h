#pragma once
// One variable of the process environment, read as it stands now.

#include <optional>
#include <string>

namespace qv::platform {

// The variable's bytes, or nothing when it is not set. The bytes are not checked for UTF-8.
std::optional<std::string> environment_variable(const char* name);

}  // namespace qv::platform
