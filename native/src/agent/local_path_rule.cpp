/*
 * Classifies a path by its text alone, without touching the file system. The shared entry point
 * refuses control characters first and then applies one platform's rule; both rules are compiled
 * everywhere.
 */
#include "agent/local_path_rule.h"

#include "base/unicode_text.h"

namespace qv::agent {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }
bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

LocalPathVerdict windows_local_path_verdict(std::string_view text) {
    if (text.size() >= 3 && is_drive_letter(text[0]) && text[1] == ':' && is_separator(text[2]))
        return LocalPathVerdict::Accepted;
    // \\server\share, \\?\ and \\.\ are absolute but not a plain drive.
    if (text.size() >= 2 && is_separator(text[0]) && is_separator(text[1])) {
        const std::string_view rest = text.substr(2);
        // Device and verbatim prefixes are caught before the share test, so "\\?\C:\x" is refused
        // although it names a drive.
        if (rest.starts_with("?") || rest.starts_with(".")) return LocalPathVerdict::NotLocalDrive;
        const std::size_t server_end = rest.find_first_of("\\/");
        // A share needs a server name and something after it: "\\server\share" has its separator
        // at 6 and qualifies, while "\\server\" falls through to NotAbsolute, as do "C:dir" and
        // "\dir".
        if (server_end != 0 && server_end != std::string_view::npos && server_end + 1 < rest.size())
            return LocalPathVerdict::NotLocalDrive;
    }
    return LocalPathVerdict::NotAbsolute;
}

LocalPathVerdict posix_local_path_verdict(std::string_view text) {
    return text.starts_with("/") ? LocalPathVerdict::Accepted : LocalPathVerdict::NotAbsolute;
}

LocalPathVerdict local_path_verdict(std::string_view trimmed) {
    if (base::has_control_character(trimmed)) return LocalPathVerdict::ControlCharacter;
#ifdef _WIN32
    return windows_local_path_verdict(trimmed);
#else
    return posix_local_path_verdict(trimmed);
#endif
}

}  // namespace qv::agent
