// The reference Cyclone V model (5CSEMA5F31C6: IR 10, BSR 1485, IDCODE 0x02D120DD) read
// from its BSDL must keep writing exactly the same canonical text, since fingerprints
// stored with captures depend on every byte of it.

#include "model/acquisition_model.h"
#include "model/device_json_reader.h"
#include "model/device_json_writer.h"
#include "formats/bsdl/bsdl_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qv::formats {
namespace {

// `sha256sum native/tests/fixtures/device/5CSEMA5F31C6.canonical.json`
constexpr const char* kGoldenSha256 = "88b795eb237dc9479ddbbffbcd6f2f935c9f44519326524ccc4c3b8d47b91643";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

TEST(ReferenceDevice, CanonicalTextAndFingerprintMatchTheGoldenFile) {
    auto device = bsdl::parse_bsdl_file(std::string(QV_TEST_FIXTURES) + "/bsdl/5CSEMA5F31C6.bsd");
    ASSERT_TRUE(device.ok());
    const std::string golden = read_file(std::string(QV_TEST_FIXTURES) + "/device/5CSEMA5F31C6.canonical.json");
    ASSERT_FALSE(golden.empty());
    auto canonical = model::canonical_model_json(*device);
    ASSERT_TRUE(canonical.ok());
    EXPECT_TRUE(canonical.value() == golden) << "canonical text differs from the golden file";
    EXPECT_EQ(model::device_model_sha256(*device).value(), kGoldenSha256);

    // The golden text reads back as the same model.
    auto read = model::deserialize_recording_device_text(golden);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(model::device_model_sha256(**read).value(), kGoldenSha256);
    EXPECT_EQ((*read)->part_number, "CYCLONE_V_5CSEMA5F31");
    EXPECT_EQ((*read)->ir_length, 10u);
    EXPECT_EQ((*read)->bsr_length, 1485u);
    EXPECT_EQ((*read)->idcode_patterns, (std::vector<model::JtagIdcodePattern>{{"0x02D120DD", "0xFFFFFFFF"}}));
}

}  // namespace
}  // namespace qv::formats