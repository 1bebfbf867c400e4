// The language file rules on arbitrary bytes: never more than the two known answers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "i18n/ui_language_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto language = qv::i18n::parse_ui_language_text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (language != qv::i18n::UiLanguage::English && language != qv::i18n::UiLanguage::TraditionalChinese) std::abort();
    return 0;
}
