#pragma once
// Every TAP's instruction-register length for a capture through a link that shifts the whole
// chain: what the user gave (the Device page, the agent's ir_lengths), else a BSDL the program
// holds for the TAP's IDCODE (the loaded device models, then the BSDL folder of Settings), else
// the length the TAP's kind fixes (ARM debug ports).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "backends/backend_errors.h"
#include "backends/chain_report.h"
#include "base/result.h"
#include "model/jtag_device.h"

namespace qv::app {

struct ChainIrLengths {
    std::vector<std::uint32_t> lengths;  // the listing's order (from the TDI end)
    std::size_t target = 0;
};

// Where the lengths may come from. `given` is empty, or one entry per listed TAP (nothing: not given).
struct IrLengthSources {
    std::span<const model::JtagDevice> loaded;
    std::optional<std::filesystem::path> bsdl_folder;
    std::span<const std::optional<std::uint32_t>> given;
};

// The length of each listed TAP; IrLengthsUnknown naming the TAPs nothing gives a length for, or
// IrLengthsMismatch when `given` does not list the chain's TAPs.
Result<ChainIrLengths, backends::CaptureStartError> chain_ir_lengths(const backends::ChainScanReport& chain,
                                                                     const IrLengthSources& sources);

// The length a held BSDL or the TAP's kind gives one IDCODE ("02D120DD"); nothing when none does.
std::optional<std::uint32_t> held_ir_length(std::string_view idcode, const IrLengthSources& sources);

}  // namespace qv::app
