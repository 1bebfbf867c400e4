// Pin decoding, the retention rule, the capture-start device rules and the software trigger.
#include <gtest/gtest.h>

#include <random>

#include "capture/scan_decode.h"
#include "backends/scan_session.h"
#include "capture/scan_start_rules.h"
#include "capture/software_trigger.h"

namespace qv::capture {
namespace {

// Only the level cell and its function text are set here. The output cell and the high-impedance
// control stay unset, so a test that expects drive codes must fill them in on the returned pin.
model::Pin make_pin(std::string name, model::PinDirection dir, std::optional<std::uint32_t> cell,
             std::optional<std::string> function = std::nullopt) {
    model::Pin p;
    p.name = std::move(name);
    p.direction = dir;
    p.bsr_cell = cell;
    p.bsr_function = std::move(function);
    return p;
}

// Both time fields get the same value. The single zero byte used by default is enough for tests
// whose decode table has no pins and which look at times alone.
backends::ScanRecord record(std::uint64_t time_us, std::vector<std::uint8_t> bytes = {0}) {
    return backends::ScanRecord{std::move(bytes), time_us, time_us};
}

// Pins cover each way a level or drive can be resolved, and one scan byte holds all the cells in
// reach, cell n being bit n counted from the lowest. In the results, 2 marks a disabled driver and
// 3 a value that cannot be known.
TEST(PinDecode, LevelsAndDrivesFollowCellsAndControls) {
    model::JtagDevice dev;
    // 0: plain input on cell 0. 1: output cell 1 controlled by cell 2 (disable 0), drive cell 1.
    // 2: input whose control says disabled: the control is ignored. 3: cell past the bytes.
    // 4: no cell. 5: level cell outside but driver disabled: level 3, drive 2.
    dev.pins.push_back(make_pin("in", model::PinDirection::Input, 0, "input"));
    auto out = make_pin("out", model::PinDirection::Output, 1, "output3");
    // The first value is the control cell and the second is the cell value that switches the
    // driver off, so cell 2 reading 0 disables this pin.
    out.bsr_high_impedance = model::BsrHighImpedanceControl{2, false};
    out.bsr_output_cell = 1;
    dev.pins.push_back(out);
    auto in_ctl = make_pin("in_ctl", model::PinDirection::Input, 3, "input");
    in_ctl.bsr_high_impedance = model::BsrHighImpedanceControl{2, false};
    dev.pins.push_back(in_ctl);
    dev.pins.push_back(make_pin("far", model::PinDirection::Input, 40, "input"));
    dev.pins.push_back(make_pin("none", model::PinDirection::Input, std::nullopt));
    auto far_out = make_pin("far_out", model::PinDirection::Output, 40, "output3");
    far_out.bsr_high_impedance = model::BsrHighImpedanceControl{2, false};
    // Both data cells lie past the one byte scanned but the control cell does not. With the driver
    // disabled the drive is therefore still known as 2, while the level stays 3 because its own
    // cell cannot be read.
    far_out.bsr_output_cell = 41;
    dev.pins.push_back(far_out);

    const std::vector<std::size_t> all{0, 1, 2, 3, 4, 5};
    const auto table = build_decode_table(dev, all);
    ASSERT_TRUE(table.has_drives);

    struct Case {
        std::uint8_t byte;
        std::vector<std::uint8_t> levels, drives;
    };
    // In 0b0111 cells 0, 1 and 2 are 1 and cell 3 is 0, so "out" reads level 1 and drive 1 and
    // "in_ctl" reads 0. In 0b1010 cell 2 is 0, so "out" turns to 2 for both level and drive, while
    // "in_ctl" still reports the 1 in cell 3. Pins without an output cell have drive 3 in both.
    const Case cases[] = {
        // cell2 = 1: drivers enabled.
        {0b0111, {1, 1, 0, 3, 3, 3}, {3, 1, 3, 3, 3, 3}},
        // cell2 = 0: drivers disabled; input with control keeps its bit (cell 3 = 1).
        {0b1010, {0, 2, 1, 3, 3, 3}, {3, 2, 3, 3, 3, 2}},
    };
    for (const auto& c : cases) {
        std::vector<backends::ScanRecord> recs{record(0, {c.byte})};
        // An empty reference makes the first scan count as due, so each case gets its one sample
        // whatever the interval.
        std::optional<std::uint64_t> last;
        auto kept = retain_and_decode_scans(recs, last, 1000, table);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].levels, c.levels) << int(c.byte);
        EXPECT_EQ(kept[0].drives, c.drives) << int(c.byte);
    }
}

