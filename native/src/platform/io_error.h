#pragma once
// An operating-system I/O error as a value: the errno code and the text shown to the user.

#include <string>

namespace qv::platform {

struct IoError {
    int code = 0;          // errno value; 0 when the error did not come from the system
    std::string message;   // for errors made by this program: the whole text

    // The text as the system describes it, e.g. "Text file busy (os error 26)".
    std::string text() const;

    static IoError from_errno(int code);
    static IoError custom(std::string message, int code = 0);

    bool operator==(const IoError&) const = default;
};

// strerror_r that always yields the message text.
std::string system_error_text(int code);

}  // namespace qv::platform