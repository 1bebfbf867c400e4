// The bench panels' decisions: the TCK field and Apply TCK, the capture settings' fields, the
// Details drawer's rows, the setup step's buttons, the side strip and the Capture Quality texts.
#include "app/view/capture_quality.h"
#include "app/view/capture_settings.h"
#include "app/view/details_drawer.h"
#include "app/view/edge_tab_label.h"
#include "app/view/side_tabs.h"
#include "backends/ftdi_mpsse/mpsse_link.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv::app::view {
namespace {

using namespace std::chrono_literals;
// Held as a std::string so that it can stand in the expected lists beside ordinary values.
const std::string DASH(MISSING_VALUE);

TEST(TckControl, FieldStoresWholeHzInsideOneToTwentyFourMhz) {
    struct Case {
        double mhz;
        std::uint32_t hz;
    };
    // Limits apply before the conversion to an integer: 1e12 MHz would not fit 32 bits and has to
    // come out as 24 MHz. NAN fails every comparison, so it needs its own path to the minimum.
    // 4.2857144 MHz is 4,285,714.4 Hz and is stored as 4,285,714.
    for (const Case& c : {Case{0.5, 1'000'000}, Case{-3, 1'000'000}, Case{25, 24'000'000}, Case{1e12, 24'000'000},
                          Case{10, 10'000'000}, Case{4.2857144, 4'285'714}, Case{NAN, 1'000'000}}) {
        EXPECT_EQ(tck_hz_from_field(c.mhz), c.hz) << c.mhz;
    }
    EXPECT_DOUBLE_EQ(tck_field_mhz(15'000'000), 15.0);
}

// Apply TCK never programs a clock above the request (nor above the field's 24 MHz), and its
// log line names the clock the adapter runs, rounded to three decimals.
TEST(TckControl, ApplyProgramsTheFastestClockNotAboveTheRequest) {
    struct Case {
        std::uint32_t requested;
        std::uint16_t divisor;
        std::string_view line;
    };
    // The listed clocks fit 30 MHz / (1 + divisor): 1 gives 15, 2 gives 10, 6 gives 4.286 and 29
    // gives 1. A request of 4.3 MHz takes 6, because 5 would run at 5 MHz, above it. For the same
    // reason 12 MHz drops to 10 instead of going up to 15.
    for (const Case& c : {Case{24'000'000, 1, "TCK set to 15.000 MHz"}, Case{16'000'000, 1, "TCK set to 15.000 MHz"},
                          Case{15'000'000, 1, "TCK set to 15.000 MHz"}, Case{12'000'000, 2, "TCK set to 10.000 MHz"},
                          Case{10'000'000, 2, "TCK set to 10.000 MHz"}, Case{4'300'000, 6, "TCK set to 4.286 MHz"},
                          Case{1'000'000, 29, "TCK set to 1.000 MHz"}, Case{0, 29, "TCK set to 1.000 MHz"}}) {
        const auto setting = backends::ftdi_mpsse::mpsse_tck_setting(c.requested);
        EXPECT_EQ(setting.divisor, c.divisor) << c.requested;
        // A request under the minimum still gets the minimum clock, so the bound is raised to it.
        // Without the max, the row requesting 0 would fail.
        EXPECT_LE(setting.actual_hz, std::max<std::uint32_t>(c.requested, TCK_MIN_HZ)) << c.requested;
        EXPECT_EQ(tck_applied_log_line(setting.actual_hz), c.line) << c.requested;
    }
    // Needs a cable that takes a clock setting and no work in progress; either condition alone is
    // not enough.
    EXPECT_TRUE(apply_tck_enabled(true, false));
    EXPECT_FALSE(apply_tck_enabled(true, true));   // a capture holds the cable
    EXPECT_FALSE(apply_tck_enabled(false, false));  // nothing connected, or a tool-managed cable
}

TEST(CaptureSettings, IntervalAndSlidersStoreOnlyValuesInTheirRanges) {
    struct Case {
        double ms;
        std::uint64_t us;
    };
    // Milliseconds become whole microseconds, rounded to nearest: 1.0625 ms is 1,062.5 and gives
    // 1,063. The range is 10 to 60,000,000, so 0.004 ms, which is 4, is raised to 10. Infinity and
    // 1e30 must meet the upper limit before the integer conversion, and NAN falls to the lower
    // one.
    for (const Case& c : {Case{0.004, 10}, Case{0.01, 10}, Case{1.0625, 1'063}, Case{2.5, 2'500}, Case{1.0, 1'000},
                          Case{60'000, 60'000'000}, Case{-1, 10}, Case{NAN, 10},
                          Case{99'999, 60'000'000}, Case{1e30, 60'000'000}, Case{INFINITY, 60'000'000}}) {
        EXPECT_EQ(sample_interval_from_ms(c.ms), c.us) << c.ms;
    }
    EXPECT_DOUBLE_EQ(sample_interval_ms(2'500), 2.5);
    // Each clamp is tried below, inside and above its range: 1 to 256 for the batch, 1,024 to
    // 1,000,000 for the buffer.
    EXPECT_EQ(clamp_scan_batch_size(0), 1u);
    EXPECT_EQ(clamp_scan_batch_size(64), 64u);
    EXPECT_EQ(clamp_scan_batch_size(1'000), 256u);
    EXPECT_EQ(clamp_scan_buffer_capacity(10), 1'024u);
    EXPECT_EQ(clamp_scan_buffer_capacity(32'768), 32'768u);
    EXPECT_EQ(clamp_scan_buffer_capacity(5'000'000), 1'000'000u);
}

// Builds a history from timestamps in microseconds. The size is read before the push, so the
// samples are numbered from 0 without gaps.
std::deque<model::HistorySample> samples_at(std::initializer_list<std::uint64_t> times) {
    std::deque<model::HistorySample> samples;
    for (auto t : times) samples.push_back({{}, {}, samples.size(), t});
    return samples;
}

// Drops the row names, so a test can compare the values by position; reordering the rows breaks
// those tests.
std::vector<std::string> values(const std::vector<DrawerRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.value);
    return out;
}

TEST(DetailsCapture, IntervalsOfTheLatestSegmentOnly) {
    struct Case {
        std::deque<model::HistorySample> samples;
        std::vector<model::CaptureSegment> segments;
        std::vector<std::string> shown;  // Resolution, Worst, Best
    };
    // Resolution is the mean interval: 0 to 2,500 over three intervals is 833. In the second case
    // the last segment has intervals of 100 and 200, so the mean is 150, and the 100,000 pause
    // between the segments must not become the worst. Equal timestamps or a single sample leave no
    // interval to measure and give dashes. An empty segment list means that the whole history is
    // used.
    const Case cases[] = {
        {samples_at({0, 1000, 2000, 2500}), {{0, 2500, 1}}, {"833 \xC2\xB5s", "1.00 ms", "500 \xC2\xB5s"}},
        // A second segment after a stop: the first one's slow scans are not counted.
        {samples_at({0, 50'000, 100'000, 200'000, 200'100, 200'300}), {{0, 100'000, 1}, {200'000, 200'300, 2}},
         {"150 \xC2\xB5s", "200 \xC2\xB5s", "100 \xC2\xB5s"}},
        {samples_at({7, 7, 7}), {}, {DASH, DASH, DASH}},
        {samples_at({5}), {}, {DASH, DASH, DASH}},
        {samples_at({0, 2'000'000}), {}, {"2.00 s", "2.00 s", "2.00 s"}},
    };
    for (const auto& c : cases) {
        const auto rows = capture_detail_rows(latest_capture_intervals(c.samples, c.segments), 0, 0);
        ASSERT_EQ(rows.size(), 5u);
        const auto shown = values(rows);
        // Rate and dropped count were passed as 0 and have their own test, so the first three rows
        // are compared here.
        EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 3), c.shown);
    }
    // The window is the last 4,096 scans: one slow pair before it is not counted.
    std::deque<model::HistorySample> many = samples_at({0});
    // Makes 4,097 samples: one at 0, then 4,096 spaced 10 apart from 1,000,000 on. The window
    // leaves out the first sample and with it the jump of a second, so 4,095 intervals remain and
    // the worst is 10.
    for (std::uint64_t t = 1'000'000; many.size() < 4'097; t += 10) many.push_back({{}, {}, many.size(), t});
    const auto tail = latest_capture_intervals(many, {});
    EXPECT_EQ(tail.count, 4'095u);
    EXPECT_EQ(tail.worst_us, 10u);
}

TEST(DetailsCapture, RateDroppedAndTheIntervalControlsLock) {
    // A rate of 0 and a rate of NAN both mean that there is nothing to show, so neither may be
    // printed as a number.
    EXPECT_EQ(values(capture_detail_rows({}, 0, 0))[3], DASH);
    EXPECT_EQ(values(capture_detail_rows({}, NAN, 0))[3], DASH);
    EXPECT_EQ(values(capture_detail_rows({}, 1234.4, 17))[3], "1234 /s");
    EXPECT_EQ(values(capture_detail_rows({}, 1234.4, 17))[4], "17");
    // Either flag alone locks the interval controls.
    EXPECT_TRUE(retained_interval_enabled(false, false));
    EXPECT_FALSE(retained_interval_enabled(true, false));
    EXPECT_FALSE(retained_interval_enabled(false, true));
}

TEST(DetailsConnection, AdapterClockDeviceAndChain) {
    // Without an adapter the rows for it and its clock stay, with a placeholder, while the device
    // is still named. A chain that was not read adds no rows at all.
    const auto idle = connection_detail_rows(false, std::nullopt, std::nullopt, "CYCLONE_V", std::nullopt);
    EXPECT_EQ(idle, (std::vector<DrawerRow>{{"Adapter", "Not connected"}, {"TCK", DASH}, {"Device", "CYCLONE_V"}}));

    backends::AdapterDescriptor ft{"FT2232H", "FT01", 0x0403, 0x6010, 1, 2, backends::AdapterKind::FtdiMpsse};
    backends::ChainScanReport chain;
    // Each device becomes a row of its own in chain order, numbered by its position in the chain,
    // which starts at 1.
    chain.devices = {{"4BA00477", "ARM DAP", 1, true}, {"02D120DD", "5CSEMA5", 2, false}};
    const auto rows = connection_detail_rows(false, ft, std::string("4.286"), "5CSEMA5", chain);
    EXPECT_EQ(rows, (std::vector<DrawerRow>{{"Adapter", "FT2232H [FT01]"},
                                            {"TCK", "4.286 MHz"},
                                            {"Device", "5CSEMA5"},
                                            {"Chain", "#1 4BA00477 ARM DAP"},
                                            {"Chain", "#2 02D120DD 5CSEMA5"}}));
    // A tool-managed cable has no clock of its own here.
    ft.kind = backends::AdapterKind::UsbBlaster;
    EXPECT_EQ(connection_detail_rows(false, ft, std::nullopt, "x", std::nullopt)[1].value, DASH);
}

TEST(DetailsPin, RowsOfTheSelectedPinAndNoSelectionPastTheEnd) {
    model::JtagDevice device;
    model::Pin plain;
    plain.name = "IO_A1";
    plain.direction = model::PinDirection::Power;
    plain.visible = false;
    plain.display_order = 4;
    model::Pin cell = plain;
    // Copied from the first pin, so what is not set again carries over, such as the display order
    // of 4. That is why both pins show position 5: the order counts from 0 and the row from 1.
    cell.custom_name = "LED0";
    cell.number = "A1";
    cell.port = "IO_A1";
    cell.direction = model::PinDirection::Output;
    cell.bsr_cell = 42;
    cell.bsr_function = "output3";
    cell.visible = true;
    device.pins = {plain, cell};

    // The first row prefers the custom name and falls back to the pin's own name, so this pin
    // shows IO_A1 twice while the next shows LED0 and then IO_A1. Unset fields become dashes.
    EXPECT_EQ(values(*pin_detail_rows(false, device, 0)),
              (std::vector<std::string>{"IO_A1", "IO_A1", DASH, DASH, "power", DASH, DASH, "no", "5"}));
    EXPECT_EQ(values(*pin_detail_rows(false, device, 1)),
              (std::vector<std::string>{"LED0", "IO_A1", "A1", "IO_A1", "output", "42", "output3", "yes", "5"}));
    // Index 2 equals the number of pins, the first value past the end. It gives an empty result
    // like no selection, so callers must test before they dereference.
    EXPECT_FALSE(pin_detail_rows(false, device, 2));
    EXPECT_FALSE(pin_detail_rows(false, device, std::nullopt));
}

TEST(DetailsAgent, ActivityWindowAndCommandAges) {
    // Without a port the activity is ignored, even one a second old. With a port, exactly 10 s
    // still counts as active, 11 s does not, and no activity so far reads as idle.
    EXPECT_EQ(values(agent_detail_rows(false, std::nullopt, 1s)), (std::vector<std::string>{"Not running", DASH}));
    EXPECT_EQ(values(agent_detail_rows(false, 18080, 10'000ms)), (std::vector<std::string>{"127.0.0.1:18080", "active (last 10 s)"}));
    EXPECT_EQ(values(agent_detail_rows(false, 18080, 11s))[1], "idle");
    EXPECT_EQ(values(agent_detail_rows(false, 18080, std::nullopt))[1], "idle");
    struct Case {
        std::chrono::milliseconds age;
        std::string_view field;
    };
    // Whole seconds are cut, not rounded, so 12.9 s shows 12. The number is padded to four places
    // to keep the column straight, and a fifth digit widens the field instead of being lost. A
    // negative age shows as 0.
    for (const Case& c : {Case{400ms, "   0s"}, Case{11s, "  11s"}, Case{12'900ms, "  12s"}, Case{12'345s, "12345s"},
                          Case{-5s, "   0s"}}) {
        EXPECT_EQ(command_age_field(c.age), c.field) << c.age.count();
    }
}

TEST(DetailsEdgeTabs, AsciiLabelsTurnOtherLabelsStandOneCharacterToALine) {
    struct Case {
        std::string_view translated;
        EdgeTabLabel expected;
    };
    // One character outside ASCII is enough to stack the whole label, so the Latin letters of the
    // last row stand one to a line as well. The split goes by UTF-8 character, not by byte: each
    // Chinese character here takes three bytes, and breaking inside one would make it unreadable.
    const Case cases[] = {
        {"Connection", {true, "Connection"}},
        {"\xE6\x93\xB7\xE5\x8F\x96", {false, "\xE6\x93\xB7\n\xE5\x8F\x96"}},                             // 擷取
        {"\xE4\xBB\xA3\xE7\x90\x86 \xE7\xA8\x8B\xE5\xBC\x8F", {false, "\xE4\xBB\xA3\n\xE7\x90\x86\n\xE7\xA8\x8B\n\xE5\xBC\x8F"}},  // 代理 程式: the blank goes
        {"Pin \xE8\x85\xB3", {false, "P\ni\nn\n\xE8\x85\xB3"}},
    };
    for (const Case& c : cases) EXPECT_EQ(edge_tab_label(c.translated), c.expected) << c.translated;
}

TEST(SideTabs, OrderAndClickRules) {
    const auto& tabs = side_tabs();
    EXPECT_EQ(tabs[0].label, "Pins");
    EXPECT_EQ(tabs[3].label, "Settings");
    bool pins = false;
    // Each result is fed back in as the next state, the way the drawer's flag is kept between
    // clicks: closed, open, closed.
    pins = side_tab_after_click(tabs[0].click, pins);
    pins = side_tab_after_click(tabs[0].click, pins);
    EXPECT_FALSE(pins) << "two clicks on Pins close the drawer again";
    // Pins toggles, whereas Settings gives true from either state, so a second click does not undo
    // the first.
    EXPECT_TRUE(side_tab_after_click(tabs[3].click, true)) << "Settings stays open";
    EXPECT_TRUE(side_tab_after_click(tabs[3].click, false));
}

TEST(CaptureQuality, LinesBeforeAndAfterTheFirstReceive) {
    CaptureQualityInputs in;
    // Default inputs have no time of a last receive, which gives a sentence of its own instead of
    // an age. The buffer reads 0/0 without any division.
    auto lines = capture_quality_lines(false, in);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Received: 0 raw samples; retained: 0");
    EXPECT_EQ(lines[1], "No samples received");
    EXPECT_EQ(lines[2], "Effective rate: 0.0 samples/s; buffer: 0/0; dropped: 0");

    in = {12'000, 1'200, std::chrono::milliseconds(1'260), 987.66, 40, 32'768, 3};
    lines = capture_quality_lines(false, in);
    EXPECT_EQ(lines[0], "Received: 12000 raw samples; retained: 1200");
    // Age and rate are rounded to one decimal: 1,260 ms gives 1.3 s and 987.66 gives 987.7.
    EXPECT_EQ(lines[1], "Last received 1.3s ago");
    EXPECT_EQ(lines[2], "Effective rate: 987.7 samples/s; buffer: 40/32768; dropped: 3");
    // A rate that is not a number prints as 0.0, and the buffer and dropped counts beside it stay
    // as they were.
    in.effective_samples_per_second = NAN;
    EXPECT_EQ(capture_quality_lines(false, in)[2], "Effective rate: 0.0 samples/s; buffer: 40/32768; dropped: 3");
}

}  // namespace
}  // namespace qv::app::view
