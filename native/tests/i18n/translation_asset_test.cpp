// Checks the shipped Traditional Chinese table against the list of English keys the program
// passes through translate(), and against the writing rules every pair must follow.

#include "i18n/translate.h"
#include "i18n/translation_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kAsset = QV_TRANSLATION_ASSET;
const std::string kFixtures = std::string(QV_TEST_FIXTURES) + "/translations/";

// A missing file reads as empty; the counts asserted in the tests catch that.
std::string read_asset_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Both characters of an escape are consumed together, so two backslashes and an n give one
// backslash and an n, not a line break. A single backslash at the very end is kept.
std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[++i];
            out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Empty lines are kept, but a line end at the end of the file adds no extra one.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

struct Pair {
    std::string key;
    std::string text;
};

// The entries of the asset in file order, unescaped.
std::vector<Pair> asset_entries() {
    std::vector<Pair> entries;
    for (const std::string& line : lines_of(read_asset_file(kAsset))) {
        // Tested on the raw line, before escapes are resolved, as the table's comments are marked
        // there.
        if (line.empty() || line[0] == '#') continue;
        auto tab = line.find('\t');
        // Passed over silently here; the skipped_lines() check on the real parser reports such a
        // line.
        if (tab == std::string::npos) continue;
        entries.push_back({unescape(line.substr(0, tab)), unescape(line.substr(tab + 1))});
    }
    return entries;
}

// No line is left out: an empty one stands for the empty key, and the order is the one the asset
// must have.
std::vector<std::string> expected_keys() {
    std::vector<std::string> keys;
    for (const std::string& line : lines_of(read_asset_file(kFixtures + "keys-en.txt"))) keys.push_back(unescape(line));
    return keys;
}

// A multiset, because a translation may reorder placeholders but must use each as often as the key
// does: {a} {b} {a} equals {b} {a} {a}, but not {a} {b}.
std::multiset<std::string> placeholders(const std::string& text) {
    static const std::regex placeholder(R"(\{[A-Za-z_][A-Za-z0-9_]*\})");
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it) {
        found.insert(it->str());
    }
    return found;
}

bool has_cjk(const std::string& text) {
    // Any three-byte UTF-8 sequence in U+3000..U+9FFF or the full-width forms block.
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        // The lead byte decides: E3 80 80 is U+3000 and E9 BF BF is U+9FFF. Plain char may be
        // signed, so without the cast these bytes could compare as negative. Continuation bytes
        // lie in 80 to BF and cannot pass for a lead byte.
        auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 >= 0xE3 && b0 <= 0xE9) return true;
        // EF BC 80 is U+FF00, where the full-width forms begin.
        if (b0 == 0xEF && static_cast<unsigned char>(text[i + 1]) >= 0xBC) return true;
    }
    return false;
}

// Keys that are only technical names, symbols and placeholders; they keep their English form.
const std::set<std::string> kSelfTranslating = {
    "", "CPU", "MCU", "IDCODE", "ARM JTAG-DP", "IR / BSR", "CPU I/O BSDL", "RX {rx} · TX {tx}", "DE1-SoC HPS · Cortex-A9",
};

