#pragma once
// Where Debian's openocd package keeps its scripts (interface/, target/, ...).

#include <filesystem>

namespace qv::backends::openocd_tcl {

inline const std::filesystem::path kOpenOcdScripts = "/usr/share/openocd/scripts";

}  // namespace qv::backends::openocd_tcl
