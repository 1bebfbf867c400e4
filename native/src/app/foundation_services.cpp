/*
 * Returns English text unchanged and fills named placeholders in it: "{error}" with the pair error
 * and "timeout" becomes "timeout".
 */
#include "app/foundation_services.h"

namespace qv::app {

std::string translate(std::string_view english) { return std::string(english); }

std::string translate_fill(std::string_view english, const std::vector<std::pair<std::string, std::string>>& fill) {
    std::string text(english);
    for (const auto& [name, value] : fill) {
        const std::string placeholder = "{" + name + "}";
        // Searching resumes after the inserted value, so a value containing its own placeholder
        // cannot loop forever.
        for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
            text.replace(at, placeholder.size(), value);
        }
    }
    return text;
}

}  // namespace qv::app
