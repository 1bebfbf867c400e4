/*
 * Parses the table in two passes. The first unescapes the entries into one string and notes their
 * offsets; the second fills the map with views into that string. The source text can therefore go
 * away once parsing is done.
 */
#include "i18n/translation_table.h"

#include <utility>
#include <vector>

#include "base/text_lines.h"

namespace qv::i18n {
namespace {

// Unescapes \n, \t and \\; any other backslash stays as written.
void append_unescaped(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'n' || next == 't' || next == '\\') {
                out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
                // Steps over the escaped character, so two backslashes followed by n give a
                // backslash and the letter n, not a line break.
                ++i;
                continue;
            }
        }
        out += text[i];
    }
}

}  // namespace

TranslationTable TranslationTable::parse(std::string_view tsv) {
    TranslationTable table;
    struct Span {
        std::size_t key_at, key_len, text_at, text_len;
    };
    std::vector<Span> spans;
    // Unescaping never lengthens text, so the input's size is enough for the whole pass.
    table.storage_->reserve(tsv.size());

    for (std::string_view line : base::text_lines(tsv)) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        // Only the first TAB separates; later ones stay in the text.
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            ++table.skipped_lines_;
            continue;
        }
        Span span{};
        span.key_at = table.storage_->size();
        append_unescaped(*table.storage_, line.substr(0, tab));
        span.key_len = table.storage_->size() - span.key_at;
        span.text_at = table.storage_->size();
        append_unescaped(*table.storage_, line.substr(tab + 1));
        span.text_len = table.storage_->size() - span.text_at;
        spans.push_back(span);
    }

    // Views are taken only once the storage no longer grows.
    table.map_.reserve(spans.size());
    const std::string_view all = *table.storage_;
    for (const auto& span : spans) {
        // A first entry Hi TAB Yo has its key at 0 and its text at 2, both of length 2.
        table.map_.insert_or_assign(all.substr(span.key_at, span.key_len), all.substr(span.text_at, span.text_len));
    }
    return table;
}

}  // namespace qv::i18n
