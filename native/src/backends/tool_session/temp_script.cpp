/*
 * Writes generated script text to a private temporary file whose lifetime is tied to a TempScript
 * object. The path moves with the object, so the file goes away with its last holder.
 */
#include "backends/tool_session/temp_script.h"

#include <chrono>
#include <system_error>

#include "platform/descriptor_io.h"
#include "platform/process.h"
#include "platform/temp_dir.h"

namespace qv::backends::tool_session {

std::string temp_script_prefix(std::string_view name, std::uint64_t pid, std::uint64_t unix_millis) {
    return "quellmar_" + std::string(name) + "_" + std::to_string(pid) + "_" + std::to_string(unix_millis) + "_";
}

Result<TempScript, std::string> TempScript::write(std::string_view name, std::string_view contents) {
    auto dir = platform::private_temp_dir();
    if (!dir) return err(dir.error());
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    // A clock set before 1970 gives a negative count, which would wrap to a huge number in the
    // unsigned cast below.
    const auto millis = std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
    auto file = platform::create_private_file(
        *dir, temp_script_prefix(name, platform::current_process_id(), static_cast<std::uint64_t>(millis)),
        ".tcl");
    if (!file) return err(file.error());
    // Takes ownership before writing, so a failed write still removes the file on return.
    TempScript script(file->path);
    if (auto written = platform::write_all(file->fd.get(), contents); !written) return err(written.error().text());
    return script;
}

TempScript::~TempScript() {
    // A moved-from object has an empty path and must leave the file to its new owner.
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

}  // namespace qv::backends::tool_session
