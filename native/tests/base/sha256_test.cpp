/*
 * Compares in-memory digests with published vectors, then a file's digest with that of the same
 * bytes in memory.
 */
#include "base/sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

TEST(Sha256, KnownVectors) {
    EXPECT_EQ(qv::base::sha256_hex(std::string_view("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(qv::base::sha256_hex(std::string_view("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256, FileDigestMatchesInMemoryDigestAcrossChunkBoundaries) {
    auto path = std::filesystem::temp_directory_path() / ("qv-sha256-" + std::to_string(::getpid()));
    std::string content(200'000, '\0');
    // The bytes run through all 256 values before repeating: index 0 gives 7, index 8 gives 255,
    // index 256 gives 7 again.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 + 7);
    // The temporary stream closes at the end of this statement, so the content is flushed before
    // hashing.
    std::ofstream(path, std::ios::binary) << content;
    auto digest = qv::base::sha256_file_hex(path);
    // Removed before the assertions so a failure leaves no file, and so the second call below
    // finds none.
    std::filesystem::remove(path);
    ASSERT_TRUE(digest.ok()) << digest.error();
    EXPECT_EQ(*digest, qv::base::sha256_hex(std::string_view(content)));
    auto missing = qv::base::sha256_file_hex(path);
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find(path.string()), std::string::npos);
}

}  // namespace
