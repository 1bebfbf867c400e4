#pragma once
// The Windows build learns which D2XX functions to verify from its own image's delay-import
// table. This is that walk over the mapped image bytes, kept as a pure function so its bounds
// rules are tested on every platform.

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"

namespace qv::backends::ftdi_mpsse {

// An import by name, or by ordinal.
using DelayImport = std::variant<std::string, std::uint16_t>;

// "FT_Open", or "ordinal 71": how a missing import is named to the user.
std::string delay_import_text(const DelayImport& import);

// Copies a zero-terminated name at `rva`; the error is one of the import-table detail texts.
Result<std::string, std::string> read_import_name(std::span<const std::uint8_t> image, std::uint32_t image_size,
                                                  std::uint32_t rva);

// The imports of the delay-import descriptor for `library` (compared without regard to ASCII
// case), in table order; empty when the image has no such descriptor.
Result<std::vector<DelayImport>, std::string> read_delay_imports(std::span<const std::uint8_t> image,
                                                                 std::string_view library);

}  // namespace qv::backends::ftdi_mpsse