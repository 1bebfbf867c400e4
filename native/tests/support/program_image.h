#pragma once
// A stand-in for an installed copy of the program: the ELF header of this machine's programs
// (the running test's own) and the marker every build carries, then `body`, which tells one
// copy from another.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "support/test_files.h"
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

// A downloaded copy under `root`/download and the installed copy it would replace under
// `root`/install, both executable; the installed one is an image of this program, as the apply
// step asks of a target.
struct UpdateCopies {
    std::filesystem::path downloaded;
    std::filesystem::path installed;
    std::string installed_image;
};

inline UpdateCopies update_copies(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    UpdateCopies copies{root / "download" / "quellmar-vorn", root / "install" / "quellmar-vorn",
                        program_image("old version")};
    fs::create_directories(copies.downloaded.parent_path());
    fs::create_directories(copies.installed.parent_path());
    write_file(copies.downloaded, "new version");
    write_file(copies.installed, copies.installed_image);
    for (const fs::path& path : {copies.downloaded, copies.installed}) fs::permissions(path, fs::perms(0755));
    return copies;
}

}  // namespace qv::test
