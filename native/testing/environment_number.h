#pragma once
// Reads the test switches' numbers from the environment.

#include <cstdint>
#include <optional>

namespace qv::testing {

// A whole decimal number from the environment variable, or nothing when unset or malformed.
std::optional<std::uint64_t> environment_number(const char* name);

}  // namespace qv::testing
