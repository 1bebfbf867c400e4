// The shared pin order rules: natural text order, the column sort with fixed pins last, moves
// in the waveform order, the scope of a row action, renaming, and the drawer's search.
#include "app/pins/pin_list_search.h"
#include "app/pins/pin_order.h"
#include "app/pins/pin_value_text.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::app;
using model::PinDirection;

namespace {

model::Pin ordered_pin(std::string name, PinDirection direction = PinDirection::Input, std::uint32_t order = 0) {
    model::Pin p;
    // Built before name is moved into the pin. Number and port are then copied from p.name, so
    // every text column sorts like the name until a test overrides it.
    p.id = "pin-" + name;
    p.name = std::move(name);
    p.number = p.name;
    p.port = p.name;
    p.direction = direction;
    p.display_order = order;
    return p;
}

// The identity list 0 to n-1, used as the starting order for a sort.
std::vector<std::size_t> all_rows(std::size_t n) {
    std::vector<std::size_t> rows(n);
    for (std::size_t i = 0; i < n; ++i) rows[i] = i;
    return rows;
}

// Takes the display name, so a custom name shows up in the result in place of the pin's own name.
std::vector<std::string> names_of(const std::vector<model::Pin>& pins, const std::vector<std::size_t>& rows) {
    std::vector<std::string> names;
    for (std::size_t i : rows) names.push_back(pins[i].display_name());
    return names;
}

// Names in waveform order.
std::vector<std::string> waveform_names(const std::vector<model::Pin>& pins) { return names_of(pins, canonical_waveform_order(pins)); }

// Values that are all below the pin count and all different can only be 0 to n-1 without gaps. The
// bound is asserted first because the value then indexes seen.
void expect_dense(const std::vector<model::Pin>& pins) {
    std::vector<bool> seen(pins.size(), false);
    for (const auto& p : pins) {
        ASSERT_LT(p.display_order, pins.size());
        EXPECT_FALSE(seen[p.display_order]) << p.name;
        seen[p.display_order] = true;
    }
}

}  // namespace

