#pragma once
// Line settings of an open terminal device through the kernel's termios2 interface, kept apart
// because <asm/termbits.h> clashes with the C library's <termios.h>.

#include <cstdint>

namespace qv::platform {

// Raw mode, 8N1, receiver on, modem lines ignored, no flow control, reads that never block, and
// `baud` as a standard rate code when there is one, otherwise as an arbitrary rate (BOTHER).
// False when the driver refuses the settings.
bool apply_raw_line_settings(int fd, std::uint32_t baud);

}  // namespace qv::platform
