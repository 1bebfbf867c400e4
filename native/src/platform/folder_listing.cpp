/*
 * Scans one folder and keeps the regular files whose names end with the suffix, sorted because a
 * directory iterator gives no particular order.
 */
#include "platform/folder_listing.h"

#include <algorithm>
#include <system_error>

namespace qv::platform {

Result<std::vector<std::string>, std::string> list_file_names(const std::filesystem::path& folder,
                                                             std::string_view suffix) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return err("Unable to list " + folder.string() + ": " + ec.message());
    std::vector<std::string> names;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return err("Unable to list " + folder.string() + ": " + ec.message());
        std::error_code type_ec;
        // The type test follows links, so a link to a regular file counts; an entry whose type
        // cannot be read is skipped.
        if (!it->is_regular_file(type_ec)) continue;
        std::string name = it->path().filename().string();
        // A name equal to the suffix is left out: for ".txt", "a.txt" is kept and ".txt" is not.
        if (name.size() > suffix.size() && name.ends_with(suffix)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace qv::platform
