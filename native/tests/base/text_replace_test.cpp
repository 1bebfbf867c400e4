#include "base/text_replace.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qv::base {
namespace {

TEST(TextReplace, ReplacesEveryPlaceOnceAndNeverWhatItBroughtIn) {
    const struct {
        std::string_view text, from, to, expected;
    } cases[] = {
        {"{A} and {A}", "{A}", "x", "x and x"},
        {"{A}", "{A}", "{A}{A}", "{A}{A}"},      // the value holds the placeholder: no endless growth
        {"aaa", "a", "", ""},
        {"abc", "", "x", "abc"},                 // an empty placeholder names no place
        {"no placeholder", "{A}", "x", "no placeholder"},
        {"", "{A}", "x", ""},
    };
    for (const auto& c : cases) {
        std::string text(c.text);
        replace_all(text, c.from, c.to);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.from;
    }
}

}  // namespace
}  // namespace qv::base
