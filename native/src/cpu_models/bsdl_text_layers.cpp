/*
 * Prepares the two texts that the later searches work on. Comments are cut first, and the result
 * is then copied with its literals blanked byte for byte, so an offset found in one text is valid
 * in the other.
 */
#include "cpu_models/bsdl_text_layers.h"

#include "platform/zero_fill.h"

namespace qv::cpu_models {

std::string strip_bsdl_comments(std::string_view text) {
    std::string out;
    // One byte more than the input, for the line feed added to a last line that has none.
    out.reserve(text.size() + 1);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t feed = text.find('\n', start);
        std::size_t end = feed == std::string_view::npos ? text.size() : feed;
        const std::size_t next = feed == std::string_view::npos ? text.size() : feed + 1;
        if (feed != std::string_view::npos && end > start && text[end - 1] == '\r') --end;
        std::string_view line = text.substr(start, end - start);
        if (const std::size_t comment = line.find("--"); comment != std::string_view::npos) line = line.substr(0, comment);
        out.append(line);
        out.push_back('\n');
        start = next;
    }
    return out;
}

Result<std::string, CpuBsdlError> mask_bsdl_literals(std::string_view unmasked) {
    std::string masked(unmasked);
    bool in_literal = false;
    for (std::size_t i = 0; i < masked.size(); ++i) {
        if (!in_literal) {
            if (masked[i] == '"') {
                in_literal = true;
                masked[i] = ' ';
            }
            continue;
        }
        if (masked[i] == '"') {
            if (i + 1 < masked.size() && masked[i + 1] == '"') {
                // Blanks both quotes and steps over the second, which would otherwise close the
                // literal: "a""b" becomes six blanks.
                masked[i] = masked[i + 1] = ' ';
                ++i;
                continue;
            }
            in_literal = false;
        }
        masked[i] = ' ';
    }
    if (in_literal) {
        // The half-masked copy still holds input text, so it is cleared before the error is
        // returned.
        platform::zero_fill(masked);
        return err(CpuBsdlError::EntityNotUnique);
    }
    return masked;
}

}  // namespace qv::cpu_models
