/*
 * Overwrites a buffer with zeros; a null pointer or zero size does nothing.
 */
#include "platform/zero_fill.h"

#include <string.h>

namespace qv::platform {

void zero_bytes(void* data, std::size_t size) {
    if (data != nullptr && size > 0) explicit_bzero(data, size);
}

}  // namespace qv::platform
