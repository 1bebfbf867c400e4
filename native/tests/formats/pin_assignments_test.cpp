/*
 * Feeds pin constraint text of several vendors' formats, plain tables and real project files to
 * the pin assignment reader and compares the name, pin, direction and origin of what comes back. A
 * direction stated in the text is marked as coming from the file; otherwise it is guessed from the
 * signal name, or left empty when the name says nothing. Most tests go through parse, which hands
 * back the list, and build the expected entries with assignment. The small helpers behind the
 * reader, such as the name guess and pin normalization, are also checked on their own.
 */
#include "formats/pins/pin_assignments.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

namespace qv::pins {
namespace {

// Uses EXPECT because the fatal ASSERT macros need a function that returns void. A refused text is
// recorded as a failure and gives an empty list.
std::vector<formats::pins::PinAssignment> parse(std::string_view text) {
    auto parsed = formats::pins::parse_pin_assignments(text);
    EXPECT_TRUE(parsed.ok());
    return parsed.ok() ? parsed.value() : std::vector<formats::pins::PinAssignment>{};
}

formats::pins::PinAssignment assignment(const char* name, const char* pin, std::optional<model::PinDirection> direction, bool from_file) {
    return formats::pins::PinAssignment{name, pin, direction, from_file};
}

TEST(PinAssignmentReader, LatticeStatements) {
    // OPENDRAIN=ON states the direction, so the result is Bidir and marked as from the file,
    // although the name alone would suggest an output.
    EXPECT_EQ(parse("LOCATE COMP \"led[0]\" SITE \"A1\";\nIOBUF PORT \"led[0]\" IO_TYPE=LVCMOS33 OPENDRAIN=ON;"),
              (std::vector{assignment("led[0]", "A1", model::PinDirection::Bidir, true)}));
    // Quotes are optional, and IO_TYPE by itself states no direction, so Output is guessed from
    // the name led.
    EXPECT_EQ(parse("LOCATE COMP led[0] SITE A1;\nIOBUF PORT led[0] IO_TYPE=LVCMOS33;"),
              (std::vector{assignment("led[0]", "A1", model::PinDirection::Output, false)}));
    // A statement runs to its semicolon, not to the end of the line.
    EXPECT_EQ(parse("LOCATE COMP \"rx\"\n   SITE \"B2\";"), (std::vector{assignment("rx", "B2", model::PinDirection::Input, false)}));
    // The leftmost attribute decides: IO_TYPE's tail names no direction.
    EXPECT_EQ(parse("LOCATE COMP d SITE C3; IOBUF PORT d IO_TYPE=LVCMOS33 DIRECTION=OUTPUT;")[0].direction_from_file,
              false);
    // A later statement for the same name replaces the earlier one, for every assignment of it.
    EXPECT_EQ(parse("LOCATE COMP d SITE C3; LOCATE COMP d SITE C4; IOBUF PORT d DIR=IN; IOBUF PORT d DIR=OUT;"),
              (std::vector{assignment("d", "C3", model::PinDirection::Output, true),
                           assignment("d", "C4", model::PinDirection::Output, true)}));
}

TEST(PinAssignmentReader, QuartusXilinxAndReportLines) {
    // The pin keeps the spelling of the file, PIN_ prefix included; comparing pins across formats
    // needs normalize_pin_number.
    EXPECT_EQ(parse("set_location_assignment PIN_V16 -to LEDR[0]"),
              (std::vector{assignment("LEDR[0]", "PIN_V16", model::PinDirection::Output, false)}));
    EXPECT_EQ(parse("set_property PACKAGE_PIN W5 [get_ports clk]"),
              (std::vector{assignment("clk", "W5", model::PinDirection::Clock, false)}));
    // The -dict form gives no assignment.
    EXPECT_TRUE(parse("set_property -dict { PACKAGE_PIN W5 IOSTANDARD LVCMOS33 } [get_ports clk]").empty());
    EXPECT_EQ(parse("NET led0 LOC = A1;"), (std::vector{assignment("led0", "A1", model::PinDirection::Output, false)}));
    EXPECT_EQ(parse("NET \"led0\" LOC = \"A1\";"), parse("NET led0 LOC = A1;"));
    EXPECT_TRUE(parse("NET led<0> LOC = A1;").empty());
    // In a fitter report the third column is the direction, which is why the last field is true
    // here.
    EXPECT_EQ(parse("KEY[0] : M7 : input : 3.3-V LVTTL : : 3B : Y"),
              (std::vector{assignment("KEY[0]", "M7", model::PinDirection::Input, true)}));
    // Supply rows and the device's reserved pins are dropped, even where the direction column says
    // input.
    EXPECT_TRUE(parse("RESERVED_INPUT_WITH_WEAK_PULLUP : A3 : input : : : 8A :\n"
                      "altera_reserved_tck : B4 : input : : : :\n"
                      "GND : A2 : gnd : : : :\nVCC : A7 : power : : : :")
                    .empty());
}

// Net names are UTF-8 like every other name: a Chinese name is read, not dropped.
TEST(PinAssignmentReader, NamesOutsideAsciiAreRead) {
    // The names match none of the name patterns, so the direction stays empty. The literals are
    // split before "but" because b is a hex digit and would extend the \xA9 escape.
    EXPECT_EQ(parse("set_location_assignment PIN_AF14 -to \xE6\x99\x82\xE9\x90\x98_50\n"
                    "set_location_assignment PIN_AA14 -to \"\xE6\x8C\x89\xE9\x8D\xB5[0]\"\n"
                    "set_property PACKAGE_PIN W5 [get_ports {d\xC3\xA9" "but}]\n"
                    "NET \"\xC3\xA9tat\" LOC = \"A1\";"),
              (std::vector{assignment("\xE6\x99\x82\xE9\x90\x98_50", "PIN_AF14", std::nullopt, false),
                           assignment("\xE6\x8C\x89\xE9\x8D\xB5[0]", "PIN_AA14", std::nullopt, false),
                           assignment("d\xC3\xA9" "but", "W5", std::nullopt, false),
                           assignment("\xC3\xA9tat", "A1", std::nullopt, false)}));
}

// Lines worded as location statements that give no pair are named with their line numbers;
// comments, blank lines and lines of other kinds are not.
TEST(PinAssignmentReader, SkippedLinesAreListed) {
    using formats::pins::SkippedPinLine;
    const std::string text =
        "# set_location_assignment PIN_A1 -to commented\n"
        "set_location_assignment PIN_V16 -to LEDR[0]\n"
        "\n"
        "set_location_assignment PIN_W16 -to\n"
        "set_location_assignment -to LEDR[2]   # no pin\r\n"
        "set_instance_assignment -name IO_STANDARD \"3.3-V LVTTL\" -to LEDR[0]\n"
        "set_property PACKAGE_PIN [get_ports clk]\n"
        "NET \"\" LOC = \"A1\";\n"
        "set_location_assignment PIN_AF14 -to \xE6\x99\x82\xE9\x90\x98_50";
    EXPECT_EQ(formats::pins::skipped_pin_lines(text),
              (std::vector<SkippedPinLine>{{4, "set_location_assignment PIN_W16 -to"},
                                           {5, "set_location_assignment -to LEDR[2]"},
                                           {7, "set_property PACKAGE_PIN [get_ports clk]"},
                                           {8, "NET \"\" LOC = \"A1\";"}}));
    EXPECT_TRUE(formats::pins::skipped_pin_lines("").empty());
}

TEST(PinAssignmentReader, TableRows) {
    // Either column may hold the pin. When both cells look like pins the first one wins: LED0,A5
    // gives pin LED0 with the name A5. The heading row gives nothing, since neither cell has the
    // shape of a pin.
    EXPECT_EQ(parse("Signal,Pin\nCLK,E3\nA5,LED1\nled,PIN_A5\nLED0,A5\nfoo\tB7,x\n"),
              (std::vector{assignment("CLK", "E3", model::PinDirection::Clock, false),
                           assignment("LED1", "A5", model::PinDirection::Output, false),
                           assignment("A5", "LED0", std::nullopt, false),
                           assignment("foo", "B7", std::nullopt, false)}));
    EXPECT_TRUE(parse("just,words\nno pins here").empty());
}

TEST(PinAssignmentReader, DuplicatesAndComments) {
    // Three spellings of one pin for one name collapse to a single entry, as prefix, case and
    // quotes do not count.
    EXPECT_EQ(parse("x,PIN_A5\nx,a5\nx,'A5';\n").size(), 1u);
    // Name and pin together make a duplicate, so a signal on two pins, or two signals on one pin,
    // are all kept.
    EXPECT_EQ(parse("x,A5\nx,B5\ny,A5\n").size(), 3u);
    // Each of the three comment markers removes the LOC part, which leaves no complete statement.
    EXPECT_TRUE(parse("# NET led0 LOC = A1;\nNET led1 // LOC = A2;\nNET led2 -- LOC = A3;\n").empty());
    // A # starts a comment even in the middle of a word, so the statement is cut off after a.
    EXPECT_EQ(parse("NET a#b LOC = A1;\n").size(), 0u);
    EXPECT_EQ(parse("NET led0 LOC = A1; # trailing\r\n")[0].pin, "A1");
}

TEST(PinAssignmentReader, ANulByteOutsideCommentsIsRefused) {
    using namespace std::string_literals;
    // The s suffix keeps the characters after the NUL; a plain literal turned into a string would
    // end there. The size is printed on failure to tell the cases apart.
    for (const std::string& text : {"NET le\0d0 LOC = A1;"s, "x\0,A5\n"s, "set_property PACKAGE_PIN W5 [get_ports c\0lk]"s}) {
        auto parsed = formats::pins::parse_pin_assignments(text);
        ASSERT_FALSE(parsed.ok()) << text.size();
        EXPECT_EQ(parsed.error().message, "The pin file contains a NUL byte.");
    }
    // A NUL inside a comment does not make the file fail.
    EXPECT_EQ(parse("# a \0 in a comment\nNET led0 LOC = A1;"s).size(), 1u);
}

TEST(PinAssignmentReader, NameHeuristics) {
    // The pattern must fit the name as a word, not merely its beginning: LEDG[3] is an output but
    // LEDX gives nothing. CLK_EN counts as a clock despite its ending, and lower case works too.
    const std::pair<const char*, std::optional<model::PinDirection>> cases[] = {
        {"SPI_MOSI", model::PinDirection::Output}, {"I2C_SDA", model::PinDirection::Bidir}, {"UART_RX", model::PinDirection::Input},
        {"KEY0", model::PinDirection::Input},      {"LEDG[3]", model::PinDirection::Output}, {"SYS_CLK", model::PinDirection::Clock},
        {"RST_N", std::nullopt},            {"CLK_EN", model::PinDirection::Clock},  {"led", model::PinDirection::Output},
        {"LEDX", std::nullopt},             {"sw[12]", model::PinDirection::Input},  {"gpio_0", model::PinDirection::Bidir},
    };
    for (const auto& [name, direction] : cases) EXPECT_EQ(formats::pins::direction_from_name(name), direction) << name;
}

TEST(PinAssignmentReader, Helpers) {
    // Padding and letter case do not matter, and words that name no direction, such as an I/O
    // standard, give an empty result.
    const std::pair<const char*, std::optional<model::PinDirection>> words[] = {
        {" no_connect ", model::PinDirection::Nc}, {"Bi-Dir", model::PinDirection::Bidir}, {"tri-state", model::PinDirection::Bidir},
        {"receive", model::PinDirection::Input},   {"Drive", model::PinDirection::Output}, {"ground", model::PinDirection::Gnd},
        {"vdd", model::PinDirection::Power},       {"clk", model::PinDirection::Clock},    {"LVCMOS33", std::nullopt},
        {"z", std::nullopt},
    };
    for (const auto& [word, direction] : words) EXPECT_EQ(formats::pins::direction_from_keyword(word), direction) << word;

    // The accepted shape allows up to three letters, then digits, then possibly one letter, after
    // an optional PIN_ prefix in either case. ABC1D fits; ABCD1 has a letter too many, and LED0X1
    // goes on after its closing letter.
    for (const char* pin : {"A5", "AB12", "PIN_Y3", "pin_y3", "PT23B", "ABC1D"}) EXPECT_TRUE(formats::pins::is_package_pin_name(pin)) << pin;
    for (const char* pin : {"LED0X1", "ABCD1", "5A", "A", "PIN_"}) EXPECT_FALSE(formats::pins::is_package_pin_name(pin)) << pin;

    // Nested quotes, braces, semicolons and blanks are peeled from both ends until none is left,
    // while the blank inside stays.
    EXPECT_EQ(formats::pins::trim_token_delimiters("  \"{'a b';}\" "), "a b");
    // A repeated prefix is removed as well, and the rest is put in upper case.
    EXPECT_EQ(formats::pins::normalize_pin_number(" pin_PIN_v16; "), "V16");
    // The order is by byte value, so upper case B comes before a. An unordered set is accepted
    // too.
    EXPECT_EQ(formats::pins::join_sorted_names(std::set<std::string>{"b", "a", "B"}), "B, a, b");
    EXPECT_EQ(formats::pins::join_sorted_names(std::unordered_set<std::string>{}), "");
}

// One fixture with the number of assignments it must give and how many of those have a direction
// stated in the file.
struct RealPinFile {
    const char* file;
    std::size_t assignments;
    std::size_t from_file;
};

// Counts checked by hand against each file: active set_location_assignment lines (QSF),
// LOCATE COMP statements (LPF), NET ... LOC lines (UCF), uncommented PACKAGE_PIN lines
// (XDC) and the report rows whose direction is input, output or bidir (.pin).
const RealPinFile kRealPinFiles[] = {
    {"spaceinv_DE1_SoC.qsf", 241, 0}, {"ulx3s_v20.lpf", 184, 0},       {"Pano.ucf", 85, 0},
    {"counter_basys3.xdc", 6, 0},     {"Basys-3-Master.xdc", 0, 0}, {"spaceinv_DE1_SoC.pin", 109, 109},
};

TEST(PinAssignmentReader, RealFiles) {
    for (const RealPinFile& f : kRealPinFiles) {
        SCOPED_TRACE(f.file);
        auto parsed = formats::pins::parse_pin_assignment_file(std::string(QV_TEST_FIXTURES) + "/pin/" + f.file);
        ASSERT_TRUE(parsed.ok()) << parsed.error().message;
        EXPECT_EQ(parsed->size(), f.assignments);
        std::size_t from_file = 0;
        // The flag adds 0 or 1, so this counts the stated directions.
        for (const formats::pins::PinAssignment& a : *parsed) from_file += a.direction_from_file;
        EXPECT_EQ(from_file, f.from_file);
    }
    auto qsf = formats::pins::parse_pin_assignment_file(std::string(QV_TEST_FIXTURES) + "/pin/spaceinv_DE1_SoC.qsf");
    auto report = formats::pins::parse_pin_assignment_file(std::string(QV_TEST_FIXTURES) + "/pin/spaceinv_DE1_SoC.pin");
    ASSERT_TRUE(qsf.ok() && report.ok());
    // Returns a copy of the first match, or a default assignment when the name is absent, so a
    // missing name shows up as a mismatch against an expected entry.
    const auto find = [](const std::vector<formats::pins::PinAssignment>& list, std::string_view name) {
        for (const auto& a : list) {
            if (a.name == name) return a;
        }
        return formats::pins::PinAssignment{};
    };
    // Both files describe the same design. The settings file has no direction, so Clock comes from
    // the name; the report states input, which takes precedence over the name.
    EXPECT_EQ(find(*qsf, "CLOCK_50"), assignment("CLOCK_50", "PIN_AF14", model::PinDirection::Clock, false));
    EXPECT_EQ(find(*report, "CLOCK_50"), assignment("CLOCK_50", "AF14", model::PinDirection::Input, true));
    // The settings file writes PIN_ before the pin and the report does not, so both sides are
    // normalized first.
    EXPECT_EQ(formats::pins::normalize_pin_number(find(*qsf, "LEDR[0]").pin), formats::pins::normalize_pin_number(find(*report, "LEDR[0]").pin));

    auto counter = formats::pins::parse_pin_assignment_file(std::string(QV_TEST_FIXTURES) + "/pin/counter_basys3.xdc");
    ASSERT_TRUE(counter.ok());
    EXPECT_EQ(find(*counter, "io_led[4]").pin, "U16");
    auto missing = formats::pins::parse_pin_assignment_file("/nonexistent/x.lpf");
    ASSERT_FALSE(missing.ok());
    // The error must name the path, so that the user can tell which file failed.
    EXPECT_NE(missing.error().message.find("/nonexistent/x.lpf"), std::string::npos);
}

}  // namespace
}  // namespace qv::pins
