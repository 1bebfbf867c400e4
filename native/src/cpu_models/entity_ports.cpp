/*
 * Reads an entity's single port clause into a list of ports and parses references to such ports.
 * The clause is located in the masked text, and its offsets then cut the list out of the unmasked
 * text, so the two must line up byte for byte. Each entry is split at its colon into names and a
 * type, and every name becomes a port with the entry's shape. The list is sorted by folded name
 * before it is returned, which the binary search in find() depends on. A broken rule refuses the
 * whole clause, and the list's destructor wipes the names gathered so far.
 */
#include "cpu_models/entity_ports.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/ascii_text.h"
#include "base/decimal.h"
#include "base/regex_dialect.h"
#include "base/unicode_text.h"
#include "cpu_models/bsdl_lexis.h"
#include "platform/zero_fill.h"

namespace qv::cpu_models {
namespace {

constexpr CpuBsdlError kUnsupported = CpuBsdlError::PortDeclarationUnsupported;

// The patterns' \b frames are checked by find_between_word_boundaries, RE2's own being ASCII only.
const RE2& port_clause_pattern() {
    // Compiled on the first call and reused by later ones; initialisation of a local static is
    // thread-safe.
    static const std::unique_ptr<RE2> pattern = base::compile_unicode_pattern(R"((?is)port\s*\()");
    return *pattern;
}

const RE2& vector_type_pattern() {
    static const std::unique_ptr<RE2> pattern = base::compile_unicode_pattern(
        R"((?is)(?:bit_vector|std_logic_vector)\s*\(\s*(\d+)\s*(?:to|downto)\s*(\d+)\s*\))");
    return *pattern;
}

const RE2& scalar_type_pattern() {
    static const std::unique_ptr<RE2> pattern = base::compile_unicode_pattern(R"((?i)(?:bit|std_logic))");
    return *pattern;
}

// Folded bytes compared as unsigned values; a prefix sorts first.
int compare_folded(std::string_view a, std::string_view b) {
    const auto fold = [](char c) {
        // The unsigned cast gives bytes from 0x80 up the same place after ASCII whether or not
        // char is signed. Folding to upper case also puts '_' (0x5F) after the letters, so "AB"
        // sorts before "a_".
        return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    };
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The port clause's list text between its parentheses, as [begin, end) in the region.
struct ClauseBounds {
    std::size_t begin = 0;
    std::size_t end = 0;
};

Result<ClauseBounds, CpuBsdlError> find_port_clause(std::string_view masked) {
    re2::StringPiece match;
    if (!base::find_between_word_boundaries(port_clause_pattern(), masked, 0, &match, 1, false))
        return err(CpuBsdlError::MissingPortDeclaration);
    // The match ends with the opening parenthesis, so this offset is the first byte of the list
    // and the depth below starts at 1.
    const auto open_end = static_cast<std::size_t>(match.data() - masked.data()) + match.size();
    re2::StringPiece second;
    // The search resumes inside the first clause, so a second one is refused whether it is nested
    // there or follows later.
    if (base::find_between_word_boundaries(port_clause_pattern(), masked, open_end, &second, 1, false))
        return err(kUnsupported);
    std::size_t depth = 1;
    std::size_t pos = open_end;
    for (; pos < masked.size(); ++pos) {
        if (masked[pos] == '(') ++depth;
        // Stops on the parenthesis that closes the clause: in "port (d : in bit_vector(0 to 7));"
        // the depth goes 1, 2, 1, 0.
        if (masked[pos] == ')' && --depth == 0) break;
    }
    // The text ended before the clause was closed.
    if (pos >= masked.size()) return err(kUnsupported);
    const std::size_t semicolon = skip_bsdl_space(masked, pos + 1);
    if (semicolon >= masked.size() || masked[semicolon] != ';') return err(kUnsupported);
    return ClauseBounds{open_end, pos};
}

// Entries at the semicolons outside parentheses, trimmed, empty ones left out.
std::vector<std::string_view> split_entries(std::string_view list) {
    std::vector<std::string_view> entries;
    std::size_t depth = 0;
    std::size_t start = 0;
    // Runs one step past the end so that the last entry, which has no semicolon after it, is also
    // stored.
    for (std::size_t i = 0; i <= list.size(); ++i) {
        if (i < list.size() && list[i] == '(') ++depth;
        // The guard keeps the unsigned depth from wrapping at a ')' that closes nothing.
        if (i < list.size() && list[i] == ')' && depth > 0) --depth;
        if (i == list.size() || (list[i] == ';' && depth == 0)) {
            const std::string_view entry = base::trim_unicode_space(list.substr(start, i - start));
            if (!entry.empty()) entries.push_back(entry);
            start = i + 1;
        }
    }
    return entries;
}

// The first colon outside parentheses; a ')' closing nothing ends the search.
std::size_t entry_colon(std::string_view entry) {
    std::size_t depth = 0;
    for (std::size_t i = 0; i < entry.size(); ++i) {
        if (entry[i] == '(') ++depth;
        if (entry[i] == ')') {
            if (depth == 0) return std::string_view::npos;
            --depth;
        }
        if (entry[i] == ':' && depth == 0) return i;
    }
    return std::string_view::npos;
}

// What the names of one entry share; the defaults describe a scalar, which counts as one bit.
struct PortShape {
    CpuPortKind kind = CpuPortKind::Scalar;
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::uint64_t width = 1;
};

std::optional<PortShape> port_shape(std::string_view type) {
    re2::StringPiece groups[3];
    if (base::find_between_word_boundaries(vector_type_pattern(), type, 0, groups, 3, false)) {
        const auto first = base::digits_value(std::string_view(groups[1].data(), groups[1].size()));
        const auto second = base::digits_value(std::string_view(groups[2].data(), groups[2].size()));
        if (!first || !second) return std::nullopt;
        // The direction is dropped: "7 downto 0" and "0 to 7" both give low 0, high 7 and width 8.
        PortShape shape{CpuPortKind::Vector, std::min(*first, *second), std::max(*first, *second), 0};
        // Bounds of 0 and 2^64 - 1 would make the width 2^64, which wraps to 0.
        if (shape.high - shape.low == UINT64_MAX) return std::nullopt;
        shape.width = shape.high - shape.low + 1;
        return shape;
    }
    re2::StringPiece match;
    if (base::find_between_word_boundaries(scalar_type_pattern(), type, 0, &match, 1, true)) return PortShape{};
    return std::nullopt;
}

}  // namespace

// The vector hands over its buffer with the names in it, so only the bit count has to be reset in
// the source.
CpuBsdlPortList::CpuBsdlPortList(CpuBsdlPortList&& other) noexcept
    : ports(std::move(other.ports)), port_bits(std::exchange(other.port_bits, 0)) {}

CpuBsdlPortList& CpuBsdlPortList::operator=(CpuBsdlPortList&& other) noexcept {
    if (this != &other) {
        // The old names are cleared before the assignment can free their storage.
        wipe();
        ports = std::move(other.ports);
        port_bits = std::exchange(other.port_bits, 0);
    }
    return *this;
}

CpuBsdlPortList::~CpuBsdlPortList() { wipe(); }

void CpuBsdlPortList::wipe() {
    for (CpuBsdlPort& port : ports) {
        platform::zero_fill(port.name);
        port.low = port.high = 0;
    }
    ports.clear();
    port_bits = 0;
}

const CpuBsdlPort* CpuBsdlPortList::find(std::string_view name) const {
    // lower_bound gives the first port not below the key, which may be a different one: "TCK"
    // looked up among "TDI" and "TDO" lands on "TDI". Hence the equality test that follows. The
    // returned pointer refers into `ports` and lasts only as long as that element.
    const auto at = std::lower_bound(ports.begin(), ports.end(), name, [](const CpuBsdlPort& port, std::string_view key) {
        return compare_folded(port.name, key) < 0;
    });
    return at != ports.end() && compare_folded(at->name, name) == 0 ? &*at : nullptr;
}

Result<CpuBsdlPortList, CpuBsdlError> parse_cpu_bsdl_ports(std::string_view masked, std::string_view unmasked) {
    const auto clause = find_port_clause(masked);
    if (!clause) return err(clause.error());
    CpuBsdlPortList list;
    const std::string_view text = unmasked.substr(clause->begin, clause->end - clause->begin);
    for (std::string_view entry : split_entries(text)) {
        const std::size_t colon = entry_colon(entry);
        if (colon == std::string_view::npos) return err(kUnsupported);
        const std::string_view type = base::trim_unicode_space(entry.substr(colon + 1));
        const std::vector<std::string_view> words = base::split_unicode_space(type);
        // The text after the colon starts with the port's mode, so its first word decides the
        // role. A linkage port is still stored and its bits still count.
        const bool io_role = words.empty() || !base::equals_ascii_nocase(words.front(), "linkage");
        const auto shape = port_shape(type);
        if (!shape) return err(kUnsupported);
        std::uint64_t names = 0;
        std::string_view name_text = entry.substr(0, colon);
        for (;;) {
            const std::size_t comma = name_text.find(',');
            // On the last name `comma` is npos, and substr then takes the rest of the text.
            const std::string_view name = base::trim_unicode_space(name_text.substr(0, comma));
            if (!is_strict_identifier(name)) return err(kUnsupported);
            list.ports.push_back({std::string(name), shape->kind, shape->low, shape->high, io_role});
            ++names;
            if (comma == std::string_view::npos) break;
            name_text.remove_prefix(comma + 1);
        }
        // names <= entry length and width <= 2^64 - 1, so only the product and the sum can overflow.
        if (shape->width > (UINT64_MAX - list.port_bits) / names) return err(kUnsupported);
        // Three names of type bit_vector(0 to 31) add 3 * 32 = 96 bits.
        list.port_bits += names * shape->width;
        // Checked after each entry, so the total is at most kMaxDeclaredPortBits when the next one
        // subtracts it from UINT64_MAX.
        if (list.port_bits > kMaxDeclaredPortBits) return err(CpuBsdlError::TooManyPortBits);
    }
    // An entry adds at least one bit, so zero means that the clause had no entries.
    if (list.port_bits == 0) return err(kUnsupported);
    std::sort(list.ports.begin(), list.ports.end(),
              [](const CpuBsdlPort& a, const CpuBsdlPort& b) { return compare_folded(a.name, b.name) < 0; });
    // Sorting has put equal names side by side, so comparing neighbours finds duplicates,
    // including ones that differ only in case such as "Clk" and "CLK".
    for (std::size_t i = 1; i < list.ports.size(); ++i) {
        if (compare_folded(list.ports[i - 1].name, list.ports[i].name) == 0) return err(kUnsupported);
    }
    return list;
}

std::optional<PortReference> parse_port_reference(std::string_view text) {
    if (text.empty() || text.size() > 256) return std::nullopt;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    }
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos) {
        if (!is_strict_identifier(text)) return std::nullopt;
        // The name is a view into `text`, which must outlive the reference.
        return PortReference{text, std::nullopt};
    }
    if (text.back() != ')') return std::nullopt;
    const std::string_view name = text.substr(0, open);
    if (!is_strict_identifier(name)) return std::nullopt;
    // Leaves out both parentheses: "D(12)" has 5 bytes and `open` is 1, so 5 - 1 - 2 = 2 bytes,
    // "12", are read. The ')' checked above lies after `open`, so the length cannot wrap.
    const auto index = base::digits_value(text.substr(open + 1, text.size() - open - 2));
    if (!index) return std::nullopt;
    return PortReference{name, *index};
}

}  // namespace qv::cpu_models
