#pragma once
// What the "Rename pin" window's answer does to the window's state.

#include <cstddef>
#include <cstdint>

namespace qv::app {

class MainApp;
struct RenamePinRequest;

enum class RenameAnswer : std::uint8_t { Submit, Cancel, StillOpen };

// Submit applies the text to the pin and makes it the only selected pin (logging the new name
// when it changed); Cancel drops the request; StillOpen keeps it with the edited text.
void answer_pin_rename(MainApp& app, RenamePinRequest request, RenameAnswer answer);

}  // namespace qv::app
