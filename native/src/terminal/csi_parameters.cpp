#include "terminal/csi_parameters.h"

namespace qv::terminal {

std::optional<unsigned> csi_parameter_value(std::string_view piece) {
    if (piece.empty()) return 0u;
    if (piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    unsigned value = 0;
    for (char c : piece) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 65535) return std::nullopt;
    }
    return value;
}

std::vector<std::optional<unsigned>> csi_parameters(std::string_view text) {
    std::vector<std::optional<unsigned>> out;
    while (true) {
        const auto semicolon = text.find(';');
        out.push_back(csi_parameter_value(text.substr(0, semicolon)));
        if (semicolon == std::string_view::npos) break;
        text.remove_prefix(semicolon + 1);
    }
    return out;
}

}  // namespace qv::terminal
