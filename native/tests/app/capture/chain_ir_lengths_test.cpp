// Where a capture through a whole-chain cable takes each TAP's IR length from: the user's entry,
// a loaded model, the BSDL folder, the TAP's kind; and the refusal naming the TAPs none gives.
#include "app/capture/chain_ir_lengths.h"

#include "formats/bsdl/bsdl_reader.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qv::app {
namespace {

namespace fs = std::filesystem;

backends::ChainScanReport chain_of(std::vector<std::string> idcodes, std::size_t target) {
    backends::ChainScanReport chain;
    for (std::size_t i = 0; i < idcodes.size(); ++i) chain.devices.push_back({idcodes[i], "x", i + 1, false});
    chain.capture_target = target;
    return chain;
}

TEST(ChainIrLengths, EachSourceInItsTurn) {
    const fs::path bsdl = fs::path(QV_TEST_FIXTURES) / "bsdl" / "5CSEMA5F31C6.bsd";
    auto cyclone = formats::bsdl::parse_bsdl_file(bsdl);
    ASSERT_TRUE(cyclone.ok());
    const std::vector<model::JtagDevice> loaded = {*cyclone};
    // A folder holding the Cyclone V's BSDL beside a file that is no BSDL at all.
    const fs::path folder = test::fresh_test_dir("bsdl-folder");
    fs::copy_file(bsdl, folder / "cyclone.bsd");
    test::write_file(folder / "broken.bsd", "not a BSDL");
    const std::vector<std::optional<std::uint32_t>> none;
    const std::vector<std::optional<std::uint32_t>> hps_given = {6, std::nullopt};

    const auto de1 = chain_of({"4BA00477", "02D120DD"}, 1);
    struct Case {
        const char* what;
        IrLengthSources sources;
        std::vector<std::uint32_t> lengths;  // empty: refused
        const char* refusal;
    };
    const Case cases[] = {
        {"the model and the HPS port's kind", {loaded, std::nullopt, none}, {4, 10}, ""},
        {"the folder and the HPS port's kind", {{}, folder, none}, {4, 10}, ""},
        {"the user's entry first", {loaded, std::nullopt, hps_given}, {6, 10}, ""},
        {"nothing for the FPGA", {{}, std::nullopt, none}, {},
         "No instruction-register length is known for TAP 2 (IDCODE 02D120DD)."},
        {"a folder that is not there", {{}, folder / "absent", none}, {},
         "No instruction-register length is known for TAP 2 (IDCODE 02D120DD)."},
    };
    for (const Case& c : cases) {
        const auto got = chain_ir_lengths(de1, c.sources);
        if (c.lengths.empty()) {
            ASSERT_FALSE(got.ok()) << c.what;
            EXPECT_EQ(got.error().kind, backends::CaptureStartErrorKind::IrLengthsUnknown) << c.what;
            EXPECT_EQ(got.error().detail, c.refusal) << c.what;
            continue;
        }
        ASSERT_TRUE(got.ok()) << c.what << ": " << got.error().detail;
        EXPECT_EQ(got->lengths, c.lengths) << c.what;
        EXPECT_EQ(got->target, 1u) << c.what;
    }

    // The folder is searched for every ending Import BSDL offers, in any case, and for no other.
    const struct {
        const char* name;
        bool found;
    } names[] = {{"cyclone.bsm", true}, {"CYCLONE.BSM", true}, {"Cyclone.Bsdl", true}, {"cyclone.txt", true},
                 {"cyclone.bsd.bak", false}, {"bsd", false}};
    for (const auto& n : names) {
        const fs::path one_file = test::fresh_test_dir("bsdl-folder-ending");
        fs::copy_file(bsdl, one_file / n.name);
        EXPECT_EQ(chain_ir_lengths(de1, {{}, one_file, none}).ok(), n.found) << n.name;
    }

    // Two unknown TAPs are named together; entries for another chain's size are refused.
    const auto three = chain_ir_lengths(chain_of({"0ABCD0DD", "4BA00477", "1234567F"}, 0), {loaded, std::nullopt, none});
    ASSERT_FALSE(three.ok());
    EXPECT_EQ(three.error().detail, "No instruction-register length is known for TAP 1 (IDCODE 0ABCD0DD), TAP 3 (IDCODE 1234567F).");
    const std::vector<std::optional<std::uint32_t>> one = {4};
    const auto short_list = chain_ir_lengths(de1, {loaded, std::nullopt, one});
    ASSERT_FALSE(short_list.ok());
    EXPECT_EQ(short_list.error().kind, backends::CaptureStartErrorKind::IrLengthsMismatch);
}

}  // namespace
}  // namespace qv::app
