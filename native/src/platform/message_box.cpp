/*
 * Shows a message through a replaceable handler, with the native box as the fallback handed to the
 * slot on each call. The native box runs zenity as a modal child, so the modal wait hook keeps
 * running meanwhile. It writes to standard error when no dialog is available or zenity cannot be
 * started.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/handler_slot.h"
#include "platform/modal_wait.h"
#include "platform/process.h"

namespace qv::platform {
namespace {

HandlerSlot<MessageBoxHandler> message_box_handler;

// How zenity is told the level, and the word standard error is.
struct LevelWords {
    const char* zenity_kind;
    const char* word;
};

LevelWords level_words(MessageLevel level) {
    switch (level) {
        // Information shares the final return with any value outside the enum.
        case MessageLevel::Information: break;
        case MessageLevel::Warning: return {"--warning", "warning"};
        case MessageLevel::Error: return {"--error", "error"};
    }
    return {"--info", "information"};
}

}  // namespace

bool native_dialogs_available() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    const bool has_display = (display != nullptr && display[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
    return has_display && find_program("zenity").has_value();
}

void show_native_message_box(MessageLevel level, std::string_view text) {
    if (native_dialogs_available()) {
        // Joining the text to its option keeps a leading dash from being read as another option,
        // and --no-markup keeps characters such as & and < literal.
        SpawnOptions options{"zenity",
                             {level_words(level).zenity_kind, "--title=Quellmar Vorn", "--no-markup", "--text=" + std::string(text)},
                             {},
                             {},
                             {}};
        // A zenity that started counts as shown whatever its exit status.
        if (run_modal_child(options)) return;
    }
    // The precision bounds the print, since a string_view need not end in a null character.
    std::fprintf(stderr, "Quellmar Vorn (%s): %.*s\n", level_words(level).word, static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
}

void show_message_box(MessageLevel level, std::string_view text) {
    message_box_handler.call(show_native_message_box, level, text);
}

MessageBoxHandler set_message_box_handler(MessageBoxHandler handler) { return message_box_handler.swap(std::move(handler)); }

}  // namespace qv::platform
