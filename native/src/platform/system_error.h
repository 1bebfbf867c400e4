#pragma once
// Why a call into a loaded library failed when the library says only that it failed: the system
// error its own system calls left behind (errno), read on the same thread right after the call.

#include <cstdint>

namespace qv::platform {

enum class SystemErrorClass : std::uint8_t {
    None = 0,
    PermissionDenied = 1,  // EACCES or EPERM: the user may not open the device
    Other = 2,
};

// Clears the calling thread's system error before such a call.
void clear_system_error();

// The class of the system error the calling thread's last failing system call left.
SystemErrorClass last_system_error();

}  // namespace qv::platform
