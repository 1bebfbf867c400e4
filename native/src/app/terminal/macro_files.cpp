// Saving the macro editor's text as a .ttl file and loading one into it (read on a worker), each
// from a path or through the native dialog.
#include "app/terminal/terminal_controller.h"

#include "base/utf8.h"
#include "platform/open_dialog.h"
#include "platform/save_dialog.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace qv::app {
namespace {

// Macros are short scripts; a larger file is not one.
constexpr std::uint64_t kMacroFileLimitBytes = std::uint64_t{16} << 20;

}  // namespace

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
    // Off the window thread: a slow disk or an odd file must not hold the frames. An earlier
    // read still running is waited for and dropped; the new choice wins.
    state_.macro_file.reset();
    MacroFileRead& read = state_.macro_file.emplace();
    read.path = path;
    auto started = read.worker.start(path, [](std::filesystem::path file, const platform::WorkerFlags&) {
        return platform::read_regular_file_whole(file, kMacroFileLimitBytes);
    });
    if (!started) {
        state_.macro_file.reset();
        log(LogLevel::Error, "Unable to load " + path.string() + ": " + started.error().reason);
    }
}

void TerminalController::poll_macro_file() {
    if (!state_.macro_file || state_.macro_file->worker.flags().is_running()) return;
    const std::filesystem::path path = std::move(state_.macro_file->path);
    auto joined = state_.macro_file->worker.join();
    state_.macro_file.reset();
    const std::string unable = "Unable to load " + path.string() + ": ";
    if (!joined) {
        log(LogLevel::Error, unable + "the read stopped unexpectedly");
        return;
    }
    if (!*joined) {
        const platform::WholeFileError& error = joined->error();
        log(LogLevel::Error, unable + (error.kind == platform::WholeFileErrorKind::TooLarge ? "larger than 16 MiB" : error.text()));
        return;
    }
    std::string& text = **joined;
    if (!base::is_valid_utf8(text)) {
        log(LogLevel::Error, unable + "stream did not contain valid UTF-8");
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
