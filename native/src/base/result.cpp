// Keeps the common module a real translation unit so the core library is never empty.
#include "base/result.h"
