// Pairing a CPU BSDL's IDCODE rule with the IDCODEs read from the chain, and the text of such a
// list.
#include "app/cpu/cpu_pairing.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::app {
namespace {

using cpu_models::CpuIdcodePattern;
using cpu_models::CpuIdcodeRule;
using cpu_models::CpuIdcodeRuleKind;

// A pattern fits when ID and value agree in every bit set in the mask. 0x0FFFFFFF frees the top
// four bits, the version field of an IDCODE: 0xFBA00477 still fits A, while 0x4BA00475 differs in
// bit 1 and does not.
constexpr std::uint32_t A = 0x4BA00477;
constexpr std::uint32_t B = 0x02D120DD;
constexpr CpuIdcodePattern kExactA{A, 0xFFFFFFFF};
constexpr CpuIdcodePattern kExactB{B, 0xFFFFFFFF};
constexpr CpuIdcodePattern kAnyVersionOfA{A, 0x0FFFFFFF};

// A single TAP rule lists alternatives and needs exactly one ID on the chain. A composite rule
// lists TAPs that must all be there: every record takes a different ID and none is left over, in
// whatever order.
TEST(CpuPairing, RuleAgainstTheChainRead) {
    struct Case {
        const char* what;
        CpuIdcodeRule rule;
        std::vector<std::uint32_t> observed;
        bool matches;
    } cases[] = {
        {"single TAP, exact", {CpuIdcodeRuleKind::SingleTap, {kExactA}}, {A}, true},
        {"single TAP, a free version field", {CpuIdcodeRuleKind::SingleTap, {kAnyVersionOfA}}, {0xFBA00477}, true},
        {"single TAP, a masked bit differs", {CpuIdcodeRuleKind::SingleTap, {kAnyVersionOfA}}, {0x4BA00475}, false},
        {"single TAP, the second alternative fits", {CpuIdcodeRuleKind::SingleTap, {kExactB, kExactA}}, {A}, true},
        {"single TAP, two TAPs read that both fit", {CpuIdcodeRuleKind::SingleTap, {kExactA, kExactB}}, {A, B}, false},
        {"single TAP, nothing read", {CpuIdcodeRuleKind::SingleTap, {kExactA}}, {}, false},
        {"composite, in TDO order", {CpuIdcodeRuleKind::Composite, {kExactA, kExactB}}, {A, B}, true},
        {"composite, the other order", {CpuIdcodeRuleKind::Composite, {kExactA, kExactB}}, {B, A}, true},
        {"composite, equal records need two TAPs", {CpuIdcodeRuleKind::Composite, {kExactA, kExactA}}, {A, B}, false},
        {"composite, equal records on two equal TAPs", {CpuIdcodeRuleKind::Composite, {kExactA, kExactA}}, {A, A}, true},
        {"composite, a TAP too many", {CpuIdcodeRuleKind::Composite, {kExactA, kExactB}}, {A, B, B}, false},
        {"composite, a TAP short", {CpuIdcodeRuleKind::Composite, {kExactA, kExactB}}, {A}, false},
        // The permissive record must leave A to the exact one: only backing up finds it.
        {"composite, the first fit is the wrong one", {CpuIdcodeRuleKind::Composite, {{0, 0}, kExactA}}, {A, B}, true},
    };
    // In the last case the {0, 0} record fits anything. If it takes A, kExactA is left with B and
    // fails; giving it B instead leaves A free, so the match exists.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(profile_matches_chain(c.rule, c.observed), c.matches);
    }
}

// The result is the ID itself, and it is empty whenever the answer would be ambiguous. A composite
// rule gives none even when its one record fits the one ID read.
TEST(CpuPairing, SingleTapPairingIsTheOneIdcodeRead) {
    const CpuIdcodeRule single{CpuIdcodeRuleKind::SingleTap, {kExactA}};
    EXPECT_EQ(single_tap_pairing(single, std::vector<std::uint32_t>{A}), A);
    EXPECT_EQ(single_tap_pairing(single, std::vector<std::uint32_t>{A, B}), std::nullopt);
    EXPECT_EQ(single_tap_pairing({CpuIdcodeRuleKind::Composite, {kExactA}}, std::vector<std::uint32_t>{A}), std::nullopt);
}

// TAP numbers count from 1 in the order of the list, and IDs are padded to eight hex digits. An
// empty list gives a word, so the sentence around it still reads.
TEST(CpuPairing, IdcodeListText) {
    EXPECT_EQ(format_idcode_list({}), "none");
    EXPECT_EQ(format_idcode_list(std::vector<std::uint32_t>{1}), "TAP1=0x00000001");
    EXPECT_EQ(format_idcode_list(std::vector<std::uint32_t>{A, B}), "TAP1=0x4BA00477, TAP2=0x02D120DD");
}

}  // namespace
}  // namespace qv::app
