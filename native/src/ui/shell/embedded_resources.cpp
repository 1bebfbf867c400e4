/*
 * Places font and text files in the program's read-only data at build time and hands out views of
 * them. A length is the distance between a file's two symbols, so nothing is read from disk or
 * copied at run time. The views stay valid for the life of the program.
 */
#include "ui/shell/embedded_resources.h"
#include "ui/shell/embedded_paths.h"

// Each file is placed in read-only data between two symbols by the assembler.
#define QV_EMBED(name, path)                                                              \
    __asm__(".section .rodata\n.balign 16\n.global " #name "_begin\n" #name "_begin:\n" \
            ".incbin \"" path "\"\n.global " #name "_end\n" #name "_end:\n.byte 0\n.previous\n"); \
    extern "C" const unsigned char name##_begin[];                                        \
    extern "C" const unsigned char name##_end[];

// The first argument becomes two global symbols, so it must be unique in the whole program. The
// second must expand to a string literal, because it is joined into the assembler text.
QV_EMBED(qv_inter_regular, QV_INTER_REGULAR)
QV_EMBED(qv_inter_semibold, QV_INTER_SEMIBOLD)
QV_EMBED(qv_monospace, QV_MONO_FONT)
QV_EMBED(qv_lucide, QV_LUCIDE_TTF)
QV_EMBED(qv_agreement, QV_AGREEMENT_TEXT)
QV_EMBED(qv_notices, QV_THIRD_PARTY_NOTICES)
QV_EMBED(qv_notice_inter, QV_NOTICE_INTER)
QV_EMBED(qv_notice_jetbrains, QV_NOTICE_JETBRAINS)
QV_EMBED(qv_notice_lucide, QV_NOTICE_LUCIDE)

namespace qv::ui::shell {
namespace {

// The zero byte the macro adds lies after the end symbol, so it is not counted, and an empty file
// gives an empty view.
std::string_view text_of(const unsigned char* begin, const unsigned char* end) {
    return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
}

std::span<const unsigned char> span_of(const unsigned char* begin, const unsigned char* end) {
    return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace

std::span<const unsigned char> inter_regular_font() { return span_of(qv_inter_regular_begin, qv_inter_regular_end); }
std::span<const unsigned char> inter_semibold_font() { return span_of(qv_inter_semibold_begin, qv_inter_semibold_end); }
std::span<const unsigned char> monospace_font() { return span_of(qv_monospace_begin, qv_monospace_end); }
std::span<const unsigned char> lucide_icon_font() { return span_of(qv_lucide_begin, qv_lucide_end); }
std::string_view agreement_text() {
    return {reinterpret_cast<const char*>(qv_agreement_begin), static_cast<std::size_t>(qv_agreement_end - qv_agreement_begin)};
}

std::string_view third_party_notices_text() { return text_of(qv_notices_begin, qv_notices_end); }

std::span<const FontNotice> font_and_icon_notices() {
    // Static, because the returned span refers to this array after the call has ended.
    static const FontNotice notices[] = {{"Inter", text_of(qv_notice_inter_begin, qv_notice_inter_end)},
                                         {"JetBrains Mono", text_of(qv_notice_jetbrains_begin, qv_notice_jetbrains_end)},
                                         {"Lucide", text_of(qv_notice_lucide_begin, qv_notice_lucide_end)}};
    return notices;
}

}  // namespace qv::ui::shell
