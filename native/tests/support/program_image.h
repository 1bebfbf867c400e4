#pragma once
// A stand-in for an installed copy of the program: the ELF header of this machine's programs
// (the running test's own) and the marker every build carries, then `body`, which tells one
// copy from another.

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "updater/program_identity.h"

namespace qv::test {

inline std::string program_image(std::string_view body) {
    std::ifstream self("/proc/self/exe", std::ios::binary);
    std::string image(64, '\0');
    self.read(image.data(), static_cast<std::streamsize>(image.size()));
    image += updater::program_marker();
    image += body;
    return image;
}

}  // namespace qv::test
