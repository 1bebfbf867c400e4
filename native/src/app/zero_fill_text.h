#pragma once
// Overwrites a text's used part and then its whole capacity with zeros, keeping it allocated
// and empty; the writes are not elided.

#include <string>

namespace qv::app {

void zero_fill_text(std::string& text);

}  // namespace qv::app
