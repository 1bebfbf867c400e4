// The First-use & Support window's rules: error categories, provenance and the support summary.
#include "app/view/support_panel.h"

#include <gtest/gtest.h>

namespace qv::app::view {
namespace {

TEST(SupportPanel, ErrorTextsFallIntoTheFirstMatchingCategory) {
    struct Case {
        // Optional because no error and an empty error text differ: the first gives None, the
        // second Unknown.
        std::optional<std::string_view> text;
        SupportErrorCategory category;
    };
    // Several rows fit two categories and so fix the order of the checks. "IDCODE mismatch:
    // Quartus not found" also reads as a missing tool, but the mismatch wins. A tool's name alone
    // is not enough: "Vivado timed out" is Transport, because ToolUnavailable needs both a tool
    // and words for its absence. The mixed-case rows show that letter case is ignored.
    const Case cases[] = {
        {std::nullopt, SupportErrorCategory::None},
        {"", SupportErrorCategory::Unknown},
        {"quartus_stp not found on PATH", SupportErrorCategory::ToolUnavailable},
        {"JTAGCONFIG COULD NOT FIND a cable", SupportErrorCategory::ToolUnavailable},
        {"Vivado hw_server unavailable", SupportErrorCategory::ToolUnavailable},
        {"Vivado: access denied to the cable", SupportErrorCategory::Access},
        {"Vivado timed out", SupportErrorCategory::Transport},
        {"IDCODE mismatch: Quartus not found", SupportErrorCategory::IdentityMismatch},
        {"Identity MISMATCH", SupportErrorCategory::IdentityMismatch},
        {"open failed: permission denied", SupportErrorCategory::Access},
        {"USB Cable Removed during capture", SupportErrorCategory::Transport},
        {"device disconnected", SupportErrorCategory::Transport},
        {"read timeout", SupportErrorCategory::Transport},
        {"transport error", SupportErrorCategory::Transport},
        {"not found", SupportErrorCategory::Unknown},  // no tool named
        {"TDO stuck at 1", SupportErrorCategory::Unknown},
    };
    // The test for a value keeps the failure message from dereferencing an empty optional.
    for (const Case& c : cases) EXPECT_EQ(support_error_category(c.text), c.category) << (c.text ? *c.text : "(none)");
    // A category has two spellings, CamelCase from this call and snake_case for the JSON summary,
    // so the two are not interchangeable.
    EXPECT_EQ(category_variant_name(SupportErrorCategory::Transport), "Transport");
    EXPECT_EQ(category_json_name(SupportErrorCategory::IdentityMismatch), "identity_mismatch");
    EXPECT_EQ(category_advice(SupportErrorCategory::None),
              "No current JTAG error recorded. This is not a hardware health certification.");
}

TEST(SupportPanel, DemoTimeIsRoundedForReading) {
    // From 10 up the text is a whole number, below that it has one decimal. 9.96 must give "10"
    // and not "10.0", so the choice has to allow for rounding; testing for 10 or more on the raw
    // value would miss it. Negative and tiny values give "0.0".
    const struct {
        double ms;
        const char* text;
    } cases[] = {{246.711376, "247"}, {10.4, "10"}, {9.96, "10"}, {3.44, "3.4"}, {0.04, "0.0"}, {-1, "0.0"}, {1e-300, "0.0"}};
    for (const auto& c : cases) EXPECT_EQ(demo_elapsed_ms_text(c.ms), c.text) << c.ms;
}

TEST(SupportPanel, ProvenanceOfTheShownWaveform) {
    EXPECT_EQ(support_provenance("generated-test"), SupportProvenance::Synthetic);
    for (std::string_view hardware : {"ftdi-mpsse-host-estimated", "amd-xilinx-vivado-microseconds", "usb-blaster-quartus-microseconds"})
        EXPECT_EQ(support_provenance(hardware), SupportProvenance::Hardware) << hardware;
    // The match on "generated-test" is exact: a trailing space, or the same name behind a
    // "recording-file:" prefix, makes it Other instead of Synthetic.
    for (std::string_view other : {"empty", "recording-file", "recording-file:generated-test", "generated-test "})
        EXPECT_EQ(support_provenance(other), SupportProvenance::Other) << other;
}

TEST(SupportPanel, SummaryHoldsTheAllowListedKeysInOrder) {
    // The connected flag and the two Quartus tool flags are left untouched, so the expected text
    // also checks that they default to false.
    SupportSnapshot s;
    s.version = "1.0.1";
    s.platform = "linux";
    // The ids are written in hex here but come out as decimal numbers in the JSON: 0x0403 is 1027
    // and 0x6010 is 24592.
    s.adapter = SupportAdapter{backends::AdapterKind::FtdiMpsse, 0x0403, 0x6010};
    s.ftdi_enumeration_ok = true;
    s.error = SupportErrorCategory::Transport;
    s.provenance = SupportProvenance::Synthetic;
    s.displayed_samples = 100000;
    s.dropped_samples = 3;
    // Compares the whole text, so an added, dropped, renamed or reordered key fails here, as does
    // a change of indentation. A new field in the summary therefore needs a deliberate edit to
    // this list.
    EXPECT_EQ(support_summary_json(s),
              "{\n"
              "  \"schema\": 1,\n"
              "  \"version\": \"1.0.1\",\n"
              "  \"platform\": \"linux\",\n"
              "  \"adapter\": \"ftdi_mpsse\",\n"
              "  \"vid_pid\": [\n    1027,\n    24592\n  ],\n"
              "  \"connected\": false,\n"
              "  \"environment\": {\n"
              "    \"ftdi_enumeration_ok\": true,\n"
              "    \"jtagconfig_found\": false,\n"
              "    \"quartus_stp_found\": false\n"
              "  },\n"
              "  \"error\": \"transport\",\n"
              "  \"provenance\": \"synthetic\",\n"
              "  \"displayed_samples\": 100000,\n"
              "  \"dropped_samples\": 3\n"
              "}");

    s.adapter.reset();
    // Without an adapter both keys stay and hold null, so readers can rely on their presence. If
    // no summary came back, value() would throw and fail the test.
    const std::string none = support_summary_json(s).value();
    EXPECT_NE(none.find("\"adapter\": null,\n  \"vid_pid\": null,"), std::string::npos) << none;
    s.version = "\xff";  // not UTF-8: the window shows "Summary unavailable"
    // Text that cannot be encoded gives no summary at all, not one with the bad byte replaced.
    EXPECT_EQ(support_summary_json(s), std::nullopt);
}

}  // namespace
}  // namespace qv::app::view
