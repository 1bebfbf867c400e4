#pragma once
// Opens a web address in the user's browser (xdg-open), without waiting for it.

#include <string>

namespace qv::platform {

// False when the opener could not be started; the browser's own failures are not seen. Only
// http and https addresses are handed on.
bool open_in_web_browser(const std::string& url);

}  // namespace qv::platform
