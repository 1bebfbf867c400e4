/*
 * Gives the first line of a file, telling a failed open (nullopt) from an empty file, which gives
 * an empty string.
 */
#include "platform/sysfs_attribute.h"

#include <fstream>

namespace qv::platform {

std::optional<std::string> read_sysfs_attribute(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

}  // namespace qv::platform
