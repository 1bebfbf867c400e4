/*
 * Sorts the calling thread's errno into three classes; successful calls need not reset errno, so
 * it is cleared beforehand.
 */
#include "platform/system_error.h"

#include <cerrno>

namespace qv::platform {

void clear_system_error() { errno = 0; }

SystemErrorClass last_system_error() {
    const int code = errno;
    if (code == 0) return SystemErrorClass::None;
    return code == EACCES || code == EPERM ? SystemErrorClass::PermissionDenied : SystemErrorClass::Other;
}

}  // namespace qv::platform
