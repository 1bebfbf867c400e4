#pragma once
// The English to Traditional Chinese table read from its tab-separated asset.
//
// Format: UTF-8; lines beginning with '#' are comments; blank lines are skipped; each entry is
// <English key> TAB <Chinese text>, with the escapes \n (line break), \t (tab) and \\ (backslash).
// A key that appears twice keeps its later text. Lines without a TAB are skipped.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qv::i18n {

class TranslationTable {
public:
    static TranslationTable parse(std::string_view tsv);

    TranslationTable() = default;
    TranslationTable(const TranslationTable&) = delete;
    TranslationTable& operator=(const TranslationTable&) = delete;
    TranslationTable(TranslationTable&&) = default;
    TranslationTable& operator=(TranslationTable&&) = default;

    // The Chinese text for an exact match of `key`, or nullptr.
    const std::string_view* find(std::string_view key) const {
        auto it = map_.find(key);
        return it == map_.end() ? nullptr : &it->second;
    }
    std::size_t size() const { return map_.size(); }
    std::size_t skipped_lines() const { return skipped_lines_; }

private:
    // Every unescaped key and text, back to back; the map's views point here. Held by pointer so a
    // moved table keeps its views (a short string would move its bytes).
    std::unique_ptr<std::string> storage_ = std::make_unique<std::string>();
    std::unordered_map<std::string_view, std::string_view> map_;
    std::size_t skipped_lines_ = 0;
};

}  // namespace qv::i18n