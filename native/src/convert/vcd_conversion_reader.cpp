#include "convert/vcd_conversion_reader.h"

#include "base/base64.h"
#include "base/debug_text.h"
#include "base/decimal.h"
#include "base/unicode_text.h"
#include "base/json/strict_json.h"
#include "convert/conversion_rules.h"

#include <algorithm>
#include <unordered_map>

namespace qv::convert {
namespace {

constexpr std::string_view kMissingDeclarations = "VCD is missing declarations or $enddefinitions";

bool space_at(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
        length = 1;
        return base::is_unicode_space(byte);
    }
    const auto [code, size] = base::decode_utf8_at(text, at);
    length = size;
    return base::is_unicode_space(code);
}

bool supported_kind(std::string_view kind) {
    static constexpr std::string_view kKinds[] = {"wire", "reg", "logic", "tri", "tri0", "tri1", "wand",
                                                  "wor", "supply0", "supply1", "integer", "parameter", "port"};
    for (const auto known : kKinds)
        if (kind == known) return true;
    return false;
}

// A number's refusal with where it stands: the number readers' sentences name neither the line
// nor the text they refused.
base::Err<ConversionError> fail_at(std::string_view sentence, const VcdTokens& tokens, std::string_view token) {
    return fail(std::string(sentence) + " at line " + std::to_string(tokens.line_of(token)) + ", token " +
                base::debug_text(token));
}

bool state_char(char c) { return c == '0' || c == '1' || c == 'x' || c == 'z'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// One declaration of an identifier code: its bits' signal indices, most significant first.
struct Declaration {
    std::vector<std::size_t> bits;
};

struct Header {
    std::vector<std::string> names;
    std::unordered_map<std::string, std::vector<Declaration>> ids;
    std::vector<std::string> scopes;
    std::optional<u128> fs_per_tick;
    std::optional<std::vector<std::string>> name_map;
    bool vector_declared = false;
};

Converted<std::vector<std::string>> decode_name_map(std::string_view encoded) {
    auto bytes = base::base64_decode(encoded);
    if (!bytes) return fail(bytes.error());
    auto parsed = base::json::parse_strict(*bytes);
    if (!parsed) return fail(parsed.error().message());
    if (!parsed->is_array()) return fail("Invalid QM VCD name map");
    std::vector<std::string> names;
    for (const auto& entry : *parsed) {
        if (!entry.is_string()) return fail("Invalid QM VCD name map");
        names.push_back(entry.get<std::string>());
    }
    return names;
}

Converted<u128> read_timescale(const VcdTokens& tokens, const std::vector<std::string_view>& body) {
    std::string joined;
    for (const auto token : body) joined += token;
    std::size_t digits = 0;
    while (digits < joined.size() && joined[digits] >= '0' && joined[digits] <= '9') ++digits;
    if (digits == joined.size()) return fail("Invalid VCD timescale");
    auto multiplier = base::parse_decimal(std::string_view(joined).substr(0, digits));
    if (!multiplier) return fail_at(base::decimal_error_text(multiplier.error()), tokens, body.front());
    if (*multiplier != 1 && *multiplier != 10 && *multiplier != 100)
        return fail("VCD timescale multiplier must be 1, 10 or 100");
    auto unit = vcd_time_unit_fs(std::string_view(joined).substr(digits));
    if (!unit) return base::err(std::move(unit.error()));
    return *unit * static_cast<u128>(*multiplier);
}

// The bit indices of a declaration, first (most significant) to last.
Converted<std::vector<std::int64_t>> bit_indices(const VcdTokens& tokens, std::uint64_t width,
                                                 const std::optional<std::string_view>& range) {
    std::vector<std::int64_t> indices;
    if (!range) {
        for (std::uint64_t i = width; i-- > 0;) indices.push_back(static_cast<std::int64_t>(i));
        return indices;
    }
    const std::string_view token = *range;
    if (token.size() < 2 || token.front() != '[' || token.back() != ']') return fail("Invalid VCD bit range");
    const std::string_view inside = token.substr(1, token.size() - 2);
    const auto colon = inside.find(':');
    if (colon != std::string_view::npos && inside.find(':', colon + 1) != std::string_view::npos) return fail("Invalid VCD range");
    const auto limit = std::numeric_limits<std::int64_t>::max();
    auto first = parse_signed(inside.substr(0, colon), -limit - 1, limit);
    if (!first) return fail_at(first.error(), tokens, token);
    std::int64_t last = *first;
    if (colon != std::string_view::npos) {
        auto parsed = parse_signed(inside.substr(colon + 1), -limit - 1, limit);
        if (!parsed) return fail_at(parsed.error(), tokens, token);
        last = *parsed;
    }
    const __int128 span = static_cast<__int128>(*first) - last;
    const __int128 count = (span < 0 ? -span : span) + 1;
    if (count != static_cast<__int128>(width)) return fail("VCD range does not match width");
    const std::int64_t step = *first > last ? -1 : 1;
    for (std::int64_t i = *first;; i += step) {
        indices.push_back(i);
        if (i == last) break;
    }
    return indices;
}

Converted<base::Unit> declare_variable(const VcdTokens& tokens, Header& header, const std::vector<std::string_view>& body) {
    if (body.size() != 4 && body.size() != 5) return fail("Invalid VCD variable declaration");
    if (!supported_kind(body[0]))
        return fail("Unsupported VCD variable type " + std::string(body[0]) + "; real/string/event values are not silently dropped");
    auto width = base::parse_decimal(body[1]);
    if (!width) return fail_at(base::decimal_error_text(width.error()), tokens, body[1]);
    if (*width == 0 || *width > kMaxSignals - header.names.size()) return fail("VCD exceeds 20,000 scalar bits");

    std::string_view reference = body[3];
    while (!reference.empty() && reference.front() == '\\') reference.remove_prefix(1);
    std::string name;
    for (const auto& scope : header.scopes) name += scope + ".";
    name += reference;

    const std::optional<std::string_view> range = body.size() == 5 ? std::optional(body[4]) : std::nullopt;
    auto indices = bit_indices(tokens, *width, range);
    if (!indices) return base::err(std::move(indices.error()));

    Declaration declaration;
    for (const std::int64_t index : *indices) {
        declaration.bits.push_back(header.names.size());
        header.names.push_back(*width == 1 && !range ? name : name + "[" + std::to_string(index) + "]");
    }
    auto& aliases = header.ids[std::string(body[2])];
    if (!aliases.empty() && aliases.front().bits.size() != declaration.bits.size()) return fail("VCD alias widths differ");
    aliases.push_back(std::move(declaration));
    if (*width > 1) header.vector_declared = true;
    return base::ok_unit();
}

// Reads declarations up to and including $enddefinitions.
Converted<Header> read_header(VcdTokens& tokens) {
    Header header;
    for (;;) {
        const auto keyword = tokens.next();
        if (!keyword) return fail(std::string(kMissingDeclarations));
        auto body = read_vcd_directive(tokens);
        if (!body) return base::err(std::move(body.error()));
        if (*keyword == "$date" || *keyword == "$version") continue;
        if (*keyword == "$comment") {
            if (body->empty() || body->front() != kVcdNameMapTag) continue;
            if (body->size() != 2 || header.name_map) return fail("Invalid QM VCD name map");
            auto names = decode_name_map((*body)[1]);
            if (!names) return base::err(std::move(names.error()));
            header.name_map = std::move(*names);
        } else if (*keyword == "$timescale") {
            if (header.fs_per_tick) return fail("Duplicate VCD timescale");
            auto tick = read_timescale(tokens, *body);
            if (!tick) return base::err(std::move(tick.error()));
            header.fs_per_tick = *tick;
        } else if (*keyword == "$scope") {
            if (body->size() != 2) return fail("Invalid VCD scope");
            header.scopes.emplace_back((*body)[1]);
        } else if (*keyword == "$upscope") {
            if (!body->empty() || header.scopes.empty()) return fail("Invalid VCD upscope");
            header.scopes.pop_back();
        } else if (*keyword == "$var") {
            if (auto declared = declare_variable(tokens, header, *body); !declared) return base::err(std::move(declared.error()));
        } else if (*keyword == "$enddefinitions") {
            if (!body->empty() || !header.scopes.empty()) return fail("Unclosed VCD scope");
            return header;
        } else {
            return fail("Unsupported VCD header directive " + std::string(*keyword));
        }
    }
}

std::vector<std::string_view> filter_pieces(std::string_view filter) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto comma = filter.find(',', start);
        const auto piece = base::trim_unicode_space(filter.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!piece.empty()) pieces.push_back(piece);
        if (comma == std::string_view::npos) return pieces;
        start = comma + 1;
    }
}

