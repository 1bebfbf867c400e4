#pragma once
// Generated Tcl scripts live in the per-user private temporary folder, in files created
// exclusively with mode 0600, and are deleted when the run is over. A predictable name in a
// shared folder would let another local user swap the script the tool then executes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace qv::backends::tool_session {

// "quellmar_<name>_<pid>_<millis>_": the readable part of a script's file name.
std::string temp_script_prefix(std::string_view name, std::uint64_t pid, std::uint64_t unix_millis);

class TempScript {
public:
    // Creates the file and writes the script; the error is the file-system text.
    static Result<TempScript, std::string> write(std::string_view name, std::string_view contents);

    TempScript(TempScript&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    TempScript& operator=(TempScript&&) = delete;
    TempScript(const TempScript&) = delete;
    TempScript& operator=(const TempScript&) = delete;
    ~TempScript();  // removes the file; a failure to remove is ignored

    const std::filesystem::path& path() const { return path_; }

private:
    explicit TempScript(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

}  // namespace qv::backends::tool_session