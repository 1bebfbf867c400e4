#include "base/text_lines.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace qv::base {
namespace {

TEST(TextLines, SplitAtFeedsWithoutATrailingEmptyLine) {
    using Lines = std::vector<std::string_view>;
    const struct {
        std::string_view text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\nb\r\n", {"a\r", "b\r"}},  // a carriage return stays for the reader to drop
    };
    for (const auto& c : cases) EXPECT_EQ(text_lines(c.text), c.lines) << c.text;
}

}  // namespace
}  // namespace qv::base
