/*
 * Builds the per-user folder's path from LOCALAPPDATA, treating an empty variable like an unset
 * one; nothing is created on disk.
 */
#include "onboarding/per_user_folder.h"

#include <cstdlib>

namespace qv::onboarding {

Result<std::filesystem::path, std::string> per_user_folder() {
    const char* base = std::getenv("LOCALAPPDATA");
    if (base == nullptr || *base == '\0') {
        return err(std::string("LOCALAPPDATA is unavailable for the current user"));
    }
    return std::filesystem::path(base) / PER_USER_FOLDER_NAME;
}

}  // namespace qv::onboarding
