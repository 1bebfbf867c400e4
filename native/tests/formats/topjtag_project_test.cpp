/*
 * Feeds project XML to parse_topjtag_project and checks the devices, the per-component report and
 * the exact refusal sentences that come back. One test reads a fixture file from disk and checks
 * its two chain components field by field; the others build small documents in memory, so that
 * each input isolates one rule. The helpers below generate deep or wide documents for the size
 * limits and turn a refusal into a plain string. The tests share no state and can run in any
 * order.
 */
#include "formats/topprobe/topjtag_project.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::formats::topprobe;

namespace {

std::string fixture() { return test::read_file(std::string(QV_TEST_FIXTURES) + "/topprobe/bench_board.topprobe"); }

// A successful read gives "(read)", which no expected sentence equals, so a document accepted by
// mistake shows up as an ordinary string mismatch.
std::string failure_of(std::string_view text) {
    auto project = parse_topjtag_project(text, "x");
    return project.ok() ? std::string("(read)") : project.error();
}

// levels counts the root element: nested(3) is the root with two <a> elements inside each other,
// and nested(0) is an empty string.
std::string nested(std::size_t levels) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += i == 0 ? "<CorsicaProbe>" : "<a>";
    // The unsigned counter is tested before it is decreased, so the body runs from levels - 1 down
    // to 0 without wrapping, and the root, opened first, is closed last.
    for (std::size_t i = levels; i-- > 0;) text += i == 0 ? "</CorsicaProbe>" : "</a>";
    return text;
}

// elements counts the root too, hence the loop from 1: flat(3) holds the root and two <a/>
// children. The depth stays at two, so only the element count can reach a limit.
std::string flat(std::size_t elements) {
    std::string text = "<CorsicaProbe>";
    // Each child takes 4 bytes and the two root tags 29 together, so the reserved 32 covers them
    // and the text never regrows while millions of children are appended.
    text.reserve(elements * 4 + 32);
    for (std::size_t i = 1; i < elements; ++i) text += "<a/>";
    return text + "</CorsicaProbe>";
}

}  // namespace

TEST(TopJtagProject, HandBuiltProjectGivesTheExpectedReport) {
    auto read = parse_topjtag_project(fixture(), "Bench Board (rev 2)");
    ASSERT_TRUE(read.ok()) << read.error();
    const TopJtagProject& project = read.value();
    EXPECT_EQ(project.cable, "FTDI FT2232");
    EXPECT_EQ(project.skipped_buses, 2u);
    EXPECT_EQ(project.skipped_watch, 1u);
    EXPECT_EQ(project.unmatched_nets, 4u) << "PortIndex past the end, component 2, no component, blank name";
    EXPECT_EQ(project.unmatched_signals, 2u) << "unknown port, component 5";
    ASSERT_EQ(project.devices.size(), 2u);

    const model::JtagDevice& first = project.devices[0];
    // The id is "topjtag-", the slug of the title given to the parser, and the component's chain
    // position. The second device ends in 7 because that is its position, not its place in the
    // list.
    EXPECT_EQ(first.id, "topjtag-bench-board--rev-2-1");
    EXPECT_EQ(first.name, "EP_TEST");
    EXPECT_EQ(first.manufacturer, "Intel");
    EXPECT_EQ(first.ir_length, 10u);
    EXPECT_EQ(first.bsr_length, 6u);
    EXPECT_EQ(first.idcode, "0x02D120DD");
    // The mask clears the top four bits, so they take no part in the match; the same bits read as
    // 0 in the idcode above.
    EXPECT_EQ(first.idcode_mask, "0x0FFFFFFF");
    EXPECT_EQ(first.idcode_patterns.size(), 1u) << "the invalid pattern is skipped";
    ASSERT_TRUE(first.sample_instruction);
    EXPECT_EQ(first.sample_instruction->value, 5u);
    ASSERT_TRUE(first.idcode_instruction);
    EXPECT_FALSE(first.sample_needs_review);
    ASSERT_EQ(first.pins.size(), 4u) << "the default mapping, without the entry that lacks its pin";
    EXPECT_EQ(first.pins[0].number, "A1");
    EXPECT_EQ(first.pins[0].custom_name, "SYS_CLK");
    EXPECT_FALSE(first.pins[1].custom_name) << "a net named like the pin renames nothing";
    EXPECT_EQ(first.pins[2].custom_name, "STATUS");
    // Shown first in listed order (LED, LED, VCC, CLK); the power pin stays hidden.
    EXPECT_EQ(first.pins[1].display_order, 0u);
    EXPECT_EQ(first.pins[2].display_order, 1u);
    EXPECT_EQ(first.pins[3].display_order, 2u);
    EXPECT_EQ(first.pins[0].display_order, 3u);
    // Being hidden does not take the pin out of the order: it still holds place 2, and the pin
    // after it gets 3.
    EXPECT_FALSE(first.pins[3].visible);
    EXPECT_TRUE(first.pins[0].visible);

    const TopJtagComponent& one = project.components[0];
    EXPECT_EQ(one.position, 1u);
    EXPECT_EQ(one.entity, "EP_TEST");
    EXPECT_EQ(one.read_idcode, 0x02D120DDu);
    EXPECT_EQ(one.renamed_pins, 2u);
    EXPECT_EQ(one.waveform_pins, 3u);
    // This field has three outcomes: true, false as for the second component, or no value when the
    // project holds no usable IDCODE read from the hardware.
    EXPECT_EQ(one.idcode_matches_bsdl, true);

    const model::JtagDevice& second = project.devices[1];
    EXPECT_EQ(second.id, "topjtag-bench-board--rev-2-7");
    EXPECT_EQ(second.manufacturer, "Lattice");
    EXPECT_EQ(second.ir_length, 8u) << "IRLen of the Component when the description has no IR";
    EXPECT_FALSE(second.bsr_length);
    ASSERT_EQ(second.pins.size(), 4u) << "an unknown mapping name falls back to the first mapping";
    EXPECT_EQ(second.pins[0].custom_name, "IO_ALL");
    EXPECT_EQ(second.pins[1].custom_name, "IO_ALL");
    EXPECT_EQ(second.pins[2].custom_name, "IO_ALL");
    const TopJtagComponent& two = project.components[1];
    EXPECT_EQ(two.position, 7u);
    EXPECT_EQ(two.renamed_pins, 4u);
    EXPECT_EQ(two.waveform_pins, 0u);
    EXPECT_EQ(two.idcode_matches_bsdl, false) << "the hardware read another IDCODE";
}

