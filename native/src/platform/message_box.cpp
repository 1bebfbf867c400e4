#include "platform/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/process.h"

namespace qv::platform {
namespace {

std::mutex handler_mutex;
MessageBoxHandler current_handler;

const char* zenity_kind(MessageLevel level) {
    switch (level) {
        case MessageLevel::Information: return "--info";
        case MessageLevel::Warning: return "--warning";
        case MessageLevel::Error: return "--error";
    }
    return "--info";
}

const char* level_word(MessageLevel level) {
    switch (level) {
        case MessageLevel::Information: return "information";
        case MessageLevel::Warning: return "warning";
        case MessageLevel::Error: return "error";
    }
    return "information";
}

}  // namespace

bool native_dialogs_available() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool has_display = (display != nullptr && display[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
    return has_display && find_program("zenity").has_value();
}

void show_native_message_box(MessageLevel level, std::string_view text) {
    if (native_dialogs_available()) {
        SpawnOptions options{"zenity",
                             {zenity_kind(level), "--title=Quellmar Vorn", "--no-markup", "--text=" + std::string(text)},
                             {},
                             {},
                             {}};
        if (auto child = ChildProcess::spawn(options)) {
            child->wait();
            return;
        }
    }
    std::fprintf(stderr, "Quellmar Vorn (%s): %.*s\n", level_word(level), static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
}

void show_message_box(MessageLevel level, std::string_view text) {
    MessageBoxHandler handler;
    {
        std::lock_guard lock(handler_mutex);
        handler = current_handler;
    }
    if (handler) handler(level, text);
    else show_native_message_box(level, text);
}

MessageBoxHandler set_message_box_handler(MessageBoxHandler handler) {
    std::lock_guard lock(handler_mutex);
    std::swap(current_handler, handler);
    return handler;
}

}  // namespace qv::platform