// Digit runs are compared by value, and for equal values the run with fewer leading zeros comes
// first. That is settled at the run itself: D2x precedes D02 although an x follows. The 20-digit
// number precedes the 21-digit one, so the comparison must not squeeze a run into a 64-bit
// integer.
TEST(NaturalOrder, ComparesDigitRunsByValueAndLettersWithoutCase) {
    struct Case {
        const char* a;
        const char* b;
        std::strong_ordering expected;
    };
    const Case cases[] = {
        {"PIN2", "pin10", std::strong_ordering::less},
        {"a1", "a01", std::strong_ordering::less},
        {"a01", "a2", std::strong_ordering::less},
        {"Data", "data", std::strong_ordering::equal},
        {"", "", std::strong_ordering::equal},
        {"", "a", std::strong_ordering::less},
        {"a", "", std::strong_ordering::greater},
        {"a000", "a0", std::strong_ordering::greater},   // zeros only: equal value, more zeros greater
        {"x99999999999999999999", "x100000000000000000000", std::strong_ordering::less},  // longer than 64 bits
        {"D2x", "D02", std::strong_ordering::less},
        {"B", "a", std::strong_ordering::greater},
        {"_", "a", std::strong_ordering::less},           // '_' (95) before 'a' (97) once A-Z are folded
        {"\xC3\x89", "\xC3\xA9", std::strong_ordering::less},  // É and é: non-ASCII bytes compared raw
    };
    for (const auto& c : cases) {
        EXPECT_EQ(natural_order_cmp(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments has to mirror the result. A comparison that broke this would not
        // be a valid order for sorting.
        const auto reversed = c.expected == 0 ? std::strong_ordering::equal
                              : c.expected < 0 ? std::strong_ordering::greater : std::strong_ordering::less;
        EXPECT_EQ(natural_order_cmp(c.b, c.a), reversed) << c.b << " vs " << c.a;
    }
}

TEST(PinSort, ByNameKeepsFixedPinsLastInBothDirections) {
    const std::vector<model::Pin> pins = {ordered_pin("D10"), ordered_pin("d2"), ordered_pin("D02"), ordered_pin("VCC", PinDirection::Power)};
    auto rows = all_rows(pins.size());
    // d2 and D02 have the same value, so the leading zero puts D02 second, and D10 follows as the
    // larger number.
    sort_pins_by_key(rows, pins, PinSortColumn::Name, true);
    EXPECT_EQ(names_of(pins, rows), (std::vector<std::string>{"d2", "D02", "D10", "VCC"}));
    sort_pins_by_key(rows, pins, PinSortColumn::Name, false);
    EXPECT_EQ(names_of(pins, rows), (std::vector<std::string>{"D10", "D02", "d2", "VCC"}));
}

TEST(PinSort, EqualKeysKeepIndexOrderInBothDirections) {
    std::vector<model::Pin> pins = {ordered_pin("B"), ordered_pin("A"), ordered_pin("B"), ordered_pin("A")};
    // ordered_pin derives the id from the name, so the second B and the second A would otherwise
    // share ids with the first ones.
    pins[2].id = "second-B";
    pins[3].id = "second-A";
    for (bool ascending : {true, false}) {
        // The rows start in reverse, so the expected order cannot come from keeping the input
        // order of equal names.
        auto rows = std::vector<std::size_t>{3, 2, 1, 0};
        sort_pins_by_key(rows, pins, PinSortColumn::Name, ascending);
        // Descending is not the ascending result turned round: the groups A (1, 3) and B (0, 2)
        // swap places, but the indexes still rise inside each group.
        EXPECT_EQ(rows, ascending ? (std::vector<std::size_t>{1, 3, 0, 2}) : (std::vector<std::size_t>{0, 2, 1, 3}));
    }
}

TEST(PinSort, ByTypeUsesTheDirectionNamesWithFixedPinsLast) {
    // No two pins share a direction, so the rule for equal keys plays no part in the result.
    const std::vector<model::Pin> pins = {ordered_pin("a", PinDirection::Z),     ordered_pin("b", PinDirection::Gnd),
                                          ordered_pin("c", PinDirection::Output), ordered_pin("d", PinDirection::Input),
                                          ordered_pin("e", PinDirection::Clock),  ordered_pin("f", PinDirection::Bidir),
                                          ordered_pin("g", PinDirection::Nc),     ordered_pin("h", PinDirection::Power)};
    auto rows = all_rows(pins.size());
    sort_pins_by_key(rows, pins, PinSortColumn::Type, true);
    // bidir, clock, input, output, z; then gnd, nc, power.
    EXPECT_EQ(names_of(pins, rows), (std::vector<std::string>{"f", "e", "d", "c", "a", "b", "g", "h"}));
}

TEST(PinSort, ByNumberAndPortUseNaturalOrderAndTheWaveformOrderIgnoresDirection) {
    std::vector<model::Pin> pins = {ordered_pin("x", PinDirection::Input, 2), ordered_pin("y", PinDirection::Gnd, 0), ordered_pin("z", PinDirection::Input, 1)};
    pins[0].number = "A10";
    pins[1].number = "A1";
    pins[2].number = "A9";
    pins[0].port = "P_b";
    pins[2].port = "p_A";
    auto rows = all_rows(3);
    sort_pins_by_key(rows, pins, PinSortColumn::Number, true);
    // A9 comes before A10 by value. y has the lowest number, A1, but is a ground pin and therefore
    // goes last.
    EXPECT_EQ(rows, (std::vector<std::size_t>{2, 0, 1}));
    sort_pins_by_key(rows, pins, PinSortColumn::Port, false);
    // Ignoring case, P_b follows p_A, so the descending sort puts pin 0 first. The ground pin is
    // still last.
    EXPECT_EQ(rows, (std::vector<std::size_t>{0, 2, 1}));
    // Both directions give the same rows here: z with order 1, x with order 2, then y, which is
    // last as a fixed pin in spite of its order 0.
    for (bool ascending : {true, false}) {
        rows = all_rows(3);
        sort_pins_by_key(rows, pins, PinSortColumn::WaveformOrder, ascending);
        EXPECT_EQ(rows, (std::vector<std::size_t>{2, 0, 1}));
    }
}

TEST(PinSort, UsesTheCustomNameForTheNameColumn) {
    std::vector<model::Pin> pins = {ordered_pin("A"), ordered_pin("B")};
    // By its own name A this pin would be first; the name the user sees puts it behind B.
    pins[0].custom_name = "Z_LAST";
    auto rows = all_rows(2);
    sort_pins_by_key(rows, pins, PinSortColumn::Name, true);
    EXPECT_EQ(rows, (std::vector<std::size_t>{1, 0}));
}

TEST(PinMove, MovesBeforeOrAfterTheTargetAndRenumbersDensely) {
    // Moving and target are indexes into pins, not places in the waveform order. The moved pins
    // keep the order they have on screen: {3, 0} arrives as a, d and not as d, a. A drop on the
    // fixed pin, before or after it, ends just in front of it.
    struct Case {
        const char* name;
        std::vector<std::size_t> moving;
        std::size_t target;
        bool after;
        std::vector<std::string> expected;
    };
    // Waveform order a b c d, then the fixed pin VCC.
    const std::vector<Case> cases = {
        {"one before", {3}, 1, false, {"a", "d", "b", "c", "VCC"}},
        {"one after", {0}, 2, true, {"b", "c", "a", "d", "VCC"}},
        {"two keep their order", {3, 0}, 2, false, {"b", "a", "d", "c", "VCC"}},
        {"onto the fixed pin", {0}, 4, false, {"b", "c", "d", "a", "VCC"}},
        {"after the fixed pin", {1}, 4, true, {"a", "c", "d", "b", "VCC"}},
        {"target among the moved", {0, 2}, 2, false, {"a", "b", "c", "d", "VCC"}},
        {"only a fixed pin", {4}, 0, false, {"a", "b", "c", "d", "VCC"}},
        {"invalid target", {0}, 99, false, {"a", "b", "c", "d", "VCC"}},
        {"invalid and duplicate pins skipped", {99, 3, 3}, 0, false, {"d", "a", "b", "c", "VCC"}},
    };
    for (const auto& c : cases) {
        // Built anew for each case, since a move rewrites display_order.
        std::vector<model::Pin> pins = {ordered_pin("a", PinDirection::Input, 0), ordered_pin("b", PinDirection::Output, 1),
                                        ordered_pin("c", PinDirection::Input, 2), ordered_pin("d", PinDirection::Clock, 3),
                                        ordered_pin("VCC", PinDirection::Power, 4)};
        move_pins_in_order(pins, c.moving, c.target, c.after);
        EXPECT_EQ(waveform_names(pins), c.expected) << c.name;
        // Checked for the cases that move nothing as well, where the numbering has to stay as
        // dense as it started.
        expect_dense(pins);
    }
}

TEST(PinMove, ANoOpLeavesSparseOrderAloneAndAMoveMakesItDense) {
    std::vector<model::Pin> pins = {ordered_pin("a", PinDirection::Input, 10), ordered_pin("b", PinDirection::Input, 30), ordered_pin("c", PinDirection::Input, 20)};
    // The pin is its own target, so nothing moves and the gaps in the numbering stay.
    move_pins_in_order(pins, std::vector<std::size_t>{1}, 1, false);
    EXPECT_EQ(pins[1].display_order, 30u);
    move_pins_in_order(pins, std::vector<std::size_t>{1}, 0, false);
    // The order by number was a (10), c (20), b (30). Putting b in front of a gives b, a, c, now
    // numbered from 0 without gaps.
    EXPECT_EQ(waveform_names(pins), (std::vector<std::string>{"b", "a", "c"}));
    expect_dense(pins);
}

TEST(SelectionScope, TheSelectionInWaveformOrderWhenItHoldsTheClickedPinElseThePinAlone) {
    const std::vector<model::Pin> pins = {ordered_pin("a", PinDirection::Input, 2), ordered_pin("b", PinDirection::Input, 0),
                                          ordered_pin("c", PinDirection::Input, 1)};
    // The display orders are 2, 0 and 1, so the scope comes back as b, c, a rather than by index.
    EXPECT_EQ(selection_scope({0, 1, 2}, pins, 3, 0), (std::vector<std::size_t>{1, 2, 0}));
    // The clicked pin 2 is not selected, so the selection is ignored.
    EXPECT_EQ(selection_scope({0, 1}, pins, 3, 2), (std::vector<std::size_t>{2}));
    EXPECT_EQ(selection_scope({0, 1, 7}, pins, 3, 0), (std::vector<std::size_t>{1, 0}));  // past the pins: skipped
}

TEST(RenamePin, TrimsAndClearsOnEmptyOrTheOriginalName) {
    model::Pin p = ordered_pin("IOV16");
    // The result tells whether the name changed, which is why giving the same name again returns
    // false.
    EXPECT_TRUE(set_pin_display_name(p, "  LED0 \t"));
    EXPECT_EQ(p.custom_name, "LED0");
    EXPECT_FALSE(set_pin_display_name(p, "LED0"));
    // Trimming covers Unicode spaces too, so this counts as an empty name and removes the custom
    // one.
    EXPECT_TRUE(set_pin_display_name(p, "\xE3\x80\x80 "));  // ideographic space only
    EXPECT_FALSE(p.custom_name);
    // Nothing is left to clear by now, so this reports no change.
    EXPECT_FALSE(set_pin_display_name(p, ""));
    p.custom_name = "X";
    // Typing the original name removes the custom name instead of storing a copy of it.
    EXPECT_TRUE(set_pin_display_name(p, " IOV16 "));
    EXPECT_FALSE(p.custom_name);
}

TEST(PinListSearch, MatchesNameNumberPortOrDirectionIgnoringOnlyAsciiCase) {
    std::vector<model::Pin> pins = {ordered_pin("TDI"), ordered_pin("CLK_IN", PinDirection::Clock), ordered_pin("data", PinDirection::Z),
                                    ordered_pin("\xC3\x89TAT")};  // ÉTAT
    pins[0].number = "A1";
    pins[2].custom_name = "BUS_Q";
    // Number and port were copied from the name "data" and would still match that query, so both
    // are replaced to show that a custom name hides the original.
    pins[2].number = "C3";
    pins[2].port = "Q";
    struct Case {
        const char* query;
        std::vector<std::size_t> found;
    };
    const Case cases[] = {
        {"", {0, 1, 2, 3}},
        {"  TDI\t", {0}},          // trimmed, lowered
        {"a1", {0}},               // the number
        {"clock", {1}},            // the direction name only
        {"z", {2}},                // direction z
        {"data", {}},              // a custom name hides the name
        {"bus_q", {2}},
        {"\xC3\x89", {3}},         // É matches É
        {"\xC3\xA9", {}},          // é does not: only A-Z are lowered
    };
    for (const auto& c : cases) EXPECT_EQ(pin_list_matches(pins, c.query), c.found) << "query '" << c.query << "'";

    // The search object keeps its place between calls, so each call goes on behind the previous
    // match.
    PinListSearch search{pins, 0, 0, pin_search_query("in")};
    EXPECT_EQ(next_pin_list_match(search), std::optional<std::size_t>(0));  // "input" direction
    // This match comes from the name CLK_IN, lowered before the comparison; the direction "clock"
    // does not contain "in".
    EXPECT_EQ(next_pin_list_match(search), std::optional<std::size_t>(1));
    // Two pins have been gone through by now, both of them matches.
    EXPECT_EQ(search.passed, 2u);
}

TEST(PinValueText, LevelWithTheDriverAndTheDisableResult) {
    using model::BsrDisabledResult;
    using model::LogicState;
    // Without a sample there is no text at all, whatever the driver does. Otherwise the level
    // comes first, then the driver's state if known. The disable result is added for Pull1 behind
    // a Z driver, but not for Z, nor for Keeper behind a driven low.
    struct Case {
        std::optional<LogicState> drive;
        std::optional<BsrDisabledResult> disabled;
        bool sampled;
        const char* text;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, "1"},
        {LogicState::Z, BsrDisabledResult::Pull1, true, "1/Z (PULL1)"},
        {LogicState::Z, std::nullopt, true, "1/Z"},
        {LogicState::Z, BsrDisabledResult::Z, true, "1/Z"},
        {LogicState::Low, BsrDisabledResult::Keeper, true, "1/0"},
        {LogicState::X, std::nullopt, true, "1/X"},
        {LogicState::Low, BsrDisabledResult::Pull1, false, ""},
    };
    // The sampled level is High in every case, so each text that is not empty starts with 1.
    for (const auto& c : cases) EXPECT_EQ(pin_value_text(LogicState::High, c.drive, c.disabled, c.sampled), c.text);
}
