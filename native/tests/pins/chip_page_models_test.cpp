/*
 * Checks the texts and colours that the chip page shows for a pin and for the whole chip. Plain
 * functions turn a pin, the sampling flag and a few view flags into ready-made values for the
 * package ball, its tooltip, the inspector and the pin table row, so no window is needed here. The
 * views share rules: levels stay hidden until sampling, and a custom name replaces the described
 * one. They differ in whether the driver is shown beside the level, and several tests use the same
 * kind of pin to fix that difference. The chip summary works from counts and capture state instead
 * of pins.
 */
#include "app/pins/pin_value_text.h"
#include "app/view/ball_inspector.h"
#include "app/view/chip_summary.h"
#include "app/view/device_pin_row.h"
#include "app/view/package_ball.h"

#include <gtest/gtest.h>

namespace qv::app::view {
namespace {

using model::LogicState;
using model::PinDirection;

// Every pin starts as ball C7 with boundary cell 12; tests change only the fields they are about.
// Leaving out drive makes a pin without a driver value, which is not the same as a driver released
// to Z.
model::Pin pin(PinDirection direction, LogicState value, std::optional<LogicState> drive = std::nullopt) {
    model::Pin p;
    p.name = "IO7";
    p.number = "C7";
    p.port = "IOC7";
    p.direction = direction;
    p.value = value;
    p.drive = drive;
    p.bsr_cell = 12;
    return p;
}

constexpr Rgba kGrey235{235, 235, 235, 255};
constexpr Rgba kRed{255, 82, 96, 255};
constexpr Rgba kGrey75{75, 75, 75, 255};

TEST(PackageBall, StateTextAndColourFollowSamplingDriverAndDimming) {
    struct Case {
        model::Pin pin;
        bool sampled, dimmed;
        std::string text;
        Rgba colour;
    };
    // The second line is the level, followed by a slash and the driver when there is one. Red
    // appears when either of them is Z: 1/Z is red although the level is high, while X alone stays
    // grey. Before sampling the text is -- and a stored Z does not colour it.
    const Case cases[] = {
        // Levels stay hidden before sampling, even when the record holds one.
        {pin(PinDirection::Output, LogicState::Z, LogicState::Z), false, false, "C7\n--", kGrey235},
        {pin(PinDirection::Output, LogicState::High, LogicState::Z), true, false, "C7\n1/Z", kRed},
        {pin(PinDirection::Output, LogicState::Low, LogicState::Low), true, false, "C7\n0/0", kGrey235},
        {pin(PinDirection::Input, LogicState::X), true, false, "C7\nX", kGrey235},
        {pin(PinDirection::Input, LogicState::Z), true, false, "C7\nZ", kRed},
        {pin(PinDirection::Output, LogicState::X, LogicState::X), true, false, "C7\nX/X", kGrey235},
        // Dimming wins over the red of a Z.
        {pin(PinDirection::Z, LogicState::Z), true, true, "C7\nZ", kGrey75},
    };
    for (const auto& c : cases) {
        const BallLook look = ball_look(c.pin, c.sampled, c.dimmed, false);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.text_colour, c.colour) << c.text;
    }
}

TEST(PackageBall, FillAndOutlineByRoleWithTheCurrentPinInWhite) {
    const auto output = pin(PinDirection::Output, LogicState::Z);
    auto look = ball_look(output, true, true, false);
    EXPECT_EQ(look.fill, (Rgba{34, 34, 34, 255}));
    EXPECT_EQ(look.outline, (Rgba{248, 113, 113, 255}));  // a dimmed ball keeps its role outline
    EXPECT_EQ(look.outline_width, 1.0f);
    // The white, wider outline of the current pin replaces the role outline even on a dimmed ball
    // that has not been sampled.
    look = ball_look(output, false, true, true);
    EXPECT_EQ(look.outline, (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(look.outline_width, 2.0f);
    EXPECT_EQ(ball_look(pin(PinDirection::Clock, LogicState::Low), false, false, false).fill, (Rgba{24, 55, 96, 255}));
    EXPECT_EQ(ball_look(pin(PinDirection::Bidir, LogicState::Low), false, false, false).fill, (Rgba{17, 69, 78, 255}));
    EXPECT_EQ(ball_look(pin(PinDirection::Gnd, LogicState::Low), false, false, false).fill, (Rgba{50, 50, 50, 255}));
    // High impedance shares the red that outlines an output.
    EXPECT_EQ(role_colour(PinDirection::Z), (Rgba{248, 113, 113, 255}));
    EXPECT_EQ(role_colour(PinDirection::Nc), (Rgba{120, 120, 120, 255}));
}

TEST(PackageBall, TooltipShowsLevelAloneAndNamesMissingCells) {
    auto p = pin(PinDirection::Output, LogicState::Z, LogicState::Low);
    // Cell 0 is a real cell and an empty function is a stored value, so both are shown as they
    // are. Only an absent optional reads as not mapped, which means a test for zero or for empty
    // text would be wrong here.
    p.bsr_cell = 0;
    p.bsr_function = "";
    auto rows = ball_tooltip_rows(p, true);
    EXPECT_EQ(rows[0].value, "C7");
    EXPECT_EQ(rows[2].value, "output");
    // The driver is low, yet the tooltip shows Z and not Z/0.
    EXPECT_EQ(rows[3].value, "Z");
    EXPECT_EQ(rows[4].value, "0");
    EXPECT_EQ(rows[5].value, "");
    p.bsr_cell.reset();
    p.bsr_function.reset();
    rows = ball_tooltip_rows(p, false);
    EXPECT_EQ(rows[3].value, "--");
    EXPECT_EQ(rows[4].value, "not mapped");
    EXPECT_EQ(rows[5].value, "not mapped");
}

TEST(PinValueText, NamesTheDisabledResultAfterAReleasedDriver) {
    using R = model::BsrDisabledResult;
    // Without sampling the text is empty, not --; the views that need a placeholder show their
    // own.
    EXPECT_EQ(pin_value_text(LogicState::High, LogicState::Z, R::Pull1, false), "");
    // Without a driver value there is nothing released, so PULL1 is not named.
    EXPECT_EQ(pin_value_text(LogicState::High, std::nullopt, R::Pull1, true), "1");
    EXPECT_EQ(pin_value_text(LogicState::Low, LogicState::Low, std::nullopt, true), "0/0");
    EXPECT_EQ(pin_value_text(LogicState::X, LogicState::X, std::nullopt, true), "X/X");
    EXPECT_EQ(pin_value_text(LogicState::High, LogicState::Z, R::Pull1, true), "1/Z (PULL1)");
    EXPECT_EQ(pin_value_text(LogicState::Low, LogicState::Z, R::Keeper, true), "0/Z (KEEPER)");
    // A disabled result of Z would only repeat the driver's Z, so it reads the same as having no
    // result at all.
    EXPECT_EQ(pin_value_text(LogicState::Z, LogicState::Z, R::Z, true), "Z/Z");
    EXPECT_EQ(pin_value_text(LogicState::Z, LogicState::Z, std::nullopt, true), "Z/Z");
    // Only a released driver shows the result.
    EXPECT_EQ(pin_value_text(LogicState::High, LogicState::High, R::Weak0, true), "1/1");
}

TEST(BallInspector, SentenceByRoleCellAndSampling) {
    // This pin has a cell and is sampled, so the expected sentence shows that a power role is
    // decided before cell and sampling are looked at.
    auto power = pin(PinDirection::Power, LogicState::High);
    auto out_sentence = inspector_sentence(power, true);
    EXPECT_EQ(out_sentence.english, "Package role only: this pin is not a boundary-scan waveform signal.");
    EXPECT_EQ(out_sentence.colour, (Rgba{251, 191, 36, 255}));
    EXPECT_FALSE(out_sentence.translated);

    auto no_cell = pin(PinDirection::Input, LogicState::High);
    no_cell.bsr_cell.reset();
    // The sentences are compared by their opening only, with the length given to substr matching
    // the expected text; changing one means changing both.
    EXPECT_EQ(inspector_sentence(no_cell, true).english.substr(0, 38), "No observable boundary cell is mapped.");

    const auto unsampled = inspector_sentence(pin(PinDirection::Output, LogicState::High), false);
    EXPECT_EQ(unsampled.english.substr(0, 31), "The BSDL mapping is available, ");
    EXPECT_EQ(unsampled.colour, (Rgba{170, 170, 170, 255}));

    // A clock gets the sentence of an input. The comparison stops in the middle of the word cell.
    const auto clock = inspector_sentence(pin(PinDirection::Clock, LogicState::High), true);
    EXPECT_EQ(clock.english.substr(0, 52), "The value is observed through the input boundary cel");
    EXPECT_TRUE(clock.translated);
    EXPECT_EQ(inspector_sentence(pin(PinDirection::Z, LogicState::Z), true).english.substr(0, 41),
              "The pin is configured as high impedance. ");
}

TEST(BallInspector, HeaderFactsAndThePromptPastTheDevice) {
    std::vector<model::Pin> pins = {pin(PinDirection::Output, LogicState::High, LogicState::Z)};
    pins[0].custom_name = "LED";
    // The disabled result reaches the state line from this control: level 1, released driver and
    // Pull0 give 1/Z (PULL0).
    pins[0].bsr_high_impedance = model::BsrHighImpedanceControl{3, false, model::BsrDisabledResult::Pull0};
    auto shown = ball_inspector(pins, 0, true, false);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->name, "LED");
    EXPECT_EQ(shown->ball, "Ball C7");
    EXPECT_EQ(shown->role_word, "OUTPUT");
    EXPECT_EQ(shown->port, "Port IOC7");
    EXPECT_EQ(shown->state, "State 1/Z (PULL0)");
    EXPECT_EQ(shown->bsr, "BSR 12");

    // A number made of blanks counts as missing and shows a dash, whereas a missing cell gets
    // words of its own.
    pins[0].number = "  ";
    pins[0].bsr_cell.reset();
    shown = ball_inspector(pins, 0, false, false);
    EXPECT_EQ(shown->ball, "Ball —");
    EXPECT_EQ(shown->state, "State --");
    EXPECT_EQ(shown->bsr, "No BSR cell");

    // Index 1 is just past the single pin. It gives no inspector, exactly like having no pin
    // selected, so a stale selection does not read beyond the list.
    EXPECT_FALSE(ball_inspector(pins, 1, true, false));
    EXPECT_FALSE(ball_inspector(pins, std::nullopt, true, false));
}

TEST(DevicePinRow, CellsShowStoredTextsAndTheLevelAlone) {
    auto p = pin(PinDirection::Clock, LogicState::High, LogicState::Z);
    p.custom_name = "SYSCLK";
    p.port = "";
    auto row = device_pin_row(p, true);
    EXPECT_EQ(row.name, "SYSCLK");
    EXPECT_EQ(row.number, "C7");
    EXPECT_EQ(row.port, "");
    EXPECT_EQ(row.type, "clock");
    EXPECT_EQ(row.type_colour, (Rgba{96, 165, 250, 255}));
    // The driver is Z, but the table shows the level alone and not 1/Z.
    EXPECT_EQ(row.state, "1");
    p.number = " A1 ";
    // Blanks around a number are kept as stored; only a number that is empty or all blanks becomes
    // a dash. An empty port stays empty.
    EXPECT_EQ(device_pin_row(p, false).number, " A1 ");
    EXPECT_EQ(device_pin_row(p, false).state, "--");
    p.number = "   ";
    EXPECT_EQ(device_pin_row(p, false).number, "—");
    p.number = "";
    EXPECT_EQ(device_pin_row(p, false).number, "—");
}

TEST(ChipSummary, CountsCaptureStateAndInstruction) {
    ChipSummaryInputs in;
    // The order is package pins, I/O pins, boundary cells.
    in.counts = {10, 7, 6};
    auto summary = chip_summary(in, false);
    EXPECT_EQ(summary.counts, "10 package pins / 7 I/O / 6 boundary cells");
    EXPECT_EQ(summary.capture_label, "Waiting for the first sample");
    EXPECT_EQ(summary.capture_colour, (Rgba{151, 151, 151, 255}));
    EXPECT_EQ(summary.instruction, "Instruction: SAMPLE — observe only, pins are not driven");

    struct Case {
        waveform::CaptureState state;
        bool has_data;
        std::string label;
        Rgba colour;
    };
    // Live, replay and demo name themselves whether or not data has arrived. Only the stopped
    // state looks at has_data, to tell a finished capture from one that has not begun.
    const Case cases[] = {
        {waveform::CaptureState::Live, false, "Live state", {52, 211, 153, 255}},
        {waveform::CaptureState::Replay, false, "Replay of run.qm", {227, 227, 227, 255}},
        {waveform::CaptureState::Demo, true, "Demo, synthetic data", {251, 191, 36, 255}},
        {waveform::CaptureState::Stopped, true, "Last captured state", {227, 227, 227, 255}},
        {waveform::CaptureState::Stopped, false, "Waiting for the first sample", {151, 151, 151, 255}},
    };
    // The file name stays set for all the cases, so they also show that it appears in the replay
    // label alone.
    in.replay_file = "run.qm";
    in.sample_instruction = "SAMPLE/PRELOAD";
    for (const auto& c : cases) {
        in.capture = c.state;
        in.has_data = c.has_data;
        summary = chip_summary(in, false);
        EXPECT_EQ(summary.capture_label, c.label);
        EXPECT_EQ(summary.capture_colour, c.colour) << c.label;
    }
    EXPECT_EQ(summary.instruction, "Instruction: SAMPLE/PRELOAD — observe only, pins are not driven");
    // A replay without a file name falls back to a general word.
    in.capture = waveform::CaptureState::Replay;
    in.replay_file.reset();
    EXPECT_EQ(chip_summary(in, false).capture_label, "Replay of recording");
}

}  // namespace
}  // namespace qv::app::view