TEST(TranslationAsset, HoldsExactlyTheKeysOfTheProgramInOrder) {
    std::vector<Pair> entries = asset_entries();
    std::vector<std::string> keys = expected_keys();
    ASSERT_EQ(keys.size(), 1211u);
    // Stops here on a difference, since the loop below indexes both lists with one counter.
    ASSERT_EQ(entries.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(entries[i].key, keys[i]) << "entry " << i + 1;
    std::set<std::string> unique;
    for (const Pair& p : entries) EXPECT_TRUE(unique.insert(p.key).second) << "repeated key: " << p.key;

    // The same asset through the program's parser: an equal size and no skipped line mean that it
    // neither merged nor dropped an entry.
    qv::i18n::TranslationTable table = qv::i18n::TranslationTable::parse(read_asset_file(kAsset));
    EXPECT_EQ(table.size(), keys.size());
    EXPECT_EQ(table.skipped_lines(), 0u);
}

TEST(TranslationAsset, UsesEveryOfficialTwinVerbatim) {
    std::map<std::string, std::string> texts;
    for (const Pair& p : asset_entries()) texts[p.key] = p.text;
    std::vector<std::string> twin_lines = lines_of(read_asset_file(kFixtures + "twins.tsv"));
    // Keeps a missing or empty fixture from passing with a loop that never runs.
    ASSERT_GE(twin_lines.size(), 100u);
    for (const std::string& line : twin_lines) {
        auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos);
        std::string english = unescape(line.substr(0, tab));
        // Checked first because texts[english] would insert an empty text for an absent key.
        ASSERT_TRUE(texts.count(english)) << english;
        EXPECT_EQ(texts[english], unescape(line.substr(tab + 1))) << english;
    }
    EXPECT_EQ(texts["Pin names and directions: Quartus .pin report, QSF, LPF, XDC, UCF or CSV"],
              "腳名與方向：Quartus .pin 報告、QSF、LPF、XDC、UCF 或 CSV");
    EXPECT_EQ(texts["Saving waveform: {percent}%"], "正在儲存波形：{percent}%");
}

TEST(TranslationAsset, EveryPairFollowsTheWritingRules) {
    // One word of two or more lower-case letters and at least two more, each after a single space:
    // "open the file" matches, "Quartus pin file" does not, as its capitalised word does not
    // count.
    static const std::regex english_phrase(R"((^|[^A-Za-z_{])[a-z]{2,}( [a-z]{2,}){2,})");
    for (const Pair& p : asset_entries()) {
        EXPECT_EQ(placeholders(p.key), placeholders(p.text)) << p.key;
        EXPECT_EQ(std::count(p.key.begin(), p.key.end(), '\n'), std::count(p.text.begin(), p.text.end(), '\n')) << p.key;
        // These must equal their key exactly and would fail the checks below, which demand a
        // different text with Chinese in it.
        if (kSelfTranslating.count(p.key)) {
            EXPECT_EQ(p.text, p.key);
            continue;
        }
        EXPECT_FALSE(p.text.empty()) << p.key;
        EXPECT_NE(p.text, p.key) << p.key;
        EXPECT_TRUE(has_cjk(p.text)) << "no Chinese in the text of: " << p.key;
        // Three lower-case English words in a row mean a sentence was left untranslated.
        EXPECT_FALSE(std::regex_search(p.text, english_phrase)) << p.key << " -> " << p.text;
        // Both positions are npos when there is nothing but spaces, so that case compares equal
        // too.
        std::size_t lead_key = p.key.find_first_not_of(' ');
        std::size_t lead_text = p.text.find_first_not_of(' ');
        EXPECT_EQ(lead_key, lead_text) << "leading spaces differ: " << p.key;
    }
}

TEST(TranslationAsset, TranslateServesTheShippedTableByteForByte) {
    qv::i18n::set_translation_table_source(std::nullopt);  // the table compiled into the program
    std::vector<std::string> keys = expected_keys();
    std::map<std::string, std::string> texts;
    for (const Pair& p : asset_entries()) texts[p.key] = p.text;
    for (const std::string& key : keys) {
        // Compares the compiled-in table with the asset read at run time, so a program built from
        // a different asset fails here.
        EXPECT_EQ(std::string(qv::i18n::translate(true, key)), texts[key]) << key;
        EXPECT_EQ(qv::i18n::translate(false, key), key);
    }
    EXPECT_EQ(qv::i18n::translate(true, "Language"), "語言");
    EXPECT_EQ(qv::i18n::translate_fill(true, "Opening {file}", {{"file", "board.qm"}}), "正在開啟 board.qm");
    // Keys with leading spaces, line breaks and symbols survive the escaping of the asset.
    for (const std::string& key : keys) {
        // rfind with position 0 looks only at the start, so it asks whether the key begins with a
        // space.
        if (key.find('\n') != std::string::npos || key.rfind(" ", 0) == 0 || key.find("←") != std::string::npos) {
            std::string text(qv::i18n::translate(true, key));
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(key.begin(), key.end(), '\n')) << key;
        }
    }
}

}  // namespace
