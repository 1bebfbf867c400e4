/*
 * Looks up the program's folder in the user's local data directory and reduces a failure to its
 * text.
 */
#include "platform/per_user_folder.h"

#include "platform/user_dirs.h"

namespace qv::platform {

Result<std::filesystem::path, std::string> per_user_folder() {
    auto folder = local_app_data_dir(PER_USER_FOLDER_NAME);
    if (!folder.ok()) return err(folder.error().text());
    return std::move(folder).value();
}

}  // namespace qv::platform