constexpr std::size_t kDropped = static_cast<std::size_t>(-1);

// The value changes after the header: every timestamp becomes one sample holding the full state
// after all changes at its time.
class ChangeReader {
public:
    ChangeReader(const Header& header, std::vector<std::size_t> column, std::size_t kept)
        : header_(header), column_(std::move(column)), states_(kept, 'x') {}

    Converted<base::Unit> read(VcdTokens& tokens) {
        while (const auto token = tokens.next()) {
            const std::string_view t = *token;
            if (t.front() == '#') {
                if (auto stamped = timestamp(tokens, t); !stamped) return stamped;
            } else if (t == "$end" || t == "$dumpvars" || t == "$dumpall" || t == "$dumpon" || t == "$dumpoff") {
                continue;
            } else if (t == "$comment") {
                if (auto skipped = read_vcd_directive(tokens); !skipped) return base::err(std::move(skipped.error()));
            } else if (t.front() == '$') {
                return fail("Unsupported VCD data directive " + std::string(t));
            } else if (state_char(lower(t.front()))) {
                if (t.size() == 1) return fail("Unsupported VCD value " + std::string(t));
                if (auto applied = apply(t.substr(1), std::string(1, lower(t.front())), true); !applied) return applied;
            } else if (t.front() == 'b' || t.front() == 'B') {
                const auto id = tokens.next();
                if (!id) return fail("Missing VCD vector identifier");
                if (auto applied = apply(*id, std::string(t.substr(1)), false); !applied) return applied;
            } else {
                return fail("Unsupported VCD value " + std::string(t));
            }
        }
        if (!changed_) return fail("VCD contains no digital values");
        return close_sample();
    }

