// Which devices of a chain the program can declare: a loaded model's IR length for the IDCODEs it
// matches, the fixed length of an ARM JTAG debug port, and nothing for the rest.
#include "backends/known_taps.h"

#include <gtest/gtest.h>

namespace qv::backends {
namespace {

model::JtagDevice known_taps_model(std::string name, std::optional<std::string> idcode, std::optional<std::string> mask,
                           std::uint32_t ir_length) {
    model::JtagDevice device;
    device.name = std::move(name);
    device.idcode = std::move(idcode);
    device.idcode_mask = std::move(mask);
    device.ir_length = ir_length;
    return device;
}

TEST(KnownTaps, LoadedModelsFirstThenArmDebugPortsElseNothing) {
    const std::vector<model::JtagDevice> models = {
        known_taps_model("5CSEMA5", "0x02D120DD", "0x0FFFFFFF", 10),  // any version
        known_taps_model("No length", "0x0AAAAAAB", std::nullopt, 0),
        known_taps_model("No IDCODE", std::nullopt, std::nullopt, 8),
        known_taps_model("Odd DAP", "0x2BA00477", std::nullopt, 5),  // a model overrides the kind's length
    };
    const std::vector<KnownTap> loaded = known_taps(models);
    ASSERT_EQ(loaded.size(), 2u) << "models without an IDCODE or an IR length declare nothing";

    struct Case {
        std::uint32_t idcode;
        std::optional<TapFacts> facts;
    };
    const Case cases[] = {
        {0x02D120DDu, TapFacts{"5CSEMA5", 10, false}},
        {0x72D120DDu, TapFacts{"5CSEMA5", 10, false}},  // the version nibble is masked
        {0x02D120DFu, std::nullopt},
        {0x4BA00477u, TapFacts{"SOCVHPS", 4, true}},  // the DE1-SoC's HPS, named as Quartus lists it
        {0x6BA00477u, TapFacts{"ARM JTAG debug port", 4, true}},
        {0x5BA02477u, TapFacts{"ARM JTAG debug port", 4, true}},
        {0x2BA00477u, TapFacts{"Odd DAP", 5, false}},
        {0x2BA01477u, TapFacts{"ARM JTAG debug port", 4, true}},
        {0x0BB11477u, std::nullopt},  // a serial-wire port has no JTAG TAP
        {0x4BA00479u, std::nullopt},  // another maker's part number
        {0x0AAAAAABu, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(identify_tap(c.idcode, loaded), c.facts) << format_idcode(c.idcode);
}

}  // namespace
}  // namespace qv::backends
