// Any text given to the strict CPU BSDL reader gives a profile that keeps its bounds, or one of
// the reader's refusals.

#include "cpu_models/cpu_model_builder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv::cpu_models;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto profile = build_cpu_model_from_bsdl(text);
    // A refusal must still carry a message; an empty one counts as a failure.
    if (!profile) {
        if (message(profile.error()).empty()) std::abort();
        return 0;
    }
    if (profile->ir_len < 2 || profile->ir_len > 1024 || profile->bsr_len < 1 || profile->bsr_len > 1'048'576)
        std::abort();
    // The opcode is held in whole bytes, rounded up: an ir_len of 10 needs (10 + 7) / 8 = 2 bytes.
    if (profile->sample_opcode.size() != (profile->ir_len + 7) / 8) std::abort();
    if (profile->observable_io.empty() || profile->observable_io.size() > kMaxObservableIo) std::abort();
    if (profile->port_bits > kMaxDeclaredPortBits || profile->id_rule.entries.empty()) std::abort();
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < profile->observable_io.size(); ++i) {
        const CpuObservableIo& pin = profile->observable_io[i];
        // Cells must lie inside the boundary register and strictly increase, which also rules out
        // duplicates. The i > 0 test lets the first pin use cell 0, which would otherwise equal
        // the starting value of previous.
        if (pin.cell >= profile->bsr_len || (i > 0 && pin.cell <= previous)) std::abort();
        previous = pin.cell;
    }
    return 0;
}
