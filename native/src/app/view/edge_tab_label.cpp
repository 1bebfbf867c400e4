/*
 * Chooses a tab label's layout by its bytes: pure ASCII stays whole, anything else is split into
 * one character per line.
 */
#include "app/view/edge_tab_label.h"

#include "base/unicode_text.h"

#include <algorithm>

namespace qv::app::view {

EdgeTabLabel edge_tab_label(std::string_view translated) {
    // The cast matters where char is signed: byte 0xE4 would be negative and pass as ASCII.
    const bool ascii = std::all_of(translated.begin(), translated.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return {true, std::string(translated)};
    EdgeTabLabel label{false, {}};
    for (std::size_t at = 0; at < translated.size();) {
        const auto [code_point, length] = base::decode_utf8_at(translated, at);
        if (!base::is_unicode_space(code_point)) {
            if (!label.text.empty()) label.text += '\n';
            label.text.append(translated.substr(at, length));
        }
        at += length;
    }
    return label;
}

}  // namespace qv::app::view
