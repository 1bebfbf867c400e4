#pragma once
// The Traditional Chinese table as the program carries it: the asset translations/zh-Hant.tsv,
// compiled into read-only data, so an installed copy needs no files beside it.

#include <string_view>

namespace qv::i18n {

// The whole asset, byte for byte (a NUL follows the last byte, outside the view).
std::string_view builtin_translation_source();

}  // namespace qv::i18n