    std::vector<ConvertedSample> take_samples() { return std::move(samples_); }

private:
    Converted<base::Unit> timestamp(const VcdTokens& tokens, std::string_view token) {
        auto ticks = parse_u128(token.substr(1));
        if (!ticks) return fail_at(ticks.error(), tokens, token);
        u128 time = 0;
        if (!multiply_u128(*ticks, *header_.fs_per_tick, time)) return fail("VCD timestamp overflow");
        if (open_ && open_time_ == time && !stamped_) {
            stamped_ = true;
            return base::ok_unit();
        }
        if (open_ && time <= open_time_)
            return fail("VCD timestamps must be strictly increasing (" + u128_text(open_time_) + " -> " + u128_text(time) +
                        " fs); duplicate/delta timestamps are unsupported");
        if (open_)
            if (auto closed = close_sample(); !closed) return closed;
        open_ = true;
        open_time_ = time;
        changed_at_time_.clear();
        stamped_ = true;
        return base::ok_unit();
    }

    Converted<base::Unit> apply(std::string_view id, std::string value, bool scalar) {
        const auto found = header_.ids.find(std::string(id));
        if (found == header_.ids.end()) return fail("VCD references an undeclared identifier");
        const std::size_t width = found->second.front().bits.size();
        if (scalar && width > 1) return fail("Scalar VCD value for a vector");
        if (!scalar) {
            if (value.empty() || value.size() > width) return fail("Invalid VCD binary value");
            for (char& c : value) {
                c = lower(c);
                if (!state_char(c)) return fail("Invalid VCD binary value");
            }
            const char pad = value.front() == 'x' || value.front() == 'z' ? value.front() : '0';
            value.insert(0, width - value.size(), pad);
        }
        const auto [earlier, first] = changed_at_time_.try_emplace(std::string(id), value);
        if (!first) {
            if (earlier->second == value) return base::ok_unit();
            return fail("VCD changes a signal more than once at one timestamp; delta-cycle glitches are not silently collapsed");
        }
        for (const auto& declaration : found->second)
            for (std::size_t i = 0; i < width; ++i)
                if (const std::size_t at = column_[declaration.bits[i]]; at != kDropped) states_[at] = value[i];
        if (!open_) {
            open_ = true;
            open_time_ = 0;
        }
        changed_ = true;
        return base::ok_unit();
    }

