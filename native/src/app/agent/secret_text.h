#pragma once
// The window's copies of the agent access code (the shown and copied MCP snippets) are wiped
// as soon as they are drawn or handed to the clipboard.

#include <string>

namespace qv::app {

// Zero-fills the text's bytes and its whole capacity, then empties it.
void wipe_secret_text(std::string& text);

}  // namespace qv::app
