/*
 * Names the calling thread through pthread and ignores a failure.
 */
#include "platform/thread_name.h"

#include <pthread.h>

namespace qv::platform {

void name_current_thread(const char* name) { (void)pthread_setname_np(pthread_self(), name); }

}  // namespace qv::platform
