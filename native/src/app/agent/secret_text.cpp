/*
 * Clears secret strings in place through the platform layer's zero_fill.
 */
#include "app/agent/secret_text.h"

#include "platform/zero_fill.h"

namespace qv::app {

void wipe_secret_text(std::string& text) { platform::zero_fill(text); }

}  // namespace qv::app
