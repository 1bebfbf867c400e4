#pragma once
// The ";"-separated parameters of a control sequence. An empty piece is 0; a piece that is not a
// plain decimal number (one optional leading "+") or exceeds 65535 has no number.

#include <optional>
#include <string_view>
#include <vector>

namespace qv::terminal {

std::optional<unsigned> csi_parameter_value(std::string_view piece);

std::vector<std::optional<unsigned>> csi_parameters(std::string_view text);

}  // namespace qv::terminal
