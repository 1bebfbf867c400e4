#pragma once
// What the program knows of a chain's devices before it shifts anything through them: each TAP's
// name and instruction-register length, from the loaded device models' BSDLs, else from a kind
// whose length is fixed (ARM JTAG debug ports, IR 4). Every backend that declares a chain of
// several devices asks here.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "backends/chain_report.h"
#include "model/jtag_device.h"

namespace qv::backends {

// A loaded device model as the chain's declaration needs it.
struct KnownTap {
    DeviceIdentity identity;
    std::uint32_t ir_length = 0;
};

// What is known of one device found on the chain.
struct TapFacts {
    std::string name;
    std::uint32_t ir_length = 0;
    bool debug_port = false;  // an ARM JTAG debug port: never a boundary-scan target

    bool operator==(const TapFacts&) const = default;
};

// The loaded models that name an IDCODE and an instruction-register length, in their order.
std::vector<KnownTap> known_taps(std::span<const model::JtagDevice> models);

// The first loaded model whose IDCODE matches `idcode`, else a kind of fixed IR length; nothing
// when neither knows the device.
std::optional<TapFacts> identify_tap(std::uint32_t idcode, std::span<const KnownTap> loaded);

}  // namespace qv::backends
