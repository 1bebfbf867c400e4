#pragma once
// Translation of user-visible texts between English and Traditional Chinese.
//
// Texts are written in English where they are used and looked up here. The table is the asset
// translations/zh-Hant.tsv compiled into the program; its lookup map is built once, on the first
// lookup made while Traditional Chinese is selected, and the English path never touches it. No
// lookup reads a file. A text missing from the table stays English. Lookups allocate nothing.

#include <concepts>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "i18n/ui_language.h"

namespace qv::i18n {

// Returns `text` itself when `chinese` is false; otherwise the table's text for an exact byte
// match of `text`, or `text` when there is none. The result borrows the table or `text`.
std::string_view translate(bool chinese, std::string_view text);

// translate() with the flag taken from CURRENT_UI_LANGUAGE.
std::string_view translate_current(std::string_view text);

// One named value for translate_fill's {name} placeholders.
struct FillArg {
    std::string_view name;
    std::string value;

    FillArg(std::string_view n, std::string_view v) : name(n), value(v) {}
    FillArg(std::string_view n, const std::string& v) : name(n), value(v) {}
    FillArg(std::string_view n, const char* v) : name(n), value(v) {}
    template <std::integral T>
        requires(!std::same_as<T, char> && !std::same_as<T, bool>)
    FillArg(std::string_view n, T v) : name(n), value(std::to_string(v)) {}
};

// translate(), then for each argument in order every "{name}" is replaced, left to right and
// without overlap, by its value. Placeholders without an argument stay as written.
std::string translate_fill(bool chinese, std::string_view text, std::initializer_list<FillArg> args);

// The placeholder filling alone, for texts that are already translated.
std::string fill_placeholders(std::string_view text, std::initializer_list<FillArg> args);

// For tests: the next Traditional Chinese lookup builds its map from `tsv` (in the asset's
// format) instead of the built-in table; std::nullopt goes back to the built-in table. Maps built
// before stay allocated, so views handed out earlier remain valid. The program never calls it,
// so its map is built once per process.
void set_translation_table_source(std::optional<std::string> tsv);
bool translation_table_built();

// Number of pairs in the built table (builds it if needed); for tests and diagnostics.
std::size_t translation_table_size();

}  // namespace qv::i18n