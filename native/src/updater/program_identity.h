#pragma once
// What makes a file a copy of this program, beyond its name: an executable of this machine's
// kind (ELF, a program or a position-independent one) that carries the program's marker text.
// The apply step overwrites only such a file: a script or another tool of the same name is not
// ours.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>

#include "base/result.h"
#include "updater/update_error.h"

namespace qv::updater {

// The text every build of the program carries in its read-only data.
std::string_view program_marker();

// True when `head` (the file's first bytes) opens an ELF executable or shared-object image of
// this machine's word size, byte order and processor.
bool is_executable_image(std::span<const unsigned char> head);

// Finds the marker in a file fed block by block (it may straddle two blocks).
class MarkerSearch {
public:
    void feed(std::span<const unsigned char> bytes);
    bool found() const { return found_; }

private:
    std::size_t matched_ = 0;  // marker bytes matched at the end of what was fed
    bool found_ = false;
};

// NotInstalledCopy unless the file at `path`, opened without following a link, is such an
// image; WriteFailed when it cannot be read.
Status<UpdateError> check_program_identity(const std::filesystem::path& path);

}  // namespace qv::updater
