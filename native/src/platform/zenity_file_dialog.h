#pragma once
// Runs zenity's file selection with the given arguments and returns the path the user chose;
// none when they cancel, when zenity is missing or fails, or when it prints nothing.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv::platform {

std::optional<std::filesystem::path> run_zenity_file_dialog(std::vector<std::string> args);

}  // namespace qv::platform