    Converted<base::Unit> close_sample() { return check_conversion_budget(samples_, open_time_, states_); }

    const Header& header_;
    std::vector<std::size_t> column_;  // signal index -> kept column, or kDropped
    std::string states_;
    std::vector<ConvertedSample> samples_;
    std::unordered_map<std::string, std::string> changed_at_time_;
    u128 open_time_ = 0;
    bool open_ = false;
    bool stamped_ = false;
    bool changed_ = false;
};

}  // namespace

VcdTokens::VcdTokens(std::string_view text) : text_(text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    while (text_.substr(at_, kByteOrderMark.size()) == kByteOrderMark) at_ += kByteOrderMark.size();
}

std::optional<std::string_view> VcdTokens::next() {
    std::size_t length = 0;
    while (at_ < text_.size() && space_at(text_, at_, length)) at_ += length;
    if (at_ >= text_.size()) return std::nullopt;
    const std::size_t start = at_;
    while (at_ < text_.size() && !space_at(text_, at_, length)) at_ += length;
    return text_.substr(start, at_ - start);
}

std::size_t VcdTokens::line_of(std::string_view token) const {
    const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(token.data() - text_.data()), text_.size());
    return 1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

Converted<std::vector<std::string_view>> read_vcd_directive(VcdTokens& tokens) {
    std::vector<std::string_view> body;
    while (const auto token = tokens.next()) {
        if (*token == "$end") return body;
        body.push_back(*token);
    }
    return fail("Unterminated VCD directive");
}

Converted<u128> vcd_time_unit_fs(std::string_view unit) {
    if (unit == "s") return power_of_ten(15);
    if (unit == "ms") return power_of_ten(12);
    if (unit == "us") return power_of_ten(9);
    if (unit == "ns") return power_of_ten(6);
    if (unit == "ps") return power_of_ten(3);
    if (unit == "fs") return u128{1};
    return fail("Unsupported VCD timescale");
}

Converted<ConvertedWaveform> import_vcd_for_conversion(std::string_view text, std::string_view filter) {
    VcdTokens tokens(text);
    auto header = read_header(tokens);
    if (!header) return base::err(std::move(header.error()));
    if (header->names.empty()) return fail(std::string(kMissingDeclarations));
    if (!header->fs_per_tick) return fail("VCD must specify an explicit timescale");
    if (header->name_map) {
        if (header->name_map->size() != header->names.size()) return fail("QM VCD name-map width mismatch");
        header->names = std::move(*header->name_map);
    }

    ConvertedWaveform waveform;
    std::vector<std::size_t> column(header->names.size(), kDropped);
    const auto pieces = filter_pieces(filter);
    for (std::size_t i = 0; i < header->names.size(); ++i) {
        const std::string& name = header->names[i];
        bool keep = pieces.empty();
        for (const auto piece : pieces) keep = keep || name.find(piece) != std::string::npos;
        if (!keep) continue;
        column[i] = waveform.signals.size();
        waveform.signals.push_back(name);
    }
    if (waveform.signals.empty()) return fail("VCD name filter matched no signals");

    ChangeReader changes(*header, std::move(column), waveform.signals.size());
    if (auto read = changes.read(tokens); !read) return base::err(std::move(read.error()));
    waveform.samples = changes.take_samples();
    if (header->vector_declared)
        waveform.warnings.emplace_back(
            "VCD vectors were expanded MSB-to-LSB into named scalar bits; original hierarchy is retained in names, not as bus "
            "metadata.");
    if (!pieces.empty())
        waveform.filter_note = ConvertedWaveform::FilterNote{waveform.signals.size(), header->names.size(), std::string(filter)};
    return waveform;
}

}  // namespace qv::convert
