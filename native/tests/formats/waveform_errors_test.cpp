/*
 * Walks the tables of load and save errors and checks that each entry agrees with its kind and
 * with the message built from it.
 */
#include <gtest/gtest.h>

#include <set>

#include "formats/load_error.h"
#include "formats/save_error.h"

namespace qv::formats {
namespace {

// Accepts a-z, digits and inner underscores; an empty code fails before front() and back() would
// be undefined.
bool is_snake_case(std::string_view code) {
    if (code.empty() || code.front() == '_' || code.back() == '_') return false;
    for (const char c : code)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Every kind has its own stable snake_case code and a sentence; the detail fills the one
// "{detail}" of the sentence, and the cause never shows.
template <typename Error, typename Kind>
void check_variants(std::span<const base::ErrorEntry<Kind>> variants) {
    std::set<std::string_view> codes;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        const auto& v = variants[i];
        SCOPED_TRACE(v.code);
        // An entry's position must equal its kind's value, so inserting a kind in the enum means
        // inserting its entry at the same place.
        EXPECT_EQ(static_cast<std::size_t>(v.kind), i);
        EXPECT_TRUE(is_snake_case(v.code));
        EXPECT_TRUE(codes.insert(v.code).second) << "code used twice";
        // The marker texts show which of the two strings reaches the message.
        const Error e{v.kind, "DETAIL", "CAUSE"};
        EXPECT_EQ(e.code(), v.code);
        const std::string message = e.message();
        EXPECT_EQ(message.find("CAUSE"), std::string::npos);
        EXPECT_EQ(message.find("{detail}"), std::string::npos);
        const bool has_detail = v.sentence.find("{detail}") != std::string_view::npos;
        EXPECT_EQ(message.find("DETAIL") != std::string::npos, has_detail);
        if (!has_detail) {
            EXPECT_EQ(message, v.sentence);
        }
    }
}

TEST(WaveformErrors, CodesAndSentences) {
    // The value-initialised kind only selects the table. Codes are compared within one table, not
    // between the two.
    check_variants<LoadError>(error_entries(LoadErrorKind{}));
    check_variants<SaveError>(error_entries(SaveErrorKind{}));
    EXPECT_EQ((SaveError{SaveErrorKind::FinishFailed, "/a/b.qm", "No space left"}.message()),
              "Unable to finish writing /a/b.qm");
}

}  // namespace
}  // namespace qv::formats
