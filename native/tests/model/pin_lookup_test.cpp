#include "model/pin_lookup.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::model {
namespace {

Pin pin(std::string id, std::string name, std::string number, std::uint32_t order = 0) {
    Pin p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.number = std::move(number);
    p.display_order = order;
    return p;
}

TEST(PinLookup, FindsByIdThenNumberThenNameAcrossTheWholeList) {
    std::vector<Pin> pins = {pin("p0", "DATA", "B2"), pin("p1", "data", "A1"), pin("p2", "CLK", "a7")};
    pins[2].custom_name = "Renamed";
    struct Case {
        BusPinRef ref;
        std::optional<std::size_t> index;
    } cases[] = {
        {{"p2", "B2", "DATA"}, 2},          // an id anywhere beats an earlier number
        {{"P2", "A7", ""}, 2},               // ids compare exactly; numbers ignore ASCII case
        {{"missing", "a1", ""}, 1},          // an unknown id falls through to the number
        {{"", "", "Data"}, 0},               // the first of two names equal ignoring case
        {{"", "", "Renamed"}, std::nullopt}, // custom names are never compared
        {{"", "", ""}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(find_pin_index(c.ref, pins), c.index) << c.ref.pin_id << c.ref.pin_number;
}

TEST(PinLookup, AReferenceMatchesEveryPinOneOfItsKeysNames) {
    const Pin a = pin("p0", "DATA", "B2"), b = pin("p1", "X", "A1");
    const BusPinRef both{"p0", "a1", ""};
    EXPECT_TRUE(pin_ref_matches(both, a));
    EXPECT_TRUE(pin_ref_matches(both, b));
    EXPECT_FALSE(pin_ref_matches(BusPinRef{}, a));
    EXPECT_FALSE(pin_ref_matches(BusPinRef{"", "", "DATÄ"}, pin("p", "datä", "1")));  // only A-Z fold
}

TEST(PinLookup, DisplayOrderBecomesDense) {
    struct Case {
        std::vector<std::uint32_t> stored, dense;
    } cases[] = {
        {{5, 2, 9}, {1, 0, 2}},  // distinct values keep their order, gaps close
        {{3, 3, 1}, {0, 1, 2}},  // any repeat falls back to the list order
        {{0, 0, 0, 0}, {0, 1, 2, 3}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        JtagDevice device;
        for (auto order : c.stored) device.pins.push_back(pin("", "", "", order));
        normalize_display_order(device);
        std::vector<std::uint32_t> got;
        for (const auto& p : device.pins) got.push_back(p.display_order);
        EXPECT_EQ(got, c.dense);
    }
}

}  // namespace
}  // namespace qv::model
