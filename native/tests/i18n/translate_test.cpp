/*
 * Checks how English interface text becomes Traditional Chinese: a tab-separated table is parsed,
 * a lookup finds the text for the exact key, and placeholders in the result are filled. The table
 * source, the built table and the current language belong to the whole process, so a test picks
 * its table through a scope object and the built-in one returns when the test ends. Several tests
 * use a small fixture table; the last ones use the shipped table, once in a child process that
 * cannot open files.
 */
#include "i18n/translate.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "i18n/translation_table.h"

namespace {

const std::filesystem::path kSmallTable = std::filesystem::path(QV_TEST_FIXTURES) / "foundation" / "translations-small.tsv";

// Binary mode keeps the file's line ends as they are. A file that cannot be opened gives an empty
// string, so the failure shows up in the lookups.
std::string read_table_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Makes the lookup build its table from `tsv` for one test (none: the built-in table) and puts
// the built-in table back.
class TableScope {
public:
    explicit TableScope(std::optional<std::string> tsv) { qv::i18n::set_translation_table_source(std::move(tsv)); }
    ~TableScope() { qv::i18n::set_translation_table_source(std::nullopt); }
};

}  // namespace

TEST(TranslationTable, ParsesEscapesCommentsAndRepeatedKeys) {
    // Two levels of escapes: \t here is the real tab between key and text, \\n is a backslash and
    // n for the parser to turn into a line break. The later K wins, a carriage return at the line
    // end is dropped, and an unknown escape such as \q stays whole.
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
    // The repeated K counts once. Only "notab" counts as skipped; comments and blank lines do not.
    EXPECT_EQ(table.size(), 6u);
    EXPECT_EQ(table.skipped_lines(), 1u);

    auto moved = std::move(table);  // views into a short table survive a move
    EXPECT_EQ(*qv::i18n::TranslationTable::parse("a\tb").find("a"), "b");
    EXPECT_EQ(*moved.find("C"), "c");
}

TEST(Translate, EnglishReturnsTheArgumentAndNeverBuildsTheTable) {
    TableScope scope(read_table_file(kSmallTable));
    const std::string text = "Language";
    const std::string_view out = qv::i18n::translate(false, text);
    // The same address shows that the result is a view of the argument, so it lasts no longer than
    // the argument does.
    EXPECT_EQ(out.data(), text.data());
    EXPECT_FALSE(qv::i18n::translation_table_built());
    EXPECT_EQ(qv::i18n::translate_current(text), "Language");
    EXPECT_FALSE(qv::i18n::translation_table_built());
}

TEST(Translate, ChineseLooksUpExactBytes) {
    TableScope scope(read_table_file(kSmallTable));
    EXPECT_EQ(qv::i18n::translate(true, "Language"), "語言");
    EXPECT_TRUE(qv::i18n::translation_table_built());
    EXPECT_EQ(qv::i18n::translate(true, "Line one\nLine two"), "第一行\n第二行");
    EXPECT_EQ(qv::i18n::translate(true, "Settings…"), "設定…");
    // A key matches byte for byte: three dots are not the single ellipsis character, and case and
    // trailing spaces count.
    EXPECT_EQ(qv::i18n::translate(true, "Settings..."), "Settings...");
    EXPECT_EQ(qv::i18n::translate(true, "language"), "language");
    EXPECT_EQ(qv::i18n::translate(true, "Language "), "Language ");
    const std::string missing = "Could not remember the interface language: ";
    // A miss also returns a view of the argument, hence the named string.
    EXPECT_EQ(qv::i18n::translate(true, missing).data(), missing.data());
    EXPECT_EQ(qv::i18n::translate(true, "Repeated"), "第二次");
    EXPECT_EQ(qv::i18n::translation_table_size(), 9u);

    qv::i18n::set_current_ui_language(qv::i18n::UiLanguage::TraditionalChinese);
    EXPECT_EQ(qv::i18n::translate_current("Language"), "語言");
    // Back to English, since the language outlives this test.
    qv::i18n::set_current_ui_language(qv::i18n::UiLanguage::English);
    EXPECT_EQ(qv::i18n::translate_current("Language"), "Language");
}

TEST(Translate, EmptyTableLeavesEnglish) {
    // An empty string is a table without rows; std::nullopt would select the built-in table.
    TableScope scope(std::string{});
    EXPECT_EQ(qv::i18n::translate(true, "Language"), "Language");
    EXPECT_EQ(qv::i18n::translation_table_size(), 0u);
}

TEST(TranslateFill, PlaceholderRules) {
    TableScope scope(read_table_file(kSmallTable));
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
    // Each occurrence is filled, a placeholder without an argument stays, and an argument without
    // a placeholder is ignored.
    EXPECT_EQ(qv::i18n::translate_fill(false, "{n} of {n}, {m}", {{"n", 3}, {"unused", "x"}}), "3 of 3, {m}");
    // Arguments are applied in turn to the text so far: {a} becomes {b}, which the next argument
    // turns into B.
    EXPECT_EQ(qv::i18n::translate_fill(false, "{a}", {{"a", "{b}"}, {"b", "B"}}), "B");
    // An argument's own value is not searched again for that argument, so this ends.
    EXPECT_EQ(qv::i18n::translate_fill(false, "{a}{a}", {{"a", "{a}"}}), "{a}{a}");
    // The largest 64-bit value would turn negative in a signed integer and lose digits in a
    // double.
    EXPECT_EQ(qv::i18n::translate_fill(false, "{count}", {{"count", std::uint64_t{18446744073709551615u}}}),
              "18446744073709551615");
}

TEST(Translate, ShippedTableHoldsTheKnownRows) {
    TableScope scope(std::nullopt);
    EXPECT_EQ(qv::i18n::translate(true, "Language"), "語言");
    EXPECT_EQ(qv::i18n::translate_fill(true, "Opening {file}", {{"file", "a.qm"}}), "正在開啟 a.qm");
}

// Runs in a child: with no file descriptor left to open anything, builds the shipped table on
// the first Chinese lookup and exits 0 when it holds every pair.
[[noreturn]] void look_up_unable_to_open_files() {
    qv::i18n::set_translation_table_source(std::nullopt);  // not built yet in this process
    const rlimit no_files{0, 0};
    // Exit code 2 tells a failed set-up from a wrong table, which gives 1.
    if (::setrlimit(RLIMIT_NOFILE, &no_files) != 0) ::_exit(2);
    const bool found = qv::i18n::translate(true, "Language") == "語言" &&
                       qv::i18n::translate(true, "Settings…") == "設定…" &&
                       qv::i18n::translation_table_size() == 1211;
    ::_exit(found ? 0 : 1);  // _exit: no exit handlers, which might want a file
}

// An installed copy has no assets folder: the table must come with the program.
TEST(Translate, ShippedTableNeedsNoFiles) {
    // The child process takes the limit with it, so the tests that follow can still open files.
    EXPECT_EXIT(look_up_unable_to_open_files(), ::testing::ExitedWithCode(0), "");
}
