/*
 * Checks the rules that decide what a waveform plot draws: trace kind, colour and visibility,
 * levels at a time, value texts, dash pieces and colour conversion. Levels come from two parallel
 * inputs, the capture segments and one list of packed change words per pin, and the bus value text
 * combines such levels for several pins. The functions are called with plain values and share no
 * state between tests.
 */
#include "waveform/plot_rules.h"

#include "capture/change_word.h"

#include <gtest/gtest.h>

namespace qv::waveform {
namespace {

using model::PinDirection;

model::Pin pin(PinDirection direction, std::optional<std::string> function = std::nullopt) {
    model::Pin p;
    p.name = "PA0";
    p.direction = direction;
    p.bsr_function = std::move(function);
    return p;
}

// Packs a time and a level into one word; the middle argument is 0 throughout these tests. The
// lists built from it are in ascending time order.
std::uint64_t word(std::uint64_t t, std::uint8_t level) { return capture::make_change_word(t, 0, level); }

TEST(PlotRules, TraceKindColourAndSwitches) {
    // Direction decides for signal pins, so Input with an "output" function stays Input. Power and
    // Nc follow a recognised function, and "internal" is not one. Bidir appears when either switch
    // is on, Z goes with the outputs, and Gnd and Power stay hidden even with both on.
    struct Case {
        PinDirection direction;
        std::optional<std::string> function;
        TraceKind kind;
        Rgba colour;
        bool input_only, output_only, both;  // shown with only input on, only output on, both on
    } cases[] = {
        {PinDirection::Input, "output", TraceKind::Input, kInputTrace, true, false, true},  // direction wins
        {PinDirection::Clock, {}, TraceKind::Clock, kInputTrace, true, false, true},
        {PinDirection::Output, {}, TraceKind::Output, kOutputTrace, false, true, true},
        {PinDirection::Bidir, {}, TraceKind::Bidir, kBidirTrace, true, true, true},
        {PinDirection::Z, {}, TraceKind::Z, kHighZEdge, false, true, true},
        {PinDirection::Power, "observe_only", TraceKind::Input, kInputTrace, true, false, true},
        {PinDirection::Nc, "output3", TraceKind::Output, kOutputTrace, false, true, true},
        {PinDirection::Gnd, {}, TraceKind::Gnd, {140, 140, 140, 255}, false, false, false},
        {PinDirection::Power, "internal", TraceKind::Power, {140, 140, 140, 255}, false, false, false},
    };
    for (const auto& c : cases) {
        const TraceKind kind = trace_kind(pin(c.direction, c.function));
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(trace_kind_colour(kind), c.colour);
        EXPECT_EQ(trace_shown(kind, true, false), c.input_only);
        EXPECT_EQ(trace_shown(kind, false, true), c.output_only);
        EXPECT_EQ(trace_shown(kind, true, true), c.both);
        EXPECT_FALSE(trace_shown(kind, false, false));
    }
}

TEST(PlotRules, RowSizes) {
    EXPECT_EQ(level_margin(capture::RowHeight::Compact), 5.0f);
    EXPECT_EQ(level_margin(capture::RowHeight::Tall), 11.0f);
    EXPECT_EQ(bus_box_half_height(capture::RowHeight::Compact), 8.0f);
    EXPECT_EQ(bus_box_half_height(capture::RowHeight::Normal), 10.0f);
    EXPECT_EQ(bus_box_half_height(capture::RowHeight::Tall), 11.0f);
    EXPECT_EQ(row_label_font_size(capture::RowHeight::Compact), 11.0f);
    EXPECT_EQ(row_label_font_size(capture::RowHeight::Normal), 12.0f);
}

TEST(PlotRules, LevelAtReadsOnlyTheSegmentHoldingTheTime) {
    // Both segment ends are inclusive. The change at 50 belongs to the first segment, so at 210
    // the level is unknown until the change at 220 in the second. This keeps a level from being
    // carried across a gap in which nothing was captured.
    const std::vector<model::CaptureSegment> segments = {{0, 100, {}}, {200, 300, {}}};
    const std::vector<std::vector<std::uint64_t>> lists = {{word(10, 1), word(50, 0), word(220, 2)}, {}};
    struct Case {
        std::size_t pin;
        std::uint64_t t;
        std::optional<std::uint8_t> level;
    } cases[] = {
        {0, 5, {}},     // before the pin's first change
        {0, 10, 1},     // at a change
        {0, 100, 0},    // the segment's end
        {0, 150, {}},   // between segments
        {0, 210, {}},   // the earlier segment's change does not carry over
        {0, 300, 2},
        {0, 301, {}},   // past the last segment
        {1, 50, {}},    // an empty list
        {7, 50, {}},    // no list at all
    };
    for (const auto& c : cases) EXPECT_EQ(level_at(segments, lists, c.pin, c.t), c.level) << c.pin << " at " << c.t;
}

TEST(PlotRules, ValueColumnTimeAndBusText) {
    // The hover time is a double and is preferred; the second argument is used only without one.
    // Negative hover times become 0 before conversion to the unsigned result.
    EXPECT_EQ(value_column_time(12.5, 40), 13u) << "hover wins, rounded half away from zero";
    EXPECT_EQ(value_column_time(-3.0, {}), 0u);
    EXPECT_EQ(value_column_time({}, 40), 40u);
    EXPECT_EQ(value_column_time({}, {}), std::nullopt);

    const std::vector<model::CaptureSegment> segments = {{0, 100, {}}};
    // Pin 0 is high from 0, pin 1 goes high at 60, and pin 2 has no level before 50.
    const std::vector<std::vector<std::uint64_t>> lists = {{word(0, 1)}, {word(0, 0), word(60, 1)}, {word(50, 1)}};
    using Members = std::vector<std::optional<std::size_t>>;
    // At 70 both members are high, so the two bits read 3. Without a time the text passed in is
    // returned unchanged.
    EXPECT_EQ(bus_value_column_text("2'h0", Members{0, 1}, segments, lists, 70), "2'h3");
    EXPECT_EQ(bus_value_column_text("2'h0", Members{0, 1}, segments, lists, std::nullopt), "2'h0");
    EXPECT_EQ(bus_value_column_text("2'h1", Members{0, std::nullopt}, segments, lists, 70), "2'h1")
        << "an unresolved member keeps the last shown value";
    // Pin 2 is still unknown at 20. One such member holds back the whole value, since a number
    // built from partial bits would look valid.
    EXPECT_EQ(bus_value_column_text("2'h1", Members{0, 2}, segments, lists, 20), "2'h1")
        << "a member without data at the time keeps the last shown value";
    EXPECT_EQ(bus_value_column_text("", Members{}, segments, lists, 20), "0'h0");
}

TEST(PlotRules, PinDetailAndValueBox) {
    // The separator appears only when both number and port are present, so a single part stands
    // alone.
    model::Pin p = pin(PinDirection::Input);
    EXPECT_EQ(pin_detail_text(p), "");
    p.number = "12";
    EXPECT_EQ(pin_detail_text(p), "12");
    p.port = "PA3";
    EXPECT_EQ(pin_detail_text(p), "12 · PA3");
    p.number.clear();
    EXPECT_EQ(pin_detail_text(p), "PA3");

    // A high level takes the trace colour itself as its outline, while a low level gets a dimmer
    // one. Levels 2 and 3 have their own symbols, and an absent level gets an opaque neutral fill.
    const auto high = pin_value_box(1, kInputTrace);
    EXPECT_EQ(high.fill, (Rgba{32, 72, 135, 140}));
    EXPECT_EQ(high.outline, kInputTrace);
    EXPECT_EQ(high.text, "1");
    EXPECT_EQ(pin_value_box(0, kInputTrace).outline, (Rgba{27, 59, 111, 115}));
    EXPECT_EQ(pin_value_box(2, kInputTrace).text, "Z");
    EXPECT_EQ(pin_value_box(3, kInputTrace).text, "–");
    EXPECT_EQ(pin_value_box(std::nullopt, kInputTrace).fill, (Rgba{25, 25, 25, 255}));
}

TEST(PlotRules, DashesSitAtFixedScreenPlaces) {
    // The pattern repeats every 12 points, 7 drawn and 5 blank, counted from 0 instead of from the
    // start of the run. Clipping 0–7, 12–19 and 24–31 to 5–30 gives these three pieces. Adjacent
    // runs therefore continue the same pattern without a jump at the join.
    const auto pieces = high_impedance_dashes(5.0f, 30.0f);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].from, 5.0f);
    EXPECT_EQ(pieces[0].to, 7.0f);
    EXPECT_EQ(pieces[1].from, 12.0f);
    EXPECT_EQ(pieces[1].to, 19.0f);
    EXPECT_EQ(pieces[2].from, 24.0f);
    EXPECT_EQ(pieces[2].to, 30.0f);
    EXPECT_TRUE(high_impedance_dashes(8.0f, 12.0f).empty()) << "inside a gap";
    EXPECT_TRUE(high_impedance_dashes(30.0f, 30.0f).empty());
}

TEST(PlotRules, ColoursForTheToolkit) {
    // Each colour channel is multiplied by 255 and divided by alpha, so 9 at alpha 9 returns to
    // 255.
    EXPECT_EQ(unpremultiplied({9, 9, 9, 9}), (Rgba{255, 255, 255, 9}));
    EXPECT_EQ(unpremultiplied(scaled(kCursorColours[0], 0.9)), (Rgba{249, 204, 21, 230}));
    // Alpha 0 has nothing to divide by and yields zeros.
    EXPECT_EQ(unpremultiplied({0, 0, 0, 0}), (Rgba{0, 0, 0, 0}));
    // Channels are rounded to nearest: 250 × 10 ÷ 255 = 9.8 becomes 10, and 21 × 10 ÷ 255 = 0.82
    // becomes 1.
    EXPECT_EQ(premultiplied(250, 204, 21, 10), (Rgba{10, 8, 1, 10}));
}

}  // namespace
}  // namespace qv::waveform
