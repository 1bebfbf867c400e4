#include "i18n/translate.h"

#include <gtest/gtest.h>

#include "i18n/translation_table.h"

namespace {

const std::filesystem::path kSmallTable = std::filesystem::path(QV_TEST_FIXTURES) / "foundation" / "translations-small.tsv";

// Points the lookup at a table for one test and puts the default back.
class TableScope {
public:
    explicit TableScope(const std::filesystem::path& path) { qv::i18n::set_translation_table_path(path); }
    ~TableScope() { qv::i18n::set_translation_table_path({}); }
};

}  // namespace

TEST(TranslationTable, ParsesEscapesCommentsAndRepeatedKeys) {
    auto table = qv::i18n::TranslationTable::parse("# comment\n\nA\\nB\tx\\ny\nT\\tab\t\\\\\nK\tfirst\nK\tsecond\nnotab\n\tempty\nC\tc\r\nbad\\q\tkeep\\q");
    struct Case {
        std::string_view key;
        const char* text;  // nullptr: absent
    } cases[] = {
        {"A\nB", "x\ny"}, {"T\tab", "\\"}, {"K", "second"}, {"", "empty"}, {"C", "c"},
        {"bad\\q", "keep\\q"}, {"notab", nullptr}, {"# comment", nullptr}, {"A\\nB", nullptr},
    };
    for (const auto& c : cases) {
        const auto* found = table.find(c.key);
        if (c.text) {
            ASSERT_NE(found, nullptr) << c.key;
            EXPECT_EQ(*found, c.text);
        } else {
            EXPECT_EQ(found, nullptr) << c.key;
        }
    }
    EXPECT_EQ(table.size(), 6u);
    EXPECT_EQ(table.skipped_lines(), 1u);

    auto moved = std::move(table);  // views into a short table survive a move
    EXPECT_EQ(*qv::i18n::TranslationTable::parse("a\tb").find("a"), "b");
    EXPECT_EQ(*moved.find("C"), "c");
}

TEST(Translate, EnglishReturnsTheArgumentAndNeverBuildsTheTable) {
    TableScope scope(kSmallTable);
    const std::string text = "Language";
    const std::string_view out = qv::i18n::translate(false, text);
    EXPECT_EQ(out.data(), text.data());
    EXPECT_FALSE(qv::i18n::translation_table_built());
    EXPECT_EQ(qv::i18n::translate_current(text), "Language");
    EXPECT_FALSE(qv::i18n::translation_table_built());
}

TEST(Translate, ChineseLooksUpExactBytes) {
    TableScope scope(kSmallTable);
    EXPECT_EQ(qv::i18n::translate(true, "Language"), "語言");
    EXPECT_TRUE(qv::i18n::translation_table_built());
    EXPECT_EQ(qv::i18n::translate(true, "Line one\nLine two"), "第一行\n第二行");
    EXPECT_EQ(qv::i18n::translate(true, "Settings…"), "設定…");
    EXPECT_EQ(qv::i18n::translate(true, "Settings..."), "Settings...");
    EXPECT_EQ(qv::i18n::translate(true, "language"), "language");
    EXPECT_EQ(qv::i18n::translate(true, "Language "), "Language ");
    const std::string missing = "Could not remember the interface language: ";
    EXPECT_EQ(qv::i18n::translate(true, missing).data(), missing.data());
    EXPECT_EQ(qv::i18n::translate(true, "Repeated"), "第二次");
    EXPECT_EQ(qv::i18n::translation_table_size(), 9u);

    qv::i18n::set_current_ui_language(qv::i18n::UiLanguage::TraditionalChinese);
    EXPECT_EQ(qv::i18n::translate_current("Language"), "語言");
    qv::i18n::set_current_ui_language(qv::i18n::UiLanguage::English);
    EXPECT_EQ(qv::i18n::translate_current("Language"), "Language");
}

TEST(Translate, MissingTableLeavesEnglish) {
    TableScope scope("/nonexistent/zh-Hant.tsv");
    EXPECT_EQ(qv::i18n::translate(true, "Language"), "Language");
    EXPECT_EQ(qv::i18n::translation_table_size(), 0u);
}

TEST(TranslateFill, PlaceholderRules) {
    TableScope scope(kSmallTable);
    struct Case {
        bool chinese;
        std::string_view text;
        std::string expected;
    };
    const Case cases[] = {
        {false, "Opening {file}", "Opening {file}"},
        {true, "Opening {file}", "正在開啟 {file}"},
    };
    for (const auto& c : cases) EXPECT_EQ(qv::i18n::translate_fill(c.chinese, c.text, {}), c.expected);

    EXPECT_EQ(qv::i18n::translate_fill(false, "Opening {file}", {{"file", "capture.qm"}}), "Opening capture.qm");
    EXPECT_EQ(qv::i18n::translate_fill(true, "Opening {file}", {{"file", "capture.qm"}}), "正在開啟 capture.qm");
    EXPECT_EQ(qv::i18n::translate_fill(false, "{n} of {n}, {m}", {{"n", 3}, {"unused", "x"}}), "3 of 3, {m}");
    EXPECT_EQ(qv::i18n::translate_fill(false, "{a}", {{"a", "{b}"}, {"b", "B"}}), "B");
    EXPECT_EQ(qv::i18n::translate_fill(false, "{a}{a}", {{"a", "{a}"}}), "{a}{a}");
    EXPECT_EQ(qv::i18n::translate_fill(false, "{count}", {{"count", std::uint64_t{18446744073709551615u}}}),
              "18446744073709551615");
}

TEST(Translate, ShippedTableHoldsTheKnownRows) {
    TableScope scope({});
    EXPECT_EQ(qv::i18n::translate(true, "Language"), "語言");
    EXPECT_EQ(qv::i18n::translate_fill(true, "Opening {file}", {{"file", "a.qm"}}), "正在開啟 a.qm");
}
