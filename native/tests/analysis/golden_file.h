#pragma once
// Compares a report's text with its golden file under fixtures/reports. With QV_UPDATE_GOLDEN
// set in the environment the file is rewritten instead (then read the diff before committing).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace qv::analysis::testing_fixture {

inline void expect_golden(const std::string& name, const std::string& text) {
    const std::filesystem::path path = std::filesystem::path(QV_TEST_FIXTURES) / "reports" / name;
    if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing golden file " << path;
    std::ostringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(text, golden.str()) << "golden file " << path;
}

}  // namespace qv::analysis::testing_fixture
