#pragma once
// The links the window shows (driver pages, FTDI's download page) open in the user's browser.

#include <string_view>

namespace qv::app {

// Hands the address to the browser without waiting; a browser that cannot be started is not
// reported, as a link that goes nowhere.
void open_web_page(std::string_view url);

}  // namespace qv::app
