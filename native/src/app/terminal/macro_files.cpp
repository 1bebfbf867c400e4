// Saving the macro editor's text as a .ttl file and loading one into it, each from a path or
// through the native dialog.
#include "app/terminal/terminal_controller.h"

#include "base/utf8.h"
#include "platform/open_dialog.h"
#include "platform/save_dialog.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace qv::app {

void TerminalController::save_macro(const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(state_.form.macro_text.data(), static_cast<std::streamsize>(state_.form.macro_text.size()));
    if (out) out.flush();
    if (!out) {
        log(LogLevel::Error, "Unable to save " + path.string() + ": " + std::strerror(errno));
        return;
    }
    log(LogLevel::Success, "Saved Tera Term macro to " + path.string() + ".");
}

void TerminalController::load_macro(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log(LogLevel::Error, "Unable to load " + path.string() + ": " + std::strerror(errno));
        return;
    }
    std::string text{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) {
        log(LogLevel::Error, "Unable to load " + path.string() + ": " + std::strerror(errno));
        return;
    }
    if (!base::is_valid_utf8(text)) {
        log(LogLevel::Error, "Unable to load " + path.string() + ": stream did not contain valid UTF-8");
        return;
    }
    state_.form.macro_text = std::move(text);
    log(LogLevel::Success, "Loaded Tera Term macro " + path.string() + ".");
}

void TerminalController::load_macro_dialog() {
    if (auto path = platform::show_open_dialog({"Tera Term macro", {"ttl", "txt"}})) load_macro(*path);
}

void TerminalController::save_macro_dialog() {
    if (auto path = platform::show_save_dialog({"Tera Term macro", "ttl", std::nullopt, "quellmar-macro.ttl"})) save_macro(*path);
}

}  // namespace qv::app
