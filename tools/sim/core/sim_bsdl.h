#pragma once
// Just enough of a BSDL file for the simulated chain: register lengths, opcodes, the IDCODE,
// the boundary cells and the pin map. The product's own BSDL reader lives in native/src/formats/bsdl;
// this one stays small on purpose and only accepts what a well-formed file holds.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace qv::sim {

struct BsdlCell {
    int number = 0;
    std::string cell_type;  // BC_1, BC_4, ...
    std::string port;       // "*" for cells without a port
    std::string function;   // input, output3, control, internal, bidir, ...
    int control_cell = -1;  // for output3/bidir cells with a control cell
    int disable_value = -1;
};

struct BsdlSummary {
    std::string entity;
    int ir_length = 0;
    int boundary_length = 0;
    std::map<std::string, std::vector<std::string>> opcodes;  // instruction -> binary codes
    std::optional<std::uint32_t> idcode;                      // X bits read as 0
    std::vector<BsdlCell> cells;
    std::map<std::string, std::string> pin_map;  // port -> package pin (single-pin ports)
};

Result<BsdlSummary, std::string> read_bsdl_summary(std::string_view text);

}  // namespace qv::sim
