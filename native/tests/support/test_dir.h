#pragma once
// A fresh folder under the build tree for one test, removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qv::testing {

inline std::filesystem::path fresh_test_dir(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = std::filesystem::path(QV_BINARY_DIR) / "test-scratch" / name /
               (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace qv::testing
