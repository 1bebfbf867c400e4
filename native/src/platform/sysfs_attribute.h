#pragma once
// Reading one attribute file of the kernel's sysfs tree (a USB device's ids and strings, a tty's
// driver details).

#include <filesystem>
#include <optional>
#include <string>

namespace qv::platform {

// The attribute's first line without its line end; none when the file cannot be opened.
std::optional<std::string> read_sysfs_attribute(const std::filesystem::path& file);

}  // namespace qv::platform
