#include "backends/tool_session/temp_script.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "platform/io_error.h"
#include "platform/temp_dir.h"

namespace qv::backends::tool_session {

std::string temp_script_prefix(std::string_view name, std::uint64_t pid, std::uint64_t unix_millis) {
    return "quellmar_" + std::string(name) + "_" + std::to_string(pid) + "_" + std::to_string(unix_millis) + "_";
}

Result<TempScript, std::string> TempScript::write(std::string_view name, std::string_view contents) {
    auto dir = platform::private_temp_dir();
    if (!dir) return err(dir.error());
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto millis = std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
    auto file = platform::create_private_file(
        *dir, temp_script_prefix(name, static_cast<std::uint64_t>(::getpid()), static_cast<std::uint64_t>(millis)),
        ".tcl");
    if (!file) return err(file.error());
    TempScript script(file->path);
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t wrote = ::write(file->fd.get(), data, left);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return err(platform::IoError::from_errno(errno).text());
        }
        data += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
    return script;
}

TempScript::~TempScript() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

}  // namespace qv::backends::tool_session