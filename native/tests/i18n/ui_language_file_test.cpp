/*
 * Checks how the interface language is remembered between runs: a small JSON file is read, written
 * and located, and a change of language updates the caller's variable, the process-wide setting
 * and the file. Reading reports no error; whatever does not clearly ask for Chinese gives English.
 * A change takes effect even when it cannot be stored, which only adds a warning to the activity
 * log. The setting outlives a test, so those that switch it to Chinese end by going back to
 * English.
 */
#include "i18n/ui_language_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/env_guard.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using qv::test::fresh_test_dir;
using qv::test::read_file;
using qv::i18n::UiLanguage;

TEST(UiLanguageFile, OnlyAStrictWellFormedFileSelectsChinese) {
    const auto dir = fresh_test_dir("qv-lang-read");
    // Other members and white space after the object are accepted. A different case in key or
    // value, a repeated key (even with equal values), anything else after the object, a root that
    // is not an object, a value that is not a string and a byte that is not UTF-8 all give
    // English.
    struct Case {
        const char* content;
        qv::i18n::UiLanguage expected;
    } cases[] = {
        {R"({"language": "traditional-chinese", "theme": [1, {"x": null}]})", qv::i18n::UiLanguage::TraditionalChinese},
        {"{\n  \"language\": \"traditional-chinese\"\n}\n\t ", qv::i18n::UiLanguage::TraditionalChinese},
        {R"({"language": "english"})", qv::i18n::UiLanguage::English},
        {R"({"language": "Traditional-Chinese"})", qv::i18n::UiLanguage::English},
        {R"({"Language": "traditional-chinese"})", qv::i18n::UiLanguage::English},
        {R"({"language": "traditional-chinese", "language": "traditional-chinese"})", qv::i18n::UiLanguage::English},
        {R"({"language": "traditional-chinese"} x)", qv::i18n::UiLanguage::English},
        {R"({"language": "traditional-chinese"}{})", qv::i18n::UiLanguage::English},
        {R"(["traditional-chinese"])", qv::i18n::UiLanguage::English},
        {R"({"language": 1})", qv::i18n::UiLanguage::English},
        {"{}", qv::i18n::UiLanguage::English},
        {"", qv::i18n::UiLanguage::English},
        {"{\"language\": \"traditional-chinese\xff\"}", qv::i18n::UiLanguage::English},
    };
    int index = 0;
    for (const auto& c : cases) {
        const auto path = dir / ("case-" + std::to_string(index++) + ".json");
        // The temporary stream closes the file at the end of this statement, so the whole content
        // is on disk before it is loaded.
        std::ofstream(path, std::ios::binary) << c.content;
        EXPECT_EQ(qv::i18n::load_ui_language(path), c.expected) << c.content;
    }
    EXPECT_EQ(qv::i18n::load_ui_language(dir / "missing.json"), qv::i18n::UiLanguage::English);
    // A folder in place of the file counts as unreadable and gives English as well.
    EXPECT_EQ(qv::i18n::load_ui_language(dir), qv::i18n::UiLanguage::English);
}

TEST(UiLanguageFile, WritesTheExactFormatAndReadsItBack) {
    // The "nested" folder is not made here; storing has to create it.
    const auto path = fresh_test_dir("qv-lang-write") / "nested" / "ui-language.json";
    ASSERT_TRUE(qv::i18n::store_ui_language(path, qv::i18n::UiLanguage::TraditionalChinese).ok());
    // Compared byte for byte: two spaces of indent and no line end after the brace.
    EXPECT_EQ(read_file(path), "{\n  \"language\": \"traditional-chinese\"\n}");
    EXPECT_EQ(qv::i18n::load_ui_language(path), qv::i18n::UiLanguage::TraditionalChinese);
    ASSERT_TRUE(qv::i18n::store_ui_language(path, qv::i18n::UiLanguage::English).ok());
    EXPECT_EQ(read_file(path), "{\n  \"language\": \"english\"\n}");
    // After two writes the folder holds the language file alone, with no temporary file or backup
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

TEST(UiLanguageFile, PathLiesInTheStateFolder) {
    EnvGuard env;
    env.set("LOCALAPPDATA", "/users/u/AppData/Local");
    EXPECT_EQ(*qv::i18n::ui_language_path(), fs::path("/users/u/AppData/Local/QuellmarVorn/ui-language.json"));
    // An empty LOCALAPPDATA counts as unset. With the other two gone as well, no base folder is
    // left and the path is an error.
    env.set("LOCALAPPDATA", "").unset("XDG_DATA_HOME").unset("HOME");
    EXPECT_FALSE(qv::i18n::ui_language_path().ok());
    // Starting up still works without a path: the language is English and there is no file to
    // store a later choice in.
    EXPECT_EQ(qv::i18n::load_startup_ui_language().file, std::nullopt);
    EXPECT_EQ(qv::i18n::current_ui_language(), qv::i18n::UiLanguage::English);
}

TEST(UiLanguageChange, SameChoiceDoesNothingOtherChoiceIsRemembered) {
    const auto path = fresh_test_dir("qv-lang-change") / "QuellmarVorn" / "ui-language.json";
    qv::activity::ActivityLog log;
    qv::i18n::UiLanguage current = qv::i18n::UiLanguage::English;
    // The result tells whether the language changed. Choosing the current one returns false and
    // writes nothing.
    EXPECT_FALSE(qv::i18n::change_ui_language(current, path, qv::i18n::UiLanguage::English, log));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(log.entries.empty());

    EXPECT_TRUE(qv::i18n::change_ui_language(current, path, qv::i18n::UiLanguage::TraditionalChinese, log));
    EXPECT_EQ(current, qv::i18n::UiLanguage::TraditionalChinese);
    EXPECT_EQ(qv::i18n::current_ui_language(), qv::i18n::UiLanguage::TraditionalChinese);
    EXPECT_EQ(qv::i18n::load_ui_language(path), qv::i18n::UiLanguage::TraditionalChinese);
    EXPECT_TRUE(log.entries.empty());

    // Without a path there is nothing to store, which is not a failure, so the log stays empty.
    // This also puts the process back to English.
    EXPECT_TRUE(qv::i18n::change_ui_language(current, std::nullopt, qv::i18n::UiLanguage::English, log));
    EXPECT_EQ(qv::i18n::current_ui_language(), qv::i18n::UiLanguage::English);
    EXPECT_TRUE(log.entries.empty());
}

TEST(UiLanguageChange, UnwritableFolderSwitchesAndWarnsOnce) {
    const auto dir = fresh_test_dir("qv-lang-blocked");
    // A regular file under the folder's name makes creating the folder fail for every user,
    // whereas permission bits would not stop root.
    std::ofstream(dir / "QuellmarVorn") << "a file where the folder belongs";
    qv::activity::ActivityLog log;
    qv::i18n::UiLanguage current = qv::i18n::UiLanguage::English;
    EXPECT_TRUE(qv::i18n::change_ui_language(current, dir / "QuellmarVorn" / "ui-language.json",
                                       qv::i18n::UiLanguage::TraditionalChinese, log));
    EXPECT_EQ(current, qv::i18n::UiLanguage::TraditionalChinese);
    // Must hold before entries[0] is read.
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].level, qv::activity::LogLevel::Warning);
    // The message stays in English although the change is to Chinese; the system's error text and
    // number follow the fixed beginning.
    EXPECT_EQ(log.entries[0].message, "Could not remember the interface language: Not a directory (os error 20)");
    qv::i18n::set_current_ui_language(qv::i18n::UiLanguage::English);
}
