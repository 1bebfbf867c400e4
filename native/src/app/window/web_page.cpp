/*
 * Passes an owned copy of the address to the browser and drops the result.
 */
#include "app/window/web_page.h"

#include "platform/web_browser.h"

#include <string>

namespace qv::app {

void open_web_page(std::string_view url) { (void)platform::open_in_web_browser(std::string(url)); }

}  // namespace qv::app