// Consecutive scans are decoded from the previous sample where few cells differ: every kept
// sample must equal a decode of its own bytes, whatever changed, and reused samples must not
// carry anything over.
TEST(PinDecode, RunOfScansMatchesDecodingEachScanAlone) {
    // Forty pins use cells 2i and 2i+1, which fills the ten scan bytes exactly. Every third pin is
    // a plain input. The others have their control on 2i+1, with even pins disabled by a 1 and odd
    // pins by a 0.
    model::JtagDevice dev;
    for (std::uint32_t i = 0; i < 40; ++i) {
        auto p = make_pin("p" + std::to_string(i), i % 3 ? model::PinDirection::Output : model::PinDirection::Input,
                          i * 2, i % 3 ? "output3" : "input");
        if (i % 3) {
            // For multiples of five the drive cell is also the control cell: pin 5 drives from
            // cell 11 and is disabled when cell 11 is 0. One changed bit must then update both the
            // enable and the drive value.
            p.bsr_output_cell = i % 5 ? i * 2 : i * 2 + 1;  // level and drive sometimes on one cell
            p.bsr_high_impedance = model::BsrHighImpedanceControl{i * 2 + 1, i % 2 == 0};
        }
        dev.pins.push_back(p);
    }
    dev.pins.push_back(make_pin("past_the_register", model::PinDirection::Input, 4000, "input"));
    dev.pins.push_back(make_pin("no_cell", model::PinDirection::Input, std::nullopt));
    std::vector<std::size_t> pins;
    for (std::size_t i = 0; i < dev.pins.size(); ++i) pins.push_back(i);
    const DecodeTable table = build_decode_table(dev, pins);

    // The fixed seed gives the same scans on every run, so a failure can be reproduced from the
    // scan number in its message.
    std::mt19937 rng(7);
    std::vector<std::uint8_t> bytes(10, 0);
    std::vector<backends::ScanRecord> recs;
    // The bytes carry over from scan to scan, so most neighbours differ in at most three bits and
    // suit decoding by difference. Scans 10, 60, 110 and so on get 60 flips, where that shortcut
    // has little to reuse.
    for (std::uint64_t t = 0; t < 300; ++t) {
        const int flips = t % 50 == 10 ? 60 : static_cast<int>(rng() % 4);  // now and then most cells change
        for (int f = 0; f < flips; ++f) bytes[rng() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        // Shortening works on a copy, so the following scan is back at ten bytes. The run thus
        // covers a register that shrinks and one that grows again: three bytes at scans 30, 100,
        // 170 and 240, none at 45, 135 and 225.
        std::vector<std::uint8_t> scan = bytes;
        if (t % 70 == 30) scan.resize(3);  // a short register: its far pins read unknown
        if (t % 90 == 45) scan.clear();
        recs.push_back(record(t, scan));
    }
    // Expected values are computed from this untouched list, and each case decodes its own copy,
    // so no case depends on what an earlier call did to its records.
    const std::vector<backends::ScanRecord> originals = recs;

    struct Case {
        std::uint64_t interval;
        std::vector<model::HistorySample> spares;
    };
    std::vector<Case> cases;
    cases.push_back({1, {}});
    cases.push_back({7, {}});
    // Reused samples hold stale, differently sized states.
    cases.push_back({1, std::vector<model::HistorySample>(50, model::HistorySample{model::PinCodes(90, 1),
                                                                              model::PinCodes(5, 2), 9, 9})});
    for (auto& c : cases) {
        std::vector<backends::ScanRecord> run = originals;
        std::optional<std::uint64_t> last;
        std::vector<model::HistorySample> kept;
        retain_and_decode_scans(run, last, c.interval, table, kept, c.spares);
        // The count is the number of scans divided by the interval, rounded up because scan 0 is
        // kept. Interval 7 keeps scans 0, 7, up to 294, which is (300 + 6) / 7 = 43.
        ASSERT_EQ(kept.size(), (originals.size() + c.interval - 1) / c.interval);
        for (const auto& s : kept) {
            // A sample's index is its position among all scans passed in, not among the kept ones,
            // so it finds the source bytes even when the interval skips scans. Times were set
            // equal to positions, which is why time and index must match below.
            const auto& scan = originals[s.index].dr_bytes;
            std::vector<std::uint8_t> levels, drives;
            // Decoding each pin by itself from one scan's bytes uses no earlier sample, which
            // makes it an independent reference for the run decoder.
            for (const auto& e : table.entries) {
                levels.push_back(decode_level(e, scan));
                drives.push_back(decode_drive(e, scan));
            }
            ASSERT_EQ(s.levels, levels) << "scan " << s.index << " interval " << c.interval;
            ASSERT_EQ(s.drives, drives) << "scan " << s.index << " interval " << c.interval;
            EXPECT_EQ(s.time_us, s.index);
        }
    }

    // Without output cells no drives are kept, not even a reused sample's.
    const std::vector<std::size_t> inputs{0, 3};
    // Pins 0 and 3 are multiples of three and so were built as inputs without an output cell.
    const DecodeTable input_table = build_decode_table(dev, inputs);
    ASSERT_FALSE(input_table.has_drives);
    // The spare is wrong in both parts: three levels where two are needed, and three drives where
    // there must be none.
    std::vector<model::HistorySample> spares{model::HistorySample{{1, 1, 1}, {0, 0, 0}, 0, 0}};
    std::vector<backends::ScanRecord> run = originals;
    std::optional<std::uint64_t> last;
    std::vector<model::HistorySample> kept;
    retain_and_decode_scans(run, last, 1, input_table, kept, spares);
    EXPECT_TRUE(spares.empty());
    for (const auto& s : kept) {
        EXPECT_TRUE(s.drives.empty());
        EXPECT_EQ(s.levels.size(), 2u);
    }
}

TEST(Retention, KeepsOneScanPerInterval) {
    const DecodeTable table;  // no pins: only the retention rule matters
    struct Case {
        std::uint64_t interval;
        std::vector<std::uint64_t> times, kept;
    };
    // In the first case 1000 is kept because exactly one interval has passed since 0, and 1900 is
    // dropped because only 900 has passed since 1000. In the last, 1500 comes before the reference
    // 2000, and a plain unsigned subtraction would wrap to a huge elapsed time and wrongly keep
    // it.
    const Case cases[] = {
        {1000, {0, 400, 900, 1000, 1900}, {0, 1000}},
        {0, {5, 5, 6}, {5, 6}},  // interval 0 acts as 1 us
        {1000, {2000, 1500, 3000}, {2000, 3000}},  // an earlier time never counts as elapsed
    };
    for (const auto& c : cases) {
        std::vector<backends::ScanRecord> recs;
        for (auto t : c.times) recs.push_back(record(t));
        std::optional<std::uint64_t> last;
        auto kept = retain_and_decode_scans(recs, last, c.interval, table);
        std::vector<std::uint64_t> times;
        for (auto& s : kept) times.push_back(s.time_us);
        EXPECT_EQ(times, c.kept);
        EXPECT_TRUE(kept.front().drives.empty());
    }
    // The reference carries over between calls.
    std::optional<std::uint64_t> last = 100;
    // Measured from the earlier reference of 100, 600 is too soon and 1100 is exactly due. The
    // reference then moves to the kept time, not to the last scan seen.
    std::vector<backends::ScanRecord> recs{record(600), record(1100)};
    EXPECT_EQ(retain_and_decode_scans(recs, last, 1000, table).size(), 1u);
    EXPECT_EQ(last, 1100u);
}

TEST(ScanStartRules, SampleOpcodeParse) {
    // The text must be wholly binary digits after an optional plus, and must equal the stored
    // value. A trailing space, a minus or a lone plus fails, while leading zeros do not count
    // towards the width.
    const struct {
        const char* opcode;
        std::uint64_t value;
        bool agrees;
    } cases[] = {
        {"+0101", 5, true}, {"0101", 5, true},  {"0101 ", 5, false}, {"-1", 1, false}, {"+", 0, false},
        {"", 0, false},     {"0101", 6, false}, {"0000000000000000000000000000000000000000000000000000000000000000101", 5, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sample_opcode_agrees(model::JtagInstruction{"SAMPLE", c.opcode, c.value}), c.agrees) << c.opcode;
    // A one followed by 64 zeros needs 65 bits and gives no value, whereas 64 ones just fit and
    // give the largest 64-bit number.
    EXPECT_FALSE(parse_binary_opcode("1" + std::string(64, '0')));
    EXPECT_EQ(parse_binary_opcode(std::string(64, '1')), ~std::uint64_t{0});
}

// A device is ready for capture only with a consistent, reviewed SAMPLE instruction; the review
// mark never hides an inconsistency.
TEST(ScanStartRules, SampleInstructionVerdict) {
    using State = SampleInstructionState;
    // A missing instruction outranks the review mark, and so does an inconsistent one; Unreviewed
    // appears only when text and value agree. The row with 65 digits stores 0, which is what
    // silently cutting the text to 64 bits would produce, so overflow has to be detected rather
    // than wrapped.
    const struct {
        std::optional<model::JtagInstruction> sample;
        bool needs_review;
        State expected;
    } cases[] = {
        {std::nullopt, false, State::Missing},
        {std::nullopt, true, State::Missing},
        {model::JtagInstruction{"SAMPLE", "+0001", 1}, false, State::Ready},
        {model::JtagInstruction{"SAMPLE", "0000000101", 5}, false, State::Ready},
        {model::JtagInstruction{"SAMPLE", "0000000101", 4}, false, State::Inconsistent},
        {model::JtagInstruction{"SAMPLE", "0002", 2}, false, State::Inconsistent},
        {model::JtagInstruction{"SAMPLE", "-1", 1}, false, State::Inconsistent},
        {model::JtagInstruction{"SAMPLE", "", 0}, false, State::Inconsistent},
        {model::JtagInstruction{"SAMPLE", "+", 0}, false, State::Inconsistent},
        {model::JtagInstruction{"SAMPLE", "0001", 2}, true, State::Inconsistent},
        {model::JtagInstruction{"SAMPLE", std::string(64, '1'), ~std::uint64_t{0}}, false, State::Ready},
        {model::JtagInstruction{"SAMPLE", "1" + std::string(64, '0'), 0}, false, State::Inconsistent},
        {model::JtagInstruction{"SAMPLE", "0101", 5}, true, State::Unreviewed},
    };
    for (const auto& c : cases) {
        model::JtagDevice device;
        device.sample_instruction = c.sample;
        device.sample_needs_review = c.needs_review;
        EXPECT_EQ(sample_instruction_state(device), c.expected) << (c.sample ? c.sample->opcode : "(none)") << " review " << c.needs_review;
    }
}

TEST(ScanStartRules, HidesUnwatchablePinsAndBuildsSetup) {
    model::JtagDevice dev;
    dev.ir_length = 10;
    dev.bsr_length = 1;
    dev.sample_instruction = model::JtagInstruction{"SAMPLE", "1011000000", 0x2C0};
    dev.pins = {
        make_pin("in_out_cell", model::PinDirection::Input, 0, "output"),   // hidden
        make_pin("out", model::PinDirection::Output, 1, "output"),          // stays
        make_pin("clk", model::PinDirection::Clock, 2, "output"),           // stays
        make_pin("nocell", model::PinDirection::Bidir, std::nullopt),       // hidden
        make_pin("vcc", model::PinDirection::Power, std::nullopt),          // untouched, not watched
        make_pin("nofunc", model::PinDirection::Input, 3),                  // stays
    };
    // Two pins go: the input whose cell function is "output" and the bidirectional pin without a
    // cell. An absent function text is no ground for hiding. The power pin stays visible yet is
    // not observable, so visibility alone does not make a pin watched.
    EXPECT_EQ(hide_unobservable_pins(dev), 2u);
    EXPECT_TRUE(dev.pins[4].visible);
    EXPECT_EQ(observable_pins(dev), (std::vector<std::size_t>{1, 2, 5}));

    const auto setup = build_scan_setup(dev, 64, 32768);
    // The ten-bit opcode 0x2C0 is packed low byte first, giving 0xC0 and then 0x02. The one-bit
    // data register likewise rounds up to a whole fill byte.
    EXPECT_EQ(setup.ir_bytes, (std::vector<std::uint8_t>{0xC0, 0x02}));
    EXPECT_EQ(setup.dr_fill, (std::vector<std::uint8_t>{0}));
    EXPECT_EQ(setup.ir_length, 10u);
    EXPECT_EQ(setup.dr_length, 1u);
}

// Each level becomes one scan with pin 0 as its only pin, 10 us apart from t0, so the level at
// position 2 has time t0 + 20. Indexes start again at 0 in each call.
std::vector<model::HistorySample> levels_on_pin0(std::vector<std::uint8_t> levels, std::uint64_t t0 = 0) {
    std::vector<model::HistorySample> out;
    for (std::size_t i = 0; i < levels.size(); ++i) out.push_back(model::HistorySample{{levels[i]}, {}, i, t0 + i * 10});
    return out;
}

TEST(SoftwareTrigger, EdgesFireAtTheRightScan) {
    // An edge needs two neighbouring scans that read 0 and 1. A 2 or 3 in between breaks the pair,
    // so 0, 2, 1 does not fire as rising, and a lone first level has nothing to be compared with.
    const struct {
        TriggerEdge edge;
        std::vector<std::uint8_t> levels;
        std::optional<std::uint64_t> fires_at;
    } cases[] = {
        {TriggerEdge::Rising, {0, 1}, 10},          {TriggerEdge::Rising, {1, 0, 1}, 20},
        {TriggerEdge::Rising, {0, 2, 1}, {}},       {TriggerEdge::Rising, {0, 3, 1}, {}},
        {TriggerEdge::Either, {1, 1, 1, 0}, 30},    {TriggerEdge::Falling, {0, 0, 1}, {}},
        {TriggerEdge::Rising, {1}, {}},
    };
    for (const auto& c : cases) {
        SoftwareTrigger trig{0, c.edge, TriggerState::Armed, std::nullopt, std::nullopt};
        const auto hit = evaluate_software_trigger(trig, levels_on_pin0(c.levels));
        if (c.fires_at) {
            ASSERT_TRUE(hit);
            EXPECT_EQ(hit->time_us, *c.fires_at);
            EXPECT_EQ(trig.state, TriggerState::Triggered);
            EXPECT_EQ(trig.fired_time_us, c.fires_at);
        } else {
            EXPECT_FALSE(hit);
            EXPECT_EQ(trig.state, TriggerState::Armed);
        }
    }
}

TEST(SoftwareTrigger, CarriesLevelAcrossCallsAndStopsAtFirstHit) {
    SoftwareTrigger trig{0, TriggerEdge::Rising, TriggerState::Armed, std::nullopt, std::nullopt};
    // This call finds no edge but leaves level 0 in the trigger as the reference for the next
    // call.
    EXPECT_FALSE(evaluate_software_trigger(trig, levels_on_pin0({0})));
    // A scan too short for the pin is skipped and keeps the reference.
    std::vector<model::HistorySample> next{model::HistorySample{{}, {}, 0, 5}};
    EXPECT_FALSE(evaluate_software_trigger(trig, next));
    const auto hit = evaluate_software_trigger(trig, levels_on_pin0({1, 0, 1}, 100));
    ASSERT_TRUE(hit);
    // The hit at 100 pairs the new 1 with the 0 from the first call, which shows the empty scan
    // did not erase it. The second rise, at 120, is not reached.
    EXPECT_EQ(hit->time_us, 100u);
    // Not armed: nothing looked at.
    EXPECT_FALSE(evaluate_software_trigger(trig, levels_on_pin0({0, 1})));
}

TEST(SoftwareTrigger, CandidatesAndDisarming) {
    std::vector<model::Pin> pins{make_pin("VCC", model::PinDirection::Power, std::nullopt), make_pin("A", model::PinDirection::Input, 0),
                          make_pin("B", model::PinDirection::Output, 1)};
    pins[2].custom_name = "reset_n";
    SoftwareTrigger trig;
    // The call also updates the trigger passed in: it selects the first visible signal that can be
    // watched, here pin index 1, since the power pin is left out. Signals are indexes into the pin
    // list, not into the candidate list.
    auto c = trigger_candidates(pins, trig);
    ASSERT_EQ(c.list.size(), 2u);
    EXPECT_EQ(trig.signal, 1u);
    EXPECT_EQ(c.selector_text, "A");
    trig.signal = 2;
    trig.state = TriggerState::Armed;
    EXPECT_EQ(trigger_candidates(pins, trig).selector_text, "reset_n");
    pins[2].visible = false;
    // Hiding the selected pin disarms the trigger as well as moving the selection back to index 1;
    // otherwise it would stay armed on a signal the user did not choose.
    trigger_candidates(pins, trig);
    EXPECT_EQ(trig.state, TriggerState::Idle);
    EXPECT_EQ(trig.signal, 1u);
    pins[1].visible = false;
    EXPECT_EQ(trigger_candidates(pins, trig).selector_text, "No visible signal");
    EXPECT_FALSE(trig.signal);
}

TEST(SoftwareTrigger, TextsAndView) {
    // Units change at exactly 1000 us and 1000000 us. The message keeps every microsecond, while
    // the label rounds seconds to three decimals, so 2345678 reads 2.345678 s in one and 2.346 s
    // in the other.
    const struct {
        std::uint64_t t;
        const char* message;
        const char* label;
    } cases[] = {
        {0, "0 us", "@ 0 \xC2\xB5s"},         {999, "999 us", "@ 999 \xC2\xB5s"},
        {1000, "1.000 ms", "@ 1.000 ms"},     {12345, "12.345 ms", "@ 12.345 ms"},
        {1000000, "1.000000 s", "@ 1.000 s"}, {2345678, "2.345678 s", "@ 2.346 s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trigger_time_text(c.t), c.message);
        EXPECT_EQ(trigger_state_time_text(c.t), c.label);
    }
    std::vector<model::Pin> pins{make_pin("A", model::PinDirection::Input, 0)};
    // Index 7 is past the one-pin list, so the name falls back to the number instead of reading a
    // pin.
    EXPECT_EQ(trigger_signal_name(pins, 7), "signal 7");

    // At 10000 us per division the expected starts fit a window of 100000 us centred on the hit:
    // 300000 - 50000 = 250000. A hit at 480000 would start at 430000 and is held to 500000 -
    // 100000 = 400000, and one at 20000 would go below zero and is held at 0.
    const struct {
        std::uint64_t end, hit;
        double start;
    } views[] = {{500000, 300000, 250000}, {500000, 480000, 400000}, {60000, 20000, 0}};
    for (const auto& v : views) {
        WaveformViewState view;
        view.micros_per_div = 10000;
        apply_trigger_view(view, v.end, v.hit);
        EXPECT_FALSE(view.follow_tail);
        EXPECT_DOUBLE_EQ(view.view_start_us, v.start);
    }
}

}  // namespace
}  // namespace qv::capture