TEST(TopJtagProject, SmallRulesOfTheFormat) {
    // Letters are lowered and each other character here becomes its own hyphen, so the space and
    // bracket before "rev" give two; the hyphen from the closing bracket is trimmed. When nothing
    // is left the slug is "project", and the length stops at 48.
    EXPECT_EQ(project_slug("My Board (rev 2)"), "my-board--rev-2");
    EXPECT_EQ(project_slug("..!!"), "project");
    EXPECT_EQ(project_slug(std::string(60, 'A')), std::string(48, 'a'));

    // The head stops inside the opening Component tag and the body starts with its closing
    // bracket, so each case can splice its attributes in between.
    const std::string head = R"(<CorsicaProbe><Components><Component )";
    const std::string body = R"(><BSDL Entity="E"><IR IRLen="4"/><PinMappings><PinMapping><Map S="A" P="1"/></PinMapping></PinMappings>
        <Idcodes><Idcode Value="XXXX0010110100010010000011011101"/></Idcodes></BSDL></Component></Components></CorsicaProbe>)";
    // A position may carry a plus sign, but a leading space, a minus sign or a sign without digits
    // falls back to 1. An Idcode must be 32 characters long, counting a plus sign: the last case
    // has the sign and 31 binary digits, which read as 0x0168906E, while 31 or 33 bare digits give
    // no value.
    const struct {
        const char* attributes;
        std::uint64_t position;
        std::optional<std::uint32_t> read_idcode;
    } cases[] = {
        {R"(PosInChain="+7")", 7, std::nullopt},
        {R"(PosInChain=" 7")", 1, std::nullopt},
        {R"(PosInChain="-3")", 1, std::nullopt},
        {R"(PosInChain="+")", 1, std::nullopt},
        {R"(Idcode="0000001011010001001000001101110")", 1, std::nullopt},
        {R"(Idcode="000000101101000100100000110111011")", 1, std::nullopt},
        {R"(Idcode="0000001011010001001000001101112")", 1, std::nullopt},
        {R"(Idcode="+0000001011010001001000001101110")", 1, 0x0168906Eu},
    };
    for (const auto& c : cases) {
        auto read = parse_topjtag_project(head + c.attributes + body, "p");
        ASSERT_TRUE(read.ok()) << c.attributes << read.error();
        EXPECT_EQ(read.value().components[0].position, c.position) << c.attributes;
        EXPECT_EQ(read.value().components[0].read_idcode, c.read_idcode) << c.attributes;
        // Only the presence of the comparison is checked here: it exists exactly when an IDCODE
        // was read, whichever way it turned out.
        EXPECT_EQ(read.value().components[0].idcode_matches_bsdl.has_value(), c.read_idcode.has_value());
    }
}

