/*
 * Uses explicit_bzero because a plain memset before release could be optimised away.
 */
#include "app/zero_fill_text.h"

#include <cstring>

namespace qv::app {

void zero_fill_text(std::string& text) {
    explicit_bzero(text.data(), text.size());
    text.clear();
    explicit_bzero(text.data(), text.capacity());
}

}  // namespace qv::app
