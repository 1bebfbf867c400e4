/*
 * Copies a text line by line, asking the caller's function where each line's comment starts and
 * keeping what stands before it.
 */
#include "base/line_comments.h"

namespace qv::base {

std::string cut_line_comments(std::string_view text, CommentStart comment_start) {
    std::string out;
    out.reserve(text.size());
    std::size_t line_start = 0;
    while (line_start < text.size()) {
        auto line_end = text.find('\n', line_start);
        const bool has_newline = line_end != std::string_view::npos;
        if (!has_newline) line_end = text.size();
        std::string_view line = text.substr(line_start, line_end - line_start);
        const std::size_t comment = comment_start(line);
        if (comment != std::string_view::npos) line = line.substr(0, comment);
        // For a line without a comment the callback has seen the carriage return; a cut comment
        // has already taken it along.
        if (has_newline && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.append(line);
        if (has_newline) out += '\n';
        // Without a newline this lands one past the end, which ends the loop.
        line_start = line_end + 1;
    }
    return out;
}

}  // namespace qv::base
