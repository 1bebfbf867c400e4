/*
 * Locates the single entity and the attribute statements that belong to it. Searches run on the
 * masked text, so keywords and semicolons inside literals cannot match, and the offsets found
 * there are used to cut the value out of the unmasked text. find_bsdl_entity has to come first,
 * because its name and region are what find_bsdl_attribute checks each statement against.
 */
#include "cpu_models/bsdl_entity.h"

#include <memory>

#include "base/ascii_text.h"
#include "base/regex_dialect.h"
#include "base/unicode_text.h"
#include "cpu_models/bsdl_lexis.h"

namespace qv::cpu_models {
namespace {

// The \b frames of these patterns are checked by find_between_word_boundaries: RE2's own \b is
// ASCII only.
const RE2& entity_header_pattern() {
    // Compiled on the first call and kept for later ones; the other two patterns depend on a name
    // and are built for each call.
    static const std::unique_ptr<RE2> pattern =
        base::compile_unicode_pattern(R"((?i)entity\s+([A-Za-z][A-Za-z0-9_]*)\s+is)");
    return *pattern;
}

// Accepts four closing forms: "end;", "end entity;", "end entity NAME;" and "end NAME;", in any
// letter case.
std::unique_ptr<RE2> entity_closing_pattern(std::string_view name) {
    const std::string quoted = RE2::QuoteMeta(re2::StringPiece(name.data(), name.size()));
    return base::compile_unicode_pattern(R"((?i)end\s*(?:;|entity\s*;|entity\s+)" + quoted + R"(\s*;|)" + quoted +
                                         R"(\s*;))");
}

std::unique_ptr<RE2> attribute_pattern(std::string_view attribute) {
    return base::compile_unicode_pattern(R"((?i)attribute\s+)" +
                                         RE2::QuoteMeta(re2::StringPiece(attribute.data(), attribute.size())));
}

// `piece` must point into `text`, as a match found in that text does; the subtraction has no
// meaning for pointers into different buffers.
std::size_t offset_of(std::string_view text, const re2::StringPiece& piece) {
    return static_cast<std::size_t>(piece.data() - text.data());
}

// Reads the word at `pos` after optional white space (a letter, then letters, digits and '_')
// and moves past it when it is `expected`, compared without letter case.
bool take_word(std::string_view text, std::size_t& pos, std::string_view expected) {
    pos = skip_bsdl_space(text, pos);
    const std::size_t start = pos;
    if (pos >= text.size() || !is_ascii_letter(text[pos])) return false;
    while (pos < text.size() && (is_ascii_letter(text[pos]) || is_ascii_digit(text[pos]) || text[pos] == '_')) ++pos;
    // A different word still leaves `pos` behind the word just read, so a caller has to give up on
    // false instead of trying another word at the same place. The whole word is compared, so
    // "entityx" is not taken for "entity".
    return base::equals_ascii_nocase(text.substr(start, pos - start), expected);
}

}  // namespace

Result<BsdlEntity, CpuBsdlError> find_bsdl_entity(std::string_view masked) {
    constexpr CpuBsdlError kNotUnique = CpuBsdlError::EntityNotUnique;
    re2::StringPiece header[2];
    if (!base::find_between_word_boundaries(entity_header_pattern(), masked, 0, header, 2, true)) return err(kNotUnique);
    // header[0] is the whole match and header[1] the name. For "entity X is port(a:in bit); end
    // X;" the header ends at 11 and the closing statement starts at 28, so the region is 11 up to
    // but not including 28.
    const std::size_t header_end = offset_of(masked, header[0]) + header[0].size();
    re2::StringPiece again[2];
    if (base::find_between_word_boundaries(entity_header_pattern(), masked, header_end, again, 2, true))
        return err(kNotUnique);
    const std::string_view name(header[1].data(), header[1].size());
    // The header pattern also lets through names such as A__B, A_ or one of over 256 bytes, which
    // are refused here.
    if (!is_strict_identifier(name)) return err(kNotUnique);

    const std::unique_ptr<RE2> closing = entity_closing_pattern(name);
    re2::StringPiece close;
    if (!base::find_between_word_boundaries(*closing, masked, header_end, &close, 1, false)) return err(kNotUnique);
    const std::size_t close_start = offset_of(masked, close);
    re2::StringPiece second;
    if (base::find_between_word_boundaries(*closing, masked, close_start + close.size(), &second, 1, false))
        return err(kNotUnique);
    return BsdlEntity{std::string(name), header_end, close_start};
}

Result<std::optional<std::string_view>, CpuBsdlError> find_bsdl_attribute(std::string_view unmasked,
                                                                         std::string_view masked,
                                                                         const BsdlEntity& entity,
                                                                         std::string_view attribute,
                                                                         CpuBsdlError faulty) {
    const std::unique_ptr<RE2> pattern = attribute_pattern(attribute);
    re2::StringPiece match;
    // Searches the whole text, not just the region, so a statement outside the entity is refused
    // below instead of counting as absent.
    if (!base::find_between_word_boundaries(*pattern, masked, 0, &match, 1, true))
        return std::optional<std::string_view>{};
    const std::size_t start = offset_of(masked, match);
    std::size_t pos = start + match.size();
    re2::StringPiece second;
    if (base::find_between_word_boundaries(*pattern, masked, pos, &second, 1, true)) return err(faulty);
    if (start < entity.region_begin || start >= entity.region_end) return err(faulty);

    if (!take_word(masked, pos, "of") || !take_word(masked, pos, entity.name)) return err(faulty);
    pos = skip_bsdl_space(masked, pos);
    if (pos >= masked.size() || masked[pos] != ':') return err(faulty);
    ++pos;
    if (!take_word(masked, pos, "entity") || !take_word(masked, pos, "is")) return err(faulty);
    const std::size_t semicolon = masked.find(';', pos);
    // The ';' must lie before the closing statement; otherwise a statement without its own ';'
    // would run on and take the one that ends the entity.
    if (semicolon == std::string_view::npos || semicolon >= entity.region_end) return err(faulty);
    // `pos` and `semicolon` come from the masked text and fit here because both texts have the
    // same byte positions.
    const std::string_view value = base::trim_unicode_space(unmasked.substr(pos, semicolon - pos));
    if (value.empty()) return err(faulty);
    return std::optional<std::string_view>(value);
}

}  // namespace qv::cpu_models
