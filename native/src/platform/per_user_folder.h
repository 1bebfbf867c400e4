#pragma once
// The per-user state folder "QuellmarVorn" under LOCALAPPDATA, as every onboarding record uses it.

#include "base/result.h"

#include <filesystem>
#include <string>

namespace qv::platform {

inline constexpr const char* PER_USER_FOLDER_NAME = "QuellmarVorn";

// Error value: the lookup's display text.
Result<std::filesystem::path, std::string> per_user_folder();

}  // namespace qv::platform