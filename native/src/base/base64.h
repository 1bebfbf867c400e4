#pragma once
// Standard Base64 (RFC 4648 alphabet with '+' and '/', '=' padding), strict on reading: every
// character must belong to the alphabet and the padding must be exact.

#include "base/result.h"

#include <string>
#include <string_view>

namespace qv::base {

std::string base64_encode(std::string_view bytes);
// The bytes, or a sentence naming what is wrong.
Result<std::string, std::string> base64_decode(std::string_view text);

}  // namespace qv::base
