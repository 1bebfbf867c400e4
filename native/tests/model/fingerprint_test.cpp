/*
 * Checks the hash of a pin list against fixed numbers, then changes one field at a time to see
 * whether the hash moves. The fixed numbers catch a change in how the hash is computed, and the
 * two lists of changes catch a field that is wrongly added or left out. Each change starts from
 * the same base pin.
 */
#include "model/pin_layout_fingerprint.h"

#include <gtest/gtest.h>

#include "support/recording_test_support.h"

namespace qv::model {
namespace {

TEST(PinLayoutFingerprint, KnownValues) {
    // An empty list has a defined fingerprint too, not zero.
    EXPECT_EQ(pin_layout_fingerprint({}), 0xbd60acb658c79e45ULL);
    Pin a1 = test::make_pin("A1", "ignored");
    a1.display_order = 0;
    EXPECT_EQ(pin_layout_fingerprint({a1}), 0x266493f13bec1ff6ULL);
    a1.custom_name = "RESET_N";
    EXPECT_EQ(pin_layout_fingerprint({a1}), 0x2ef9d79f574355faULL);
}

TEST(PinLayoutFingerprint, LayoutChangesMoveItNamesAndCellsDoNot) {
    const Pin base = test::make_pin("A1", "X");
    const auto fp = pin_layout_fingerprint({base});
    std::vector<std::function<void(Pin&)>> layout = {
        [](Pin& p) { p.custom_name = "N"; },
        [](Pin& p) { p.display_order = 3; },
        [](Pin& p) { p.visible = false; },
        [](Pin& p) { p.direction = PinDirection::Output; },
        [](Pin& p) { p.id = "A2"; },
    };
    for (auto& change : layout) {
        // A fresh copy per change keeps an earlier change from hiding the effect of this one.
        Pin p = base;
        change(p);
        EXPECT_NE(pin_layout_fingerprint({p}), fp);
    }
    std::vector<std::function<void(Pin&)>> other = {
        [](Pin& p) { p.name = "Y"; },
        [](Pin& p) { p.number = "B7"; },
        [](Pin& p) { p.port = "P"; },
        [](Pin& p) { p.bsr_cell = 12; },
    };
    for (auto& change : other) {
        Pin p = base;
        change(p);
        EXPECT_EQ(pin_layout_fingerprint({p}), fp);
    }
}

}  // namespace
}  // namespace qv::model
