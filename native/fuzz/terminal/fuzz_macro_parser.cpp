// Macro text comes from files and agents: the parser must answer any bytes with steps or one
// "Line N: ..." error, and never produce an empty expect pattern.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "terminal/macro_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto steps = qv::terminal::parse_macro_steps(text);
    if (!steps.ok()) {
        if (!steps.error().starts_with("Line ")) std::abort();
        return 0;
    }
    for (const auto& step : steps.value()) {
        if (const auto* e = std::get_if<qv::terminal::ExpectStep>(&step)) {
            if (e->text.empty() || e->timeout_ms == 0) std::abort();
        }
    }
    return 0;
}
