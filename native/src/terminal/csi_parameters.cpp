/*
 * Splits the text at each semicolon and reads every piece as a number, keeping unreadable pieces
 * as empty slots so that later parameters hold their place.
 */
#include "terminal/csi_parameters.h"

#include "base/decimal.h"

namespace qv::terminal {

std::optional<unsigned> csi_parameter_value(std::string_view piece) {
    if (piece.empty()) return 0u;
    const auto value = base::decimal_value(piece, 65535);
    if (!value) return std::nullopt;
    return static_cast<unsigned>(*value);
}

std::vector<std::optional<unsigned>> csi_parameters(std::string_view text) {
    std::vector<std::optional<unsigned>> out;
    while (true) {
        const auto semicolon = text.find(';');
        // Without a semicolon the npos length takes the whole rest, so "5;" gives 5 and 0, and an
        // empty text gives a single 0.
        out.push_back(csi_parameter_value(text.substr(0, semicolon)));
        if (semicolon == std::string_view::npos) break;
        text.remove_prefix(semicolon + 1);
    }
    return out;
}

}  // namespace qv::terminal
