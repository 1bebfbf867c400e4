#include "platform/io_error.h"

#include <cstring>

namespace qv::platform {

std::string system_error_text(int code) {
    char buffer[256] = {};
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return text ? std::string(text) : std::string("Unknown error");
}

std::string IoError::text() const {
    if (!message.empty()) return message;
    return system_error_text(code) + " (os error " + std::to_string(code) + ")";
}

IoError IoError::from_errno(int code) { return IoError{code, {}}; }

IoError IoError::custom(std::string message, int code) { return IoError{code, std::move(message)}; }

}  // namespace qv::platform