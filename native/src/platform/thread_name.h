#pragma once
// Names the calling thread as debuggers and `top -H` show it.

namespace qv::platform {

// At most 15 bytes are kept by the system; a longer name leaves the thread unnamed.
void name_current_thread(const char* name);

}  // namespace qv::platform
