// Naming signals and edges: resolving a reference among the device's pins, deriving a
// signal's edges with their sample intervals, and finding the n-th matching edge.

#include "analysis/signal_edges.h"

#include "analysis_fixture.h"

#include <gtest/gtest.h>

namespace qv::analysis {
namespace {

using test::capture;
using test::pins_named;

// Folds both outcomes into one string, the pin index in decimal or the error's message, so a
// single table column can state what each reference must give.
std::string resolved(std::span<const model::Pin> pins, const SignalRef& ref) {
    auto pin = resolve_signal_ref(pins, ref);
    return pin ? std::to_string(*pin) : pin.error().message();
}

TEST(SignalRefs, ResolveByIndexExactNameThenAsciiCase) {
    // Pin 2 is named "3", which keeps an index apart from a name made of digits. "LED" matches pin
    // 1 exactly although "led" comes first, while "Led" has no exact match and takes the first pin
    // that agrees without regard to ASCII case, pin 0. The two bytes of the accented letter differ
    // between cases, so that name is not found.
    auto pins = pins_named({"led", "LED", "3", "clk", "EN", "\xC3\x84pfel"});
    pins[3].custom_name = "EN";  // a custom name before the pin named EN
    const struct {
        SignalRef ref;
        std::string expected;
    } cases[] = {
        {SignalRef::pin(3), "3"},
        {SignalRef::named("3"), "2"},
        {SignalRef::pin(6), "pin_index 6 is out of range"},
        {SignalRef::pin(18446744073709551615u), "pin_index 18446744073709551615 is out of range"},
        {SignalRef::named("LED"), "1"},
        {SignalRef::named("Led"), "0"},
        {SignalRef::named("EN"), "3"},
        {SignalRef::named(" EN\t"), "3"},
        {SignalRef::named("clk"), "3"},  // the pin name still counts beside a custom name
        {SignalRef::named("\xC3\xA4pfel"), "signal \xC3\xA4pfel is not in the loaded model"},
        {SignalRef::named("  nope "), "signal nope is not in the loaded model"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolved(pins, c.ref), c.expected) << c.expected;
}

// Unlike the lookup, which trims blanks before matching and in its error text, the description
// keeps the leading space of " a".
TEST(SignalRefs, DescriptionsKeepTheNameAsWritten) {
    EXPECT_EQ(describe_edge_ref(EdgeRef{SignalRef::named("LED0"), EdgeKind::Rising, 1, std::nullopt}), "LED0 rising #1");
    EXPECT_EQ(describe_edge_ref(EdgeRef{SignalRef::pin(5), EdgeKind::Any, 3, std::nullopt}), "pin_index 5 any #3");
    EXPECT_EQ(describe_edge_ref(EdgeRef{SignalRef::named(" a"), EdgeKind::Falling, 2, std::nullopt}), " a falling #2");
}

TEST(SignalEdges, EveryChangeBetweenConsecutiveSamplesIsAnEdge) {
    // Pin 1 has driver data; the last sample's level list stops before pin 1 (read as x).
    const auto samples = capture({{10, "00", "33"}, {20, "01", "31"}, {30, "1z", "32"}, {40, "1z", ""}, {50, "0"}});
    // Each edge holds its time, the previous sample's time, the driver value, and the levels
    // before and after. Pin 0 reads 0 0 1 1 0, so the unchanged sample at 40 adds no edge but
    // becomes the lower end of the interval for the edge at 50.
    EXPECT_EQ(collect_signal_edges(samples, 0),
              (std::vector<SignalEdge>{{30, 20, std::nullopt, 0, 1}, {50, 40, std::nullopt, 1, 0}}));
    // Levels 2 and 3 are z and x. The driver value is the one in the sample that shows the edge,
    // and it is empty at 50, where no driver data was captured.
    EXPECT_EQ(collect_signal_edges(samples, 1),
              (std::vector<SignalEdge>{{20, 10, 1, 0, 1}, {30, 20, 2, 1, 2}, {50, 40, std::nullopt, 2, 3}}));
    // An edge needs a sample before it, so one sample or none gives an empty list.
    EXPECT_TRUE(collect_signal_edges(capture({{10, "1"}}), 0).empty());
    EXPECT_TRUE(collect_signal_edges({}, 0).empty());
}

TEST(SignalEdges, TheNthMatchingEdgeAtOrAfterTheBound) {
    const auto pins = pins_named({"a"});
    // a: 0 1 z 1 0 1 x 1 at 100-us steps from 0.
    const auto samples = test::regular_capture(0, 100, {"0", "1", "z", "1", "0", "1", "x", "1"});
    SignalEdgeSource edges(samples);
    // Finding nothing is a successful result with an empty optional, so the lambda expects ok in
    // every case and returns only the edge's time.
    const auto find = [&](EdgeKind kind, std::uint64_t occurrence, std::optional<std::uint64_t> after,
                          std::uint64_t floor) -> std::optional<std::uint64_t> {
        auto found = find_edge_occurrence(pins, edges, EdgeRef{SignalRef::pin(0), kind, occurrence, after}, floor);
        EXPECT_TRUE(found.ok());
        return found.ok() && *found ? std::optional((*found)->edge.t_us) : std::nullopt;
    };
    EXPECT_EQ(find(EdgeKind::Rising, 1, {}, 0), 100u);
    EXPECT_EQ(find(EdgeKind::Rising, 2, {}, 0), 500u) << "1 to z and z to 1 are no rising edges";
    EXPECT_EQ(find(EdgeKind::Rising, 3, {}, 0), std::nullopt);
    // Any also counts changes to and from z and x: the first is 0 to 1 at 100, the second 1 to z
    // at 200.
    EXPECT_EQ(find(EdgeKind::Any, 2, {}, 0), 200u);
    EXPECT_EQ(find(EdgeKind::Falling, 1, {}, 0), 400u);
    // The edge at 500 has t_prev_us 400: t_us at the bound counts.
    EXPECT_EQ(find(EdgeKind::Rising, 1, 450, 0), 500u);
    EXPECT_EQ(find(EdgeKind::Rising, 1, 500, 0), 500u);
    EXPECT_EQ(find(EdgeKind::Rising, 1, 501, 0), std::nullopt);
    EXPECT_EQ(find(EdgeKind::Rising, 1, 50, 450), 500u) << "the larger of after_us and the floor";
    EXPECT_EQ(find(EdgeKind::Rising, 1, 450, 50), 500u);

    // A name that matches no pin is an error, in contrast to the edge below that just never
    // happened.
    auto unknown = find_edge_occurrence(pins, edges, EdgeRef{SignalRef::named("b"), EdgeKind::Any, 1, std::nullopt}, 0);
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().message(), "signal b is not in the loaded model");

    const auto one = capture({{5, "1"}});
    SignalEdgeSource few(one);
    auto none = find_edge_occurrence(pins, few, EdgeRef{SignalRef::pin(0), EdgeKind::Any, 1, std::nullopt}, 0);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(*none);
}

TEST(SignalEdges, KeptAndFreshlyDerivedEdgesAgree) {
    const auto samples = test::regular_capture(0, 7, {"01", "10", "1x", "00", "11"});
    SignalEdgeSource kept(samples, SignalEdgeSource::Reuse::KeepForRequest);
    SignalEdgeSource fresh(samples, SignalEdgeSource::Reuse::DeriveEachTime);
    // Pin 0 is asked for twice with pin 1 between, so the kept edges must survive a request for
    // another pin. Pin 5 lies beyond the two levels in each sample.
    for (std::size_t pin : {0u, 1u, 0u, 5u}) EXPECT_EQ(kept.edges_of(pin), fresh.edges_of(pin));
}

}  // namespace
}  // namespace qv::analysis
