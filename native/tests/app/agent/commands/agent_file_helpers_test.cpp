/*
 * Checks the helpers that stand between an agent's file paths and the disk, using real files,
 * folders and symbolic links in a temporary folder. An output path yields either nothing or a
 * ready 409 reply, and nothing is created by asking. The two device file readers return a parsed
 * result or an error text, and give the same text for the same file problem. Links are treated in
 * opposite ways: any link blocks an output path, while an input may be read through one.
 */
#include "app/agent/commands/agent_file_helpers.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::app::agent_commands;

namespace {

// A string object and not a bare literal, so that paths can be appended with + below.
const std::string kFixtures = QV_TEST_FIXTURES;

TEST(CheckNewOutputPath, RefusesWhatWouldOverwriteOrHasNoFolder) {
    test::TempFolder dir;
    const auto& d = dir.path();
    test::write_file(d / "taken.vcd", "x");
    std::filesystem::create_directories(d / "folder.vcd");
    // The target does not exist, so a test that follows links would call this name free. The check
    // has to look at the link itself, or a write would go through it to another place.
    std::filesystem::create_symlink(d / "nowhere.vcd", d / "dangling.vcd");
    std::filesystem::create_symlink(d / "taken.vcd", d / "link.vcd");

    struct Case {
        std::filesystem::path path;
        const char* error;  // nullptr: the path may be written
    };
    // The last three rows have no usable folder: one is missing, one is a regular file, and the
    // bare "new.vcd" names none. A bare name is refused and not placed in the current directory.
    const Case cases[] = {
        {d / "new.vcd", nullptr},
        {d / "taken.vcd", "output_exists"},
        {d / "folder.vcd", "output_exists"},
        {d / "dangling.vcd", "output_exists"},
        {d / "link.vcd", "output_exists"},
        {"/", "output_exists"},
        {d / "missing" / "new.vcd", "output_folder_missing"},
        {d / "taken.vcd" / "new.vcd", "output_folder_missing"},
        {"new.vcd", "output_folder_missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto reply = check_new_output_path(c.path);
        if (!c.error) {
            EXPECT_FALSE(reply.has_value());
            continue;
        }
        // Fatal, because the lines below read through the optional.
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->status, 409);
        EXPECT_EQ(reply->body["ok"], false);
        EXPECT_EQ(reply->body["error"], c.error);
        // Each error code has one wording, so the expected message is derived from the code and
        // the path.
        const std::string message = std::string(c.error) == "output_exists"
                                        ? c.path.string() + " already exists; choose a new file name."
                                        : "The folder for " + c.path.string() + " does not exist.";
        EXPECT_EQ(reply->body["message"], message);
    }
    EXPECT_FALSE(std::filesystem::exists(d / "new.vcd")) << "the check creates nothing";
}

TEST(DeviceFileReaders, FileProblemsAndParseErrorsBecomeTexts) {
    test::TempFolder dir;
    const auto& d = dir.path();
    std::filesystem::create_directories(d / "folder.bsd");
    test::write_file(d / "big.bsd", "");
    // Growing an empty file gives it a size of 17 MiB, just over the 16 MiB limit, without writing
    // that much data.
    std::filesystem::resize_file(d / "big.bsd", 17u * 1024 * 1024);
    // The length of 9 is the seven characters of "entity " plus two bytes that can never occur in
    // valid UTF-8.
    test::write_file(d / "binary.bsd", std::string("entity \xff\xfe", 9));
    std::filesystem::create_symlink(kFixtures + "/bsdl/5CSEMA5F31C6.bsd", d / "link.bsd");
    test::write_file(d / "no_entity.bsd", "-- nothing here\n");

    struct Case {
        std::filesystem::path path;
        std::string error;
    };
    const Case cases[] = {
        {d / "folder.bsd", (d / "folder.bsd").string() + " is not a regular file"},
        {d / "big.bsd", (d / "big.bsd").string() + " is larger than 16 MiB"},
        {d / "binary.bsd", (d / "binary.bsd").string() + ": stream did not contain valid UTF-8"},
        {d / "missing.bsd", (d / "missing.bsd").string() + ": No such file or directory (os error 2)"},
    };
    // Both readers must give the identical text, so these problems are caught before either parser
    // sees the contents.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto device = read_bsdl_file(c.path);
        ASSERT_FALSE(device.ok());
        EXPECT_EQ(device.error(), c.error);
        auto pins = read_pin_assignment_file(c.path);
        ASSERT_FALSE(pins.ok());
        EXPECT_EQ(pins.error(), c.error);
    }

    auto unparsed = read_bsdl_file(d / "no_entity.bsd");
    ASSERT_FALSE(unparsed.ok());
    // The file is readable but holds no entity, so this error comes from the parser and only its
    // presence is checked.
    EXPECT_FALSE(unparsed.error().empty());

    // The fixture itself, and the same through a symbolic link, as a BSDL library is often linked.
    for (const std::filesystem::path& path : {std::filesystem::path(kFixtures + "/bsdl/5CSEMA5F31C6.bsd"), d / "link.bsd"}) {
        auto device = read_bsdl_file(path);
        ASSERT_TRUE(device.ok()) << device.error();
        // The name is the one declared inside the file; the file itself is called 5CSEMA5F31C6.
        EXPECT_EQ(device->name, "CYCLONE_V_5CSEMA5F31");
    }
    auto pins = read_pin_assignment_file(kFixtures + "/pin/spaceinv_DE1_SoC.qsf");
    ASSERT_TRUE(pins.ok()) << pins.error();
    EXPECT_FALSE(pins->empty());
}

}  // namespace
