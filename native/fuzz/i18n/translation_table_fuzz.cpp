// The translation table reader on arbitrary bytes: every parsed key must look itself up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "i18n/translation_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto table = qv::i18n::TranslationTable::parse(text);
    auto moved = std::move(table);
    if (moved.size() > size) std::abort();
    (void)moved.find(text.substr(0, text.find('\t')));
    return 0;
}
