#pragma once
// Deleting a file a package keeps beside its installation record.

#include "onboarding/installed_extension.h"

namespace qv::onboarding {

// Deletes one file of the package's folder; a file that does not exist counts as removed.
Status<ExtensionStateError> remove_package_file(const std::filesystem::path& extensions_folder, std::string_view package_id,
                                                std::string_view file_name);

}  // namespace qv::onboarding
