#include "i18n/builtin_translations.h"

// The assembler places the asset between two symbols; the build recompiles this file when the
// asset changes. QV_TRANSLATION_TABLE_FILE is the asset's absolute path.
__asm__(".section .rodata\n"
        ".balign 16\n"
        ".global qv_zh_hant_table_begin\n"
        "qv_zh_hant_table_begin:\n"
        ".incbin \"" QV_TRANSLATION_TABLE_FILE "\"\n"
        ".global qv_zh_hant_table_end\n"
        "qv_zh_hant_table_end:\n"
        ".byte 0\n"
        ".previous\n");
extern "C" const char qv_zh_hant_table_begin[];
extern "C" const char qv_zh_hant_table_end[];

namespace qv::i18n {

std::string_view builtin_translation_source() {
    return {qv_zh_hant_table_begin, static_cast<std::size_t>(qv_zh_hant_table_end - qv_zh_hant_table_begin)};
}

}  // namespace qv::i18n
