#pragma once
// The native modal message box titled "Quellmar Vorn" with one OK button.
//
// Shown through zenity when it and a display are there; otherwise the text goes to standard
// error. Tests install a handler that records the boxes instead.

#include <cstdint>
#include <functional>
#include <string_view>

namespace qv::platform {

enum class MessageLevel : std::uint8_t { Information = 0, Warning = 1, Error = 2 };

using MessageBoxHandler = std::function<void(MessageLevel, std::string_view text)>;

// Blocks until the user closes the box.
void show_message_box(MessageLevel level, std::string_view text);

// Replaces the handler for the whole process and returns the previous one; an empty handler
// restores the native box.
MessageBoxHandler set_message_box_handler(MessageBoxHandler handler);

// The native box itself (zenity, else standard error).
void show_native_message_box(MessageLevel level, std::string_view text);

// True when a graphical dialog can be shown: a display is set and zenity is on PATH.
bool native_dialogs_available();

}  // namespace qv::platform