// The language file rules on arbitrary bytes: never more than the two known answers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/ui_language_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto language = qv::parse_ui_language_text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (language != qv::UiLanguage::English && language != qv::UiLanguage::TraditionalChinese) std::abort();
    return 0;
}