TEST(TopJtagProject, ComponentFailuresNameTheirPosition) {
    // The cases also fix the order of the checks: embedded BSDL, instruction length, entity name,
    // pin map. An empty Entity without a length is reported as the missing length. A length of
    // 4096 passes on to the next check, while 0 and 4097 count as missing.
    const struct {
        const char* component;
        const char* failure;
    } cases[] = {
        {R"(<Component PosInChain="2"/>)", "Chain component 2: the project does not embed a BSDL"},
        {R"(<Component><BSDL Entity=""/></Component>)", "Chain component 1: the instruction register length is missing"},
        {R"(<Component IRLen="4097"><BSDL Entity="E"/></Component>)",
         "Chain component 1: the instruction register length is missing"},
        {R"(<Component><BSDL Entity="E"><IR IRLen="0"/></BSDL></Component>)",
         "Chain component 1: the instruction register length is missing"},
        {R"(<Component IRLen="4096"><BSDL Entity=" "/></Component>)", "Chain component 1: The BSDL description has no entity name"},
        {R"(<Component IRLen="4096"><BSDL Entity="E"/></Component>)", "Chain component 1: The BSDL description has no pin map"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failure_of(std::string("<CorsicaProbe><Components>") + c.component + "</Components></CorsicaProbe>"), c.failure);
    }
}

TEST(TopJtagProject, HostileAndMalformedDocumentsFailWithTheirSentence) {
    // The text is a std::string, not a pointer, because nested() returns temporaries that must
    // outlive the table's construction. Sixteen levels including the root are accepted and get as
    // far as the missing components, seventeen are not. Comments and blanks may follow the root, a
    // second element may not.
    const struct {
        std::string text;
        std::string failure;
    } cases[] = {
        {R"(<?xml version="1.0"?><!DOCTYPE r [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
             <!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]>
             <CorsicaProbe Name="&d;">&d;</CorsicaProbe>)",
         "The project declares a DOCTYPE, which is not supported"},
        {R"(<!DOCTYPE r SYSTEM "http://127.0.0.1:9/x.dtd"><CorsicaProbe/>)", "The project declares a DOCTYPE, which is not supported"},
        {nested(17), "The project is too large or too deeply nested"},
        {nested(16), "The TopJTAG project has no chain components"},
        {"<CorsicaProbe/><CorsicaProbe/>", "The project has content after its root element"},
        {"<CorsicaProbe/>  <!-- fine -->  ", "The TopJTAG project has no chain components"},
        {"<Other/>", "This is not a TopJTAG Probe project (no CorsicaProbe element)"},
        {"", "The project is empty"},
        {"  <!-- only a comment -->", "The project is empty"},
        {"<CorsicaProbe><Components>", "The project XML ends before its elements are closed"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure_of(c.text), c.failure) << c.text.substr(0, 80);

    // Calling rfind with position 0 can only match at the start, so a result of 0 means that the
    // sentence begins with this prefix.
    EXPECT_EQ(failure_of(R"(<CorsicaProbe A="1" A="2"/>)").rfind("Invalid XML attribute: ", 0), 0u);
    EXPECT_EQ(failure_of("<CorsicaProbe></Other>").rfind("The project is not valid XML: ", 0), 0u);
    // The reader's refusals are told in the program's own words, with the line, never the
    // XML library's text.
    EXPECT_EQ(failure_of(R"(<CorsicaProbe A="1" A="2"/>)"), "Invalid XML attribute: an attribute is given twice (line 1)");
    EXPECT_EQ(failure_of("<CorsicaProbe>\n</Other>"), "The project is not valid XML: an end tag does not match its start tag (line 2)");
    EXPECT_EQ(failure_of("<CorsicaProbe>&nope;</CorsicaProbe>").rfind("The project is not valid XML: a character reference or entity", 0), 0u);
}

TEST(TopJtagProject, ElementCountLimitHolds) {
    // The limit is two million elements with the root included. The next line shows the last
    // accepted count: that document is read to its end and refused only for having no components.
    EXPECT_EQ(failure_of(flat(2'000'001)), "The project is too large or too deeply nested");
    EXPECT_EQ(failure_of(flat(2'000'000)), "The TopJTAG project has no chain components");
}
