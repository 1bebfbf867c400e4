/*
 * Turns VCD text into one header and a run of chunks of timed bit changes, which the sink receives
 * while the text is still being read. Tokens pulls bytes from the source and cuts them at white
 * space; Reader takes the directives up to $enddefinitions, hands the sink the header, then
 * gathers value changes into samples. A sample closes when a later timestamp opens the next one or
 * the text ends, and full chunks go out between samples. Times are in femtoseconds. The first
 * refusal ends the read and is returned to the caller. The Window dialect lets pass several things
 * that are refused otherwise.
 */
#include "formats/vcd/vcd_stream_reader.h"

#include "base/ascii_text.h"
#include "base/base64.h"
#include "base/debug_text.h"
#include "base/decimal.h"
#include "base/json/strict_json.h"
#include "base/unicode_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace qv::formats::vcd {
namespace {

// Shared by two refusals with different faults: a header that ends before $enddefinitions, and a
// complete header that declares no digital bit.
constexpr std::string_view kMissingDeclarations = "VCD is missing declarations or $enddefinitions";
constexpr std::size_t kStreamReadSize = 1 << 20;
// A token never needs more: the longest is the name map of 20,000 names of 4,096 bytes.
constexpr std::size_t kMaxTokenBytes = std::size_t{256} << 20;

base::Err<VcdRefusal> fail(std::string text, VcdFault fault = VcdFault::Other) {
    return base::err(VcdRefusal{std::move(text), fault});
}

// Besides space and 0x09 to 0x0D, the four separators 0x1C to 0x1F count as white space. The table
// covers only bytes below 0x80; callers must send others through wide_space().
constexpr std::array<bool, 128> ascii_space_table() {
    std::array<bool, 128> table{};
    for (char32_t c = 0; c < 128; ++c) table[c] = c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F);
    return table;
}
constexpr std::array<bool, 128> kAsciiSpace = ascii_space_table();

// Tokens cut at runs of Unicode white space, taken one at a time from the byte source. A token
// stays valid until the next one is taken.
class Tokens {
public:
    // Only a reference to the source is kept, so the source must outlive this object.
    explicit Tokens(const VcdByteSource& source) : source_(source), buffer_(kStreamReadSize, '\0') {}

    // The next token; none at the end or on a refusal (then `refusal()` holds it).
    std::optional<std::string_view> next() {
        // Byte order marks are looked for once, ahead of the first token. One met later is
        // ordinary text.
        if (!started_ && !skip_byte_order_marks()) return std::nullopt;
        for (;;) {
            // While white space is skipped nothing before at_ is needed, so a refill may drop all
            // of it.
            std::size_t keep = at_;
            if (at_ == end_ && !fill(keep)) return std::nullopt;
            const auto byte = static_cast<unsigned char>(buffer_[at_]);
            if (byte < 0x80) {
                if (!kAsciiSpace[byte]) break;
                // Newlines are counted only here, when skipped ahead of a token. The newline that
                // ends a token is not yet consumed when the token is returned, so line() gives
                // that token's own line.
                if (byte == '\n') ++line_;
                ++at_;
                continue;
            }
            std::size_t length = 0;
            const auto space = wide_space(length, keep);
            if (!space) return std::nullopt;
            if (!*space) break;
            at_ += length;
        }
        std::size_t start = at_;
        for (;;) {
            // The bytes read so far end inside a token. Refilling from `start` keeps its beginning
            // and moves both positions along with it. At the end of the text the token simply ends
            // here, but a refusal must not pass off a cut token as a whole one.
            if (at_ == end_) {
                if (!fill(start)) {
                    if (refusal_) return std::nullopt;
                    break;
                }
                continue;
            }
            const auto byte = static_cast<unsigned char>(buffer_[at_]);
            if (byte < 0x80) {
                if (kAsciiSpace[byte]) break;
                ++at_;
                continue;
            }
            std::size_t length = 0;
            const auto space = wide_space(length, start);
            if (!space) return std::nullopt;
            if (*space) break;
            at_ += length;
        }
        return std::string_view(buffer_.data() + start, at_ - start);
    }

    std::size_t line() const { return line_; }
    const std::optional<VcdRefusal>& refusal() const { return refusal_; }

private:
    // Skips any number of marks in a row. A text shorter than a mark is no error: the result is
    // false only on a refusal, and the bytes already read stay in place for next().
    bool skip_byte_order_marks() {
        started_ = true;
        constexpr std::string_view kMark = "\xEF\xBB\xBF";
        for (;;) {
            std::size_t keep = at_;
            while (end_ - at_ < kMark.size())
                if (!fill(keep)) return !refusal_;
            if (std::string_view(buffer_.data() + at_, kMark.size()) != kMark) return true;
            at_ += kMark.size();
        }
    }

    // Whether the character at `at_` (not ASCII) is white space, with its length; none when the
    // text is not UTF-8 there. `keep` is the first byte to keep when more must be read.
    std::optional<bool> wide_space(std::size_t& length, std::size_t& keep) {
        // A UTF-8 character takes at most four bytes, so four are gathered first; otherwise a
        // character split between two reads would look malformed. Near the end of the text fewer
        // have to do.
        while (end_ - at_ < 4)
            if (!fill(keep)) break;
        if (refusal_) return std::nullopt;
        const auto [code, size] = base::decode_utf8_at(std::string_view(buffer_.data(), end_), at_);
        // The size tells a malformed byte from a genuine U+FFFD in the text, which is three bytes
        // long. The index reported counts from the start of the text, as consumed_ holds what has
        // left the buffer.
        if (code == 0xFFFD && size == 1) {
            refusal_ = VcdRefusal{"VCD must be UTF-8: invalid utf-8 sequence from index " + std::to_string(consumed_ + at_),
                                  VcdFault::Unreadable};
            return std::nullopt;
        }
        length = size;
        return base::is_unicode_space(code);
    }

    // Moves the bytes from `keep` on to the front and reads more after them; false at the end of
    // the text or on a refusal. `keep` and `at_` move with the bytes.
    bool fill(std::size_t& keep) {
        // Once the source has ended or refused it is not called again, and the bytes still held
        // stay where they are.
        if (ended_) return false;
        const std::size_t kept = end_ - keep;
        if (keep > 0) {
            std::memmove(buffer_.data(), buffer_.data() + keep, kept);
            consumed_ += keep;
            at_ -= keep;
            keep = 0;
        }
        end_ = kept;
        // With less than half a read size free, the kept token has nearly filled the buffer, so
        // the buffer doubles: 1 MiB, 2 MiB and so on up to 512 MiB. The limit is tested against
        // the current buffer size, so 256 MiB still doubles once, and the refusal comes when 512
        // MiB is nearly full.
        if (buffer_.size() - end_ < kStreamReadSize / 2) {
            if (buffer_.size() > kMaxTokenBytes) {
                refusal_ = VcdRefusal{"VCD token is too long"};
                ended_ = true;
                return false;
            }
            buffer_.resize(buffer_.size() * 2);
        }
        // The source may return fewer bytes than asked for; only zero means the end of the text.
        auto got = source_(std::span<char>(buffer_.data() + end_, buffer_.size() - end_));
        if (!got) {
            refusal_ = std::move(got.error());
            ended_ = true;
            return false;
        }
        if (*got == 0) {
            ended_ = true;
            return false;
        }
        end_ += *got;
        return true;
    }

    const VcdByteSource& source_;
    // Unread bytes lie from at_ to end_; what follows end_ is spare room. The buffer grows but
    // does not shrink, and a refill may move or reallocate it, which is why a token's view ends
    // with the next call.
    std::string buffer_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    std::uint64_t consumed_ = 0;  // bytes dropped from the buffer's front
    std::size_t line_ = 1;
    bool started_ = false;
    bool ended_ = false;
    std::optional<VcdRefusal> refusal_;
};

// Adds the line and the token in printable form, for faults where the user has to find one value
// in the dump.
base::Err<VcdRefusal> fail_at(std::string_view sentence, std::size_t line, std::string_view token,
                              VcdFault fault = VcdFault::Other) {
    return fail(std::string(sentence) + " at line " + std::to_string(line) + ", token " + base::debug_text(token), fault);
}

// A token taken, or the tokenizer's refusal, or `missing` at the end of the text.
#define QV_VCD_TOKEN(name, tokens, missing, fault)                            \
    const auto name = (tokens).next();                                        \
    if (!name) {                                                              \
        if ((tokens).refusal()) return base::err(*(tokens).refusal());        \
        return fail(std::string(missing), fault);                             \
    }

// The tokens of a directive up to its "$end" (which is consumed), copied, with their lines. A text
// ending inside the header has not reached its $enddefinitions.
VcdRead<std::vector<std::string>> read_directive(Tokens& tokens, std::vector<std::size_t>* lines = nullptr,
                                                 VcdFault unterminated = VcdFault::Other) {
    // `lines` gets one entry for each body token, so both share an index: the line of body[4] is
    // lines[4]. The strings are copies because each further token ends the view of the one before.
    std::vector<std::string> body;
    for (;;) {
        QV_VCD_TOKEN(token, tokens, "Unterminated VCD directive", unterminated);
        if (*token == "$end") return body;
        if (lines) lines->push_back(tokens.line());
        body.emplace_back(*token);
    }
}

// Kinds are matched in exact lower case. An integer or a parameter is treated as plain bits of its
// declared width, just like a wire.
bool digital_kind(std::string_view kind) {
    static constexpr std::string_view kKinds[] = {"wire", "reg", "logic", "tri", "tri0", "tri1", "wand",
                                                  "wor", "supply0", "supply1", "integer", "parameter", "port"};
    return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

// Variables of these kinds are named in the header, but their values do not reach the sink.
bool real_kind(std::string_view kind) { return kind == "real" || kind == "realtime"; }

bool state_char(char c) { return c == '0' || c == '1' || c == 'x' || c == 'z'; }

// Together with std::equal_to<> this lets the map be searched with a token's view, so no string is
// built for each value change.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// What an identifier code stands for.
struct Identifier {
    // Shared by all declarations of the code, which must agree on it. It stays 0 for a real
    // variable.
    std::size_t width = 0;
    bool real = false;
    // A two-bit code declared twice may hold {0, 1, 2, 3}. Bit i takes the state at i % width, so
    // the value 10 sets bits 0 and 2 high and bits 1 and 3 low.
    std::vector<std::uint32_t> bits;  // each declaration's bits in turn, most significant first
    std::uint64_t changed_in = 0;     // the sample it last changed in (0: none)
    // Meaningful only while changed_in equals the current sample. A flush empties the chunk, and
    // the sample number moves on right after it, so an old position is not used.
    std::size_t changes_at = 0;       // where that sample's changes of it start in the chunk
    std::string value;                // its value in that sample
};

using Identifiers = std::unordered_map<std::string, Identifier, StringHash, std::equal_to<>>;

// The map is a JSON array of strings in base64, one name for each scalar bit in declaration order.
// The count is checked later, since the comment may stand ahead of the declarations.
VcdRead<std::vector<std::string>> decode_name_map(std::string_view encoded) {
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

// The window reads the unit in any case.
VcdRead<u128> read_timescale(const std::vector<std::string>& body, std::size_t line, VcdDialect dialect) {
    std::string joined;
    // The number and the unit may be one token or two, so "10 ns" and "10ns" both become "10ns".
    // The body must not be empty, which the caller has checked.
    for (const auto& token : body) joined += token;
    std::size_t digits = 0;
    while (digits < joined.size() && joined[digits] >= '0' && joined[digits] <= '9') ++digits;
    if (digits == joined.size()) return fail("Invalid VCD timescale", VcdFault::TimescaleMissingUnit);
    auto multiplier = base::parse_decimal(std::string_view(joined).substr(0, digits));
    if (!multiplier) return fail_at(base::decimal_error_text(multiplier.error()), line, body.front(), VcdFault::TimescaleInvalid);
    if (*multiplier != 1 && *multiplier != 10 && *multiplier != 100)
        return fail("VCD timescale multiplier must be 1, 10 or 100", VcdFault::TimescaleMultiplier);
    std::string unit_text = joined.substr(digits);
    if (dialect == VcdDialect::Window)
        for (char& c : unit_text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    auto unit = vcd_time_unit_fs(unit_text);
    if (!unit) return fail(std::move(unit.error().text), VcdFault::TimescaleUnit);
    // For "10ns" this is 10^6 times 10, so one tick is 10^7 fs.
    return *unit * static_cast<u128>(*multiplier);
}

// The bit indices of a declaration, first (most significant) to last.
VcdRead<std::vector<std::int64_t>> bit_indices(std::size_t line, std::uint64_t width, const std::string* range) {
    std::vector<std::int64_t> indices;
    if (!range) {
        // Without a range the indices run from width - 1 down to 0. The caller has already bounded
        // the width, which bounds this loop.
        for (std::uint64_t i = width; i-- > 0;) indices.push_back(static_cast<std::int64_t>(i));
        return indices;
    }
    const std::string_view token = *range;
    if (token.size() < 2 || token.front() != '[' || token.back() != ']') return fail("Invalid VCD bit range", VcdFault::InvalidVar);
    const std::string_view inside = token.substr(1, token.size() - 2);
    const auto colon = inside.find(':');
    if (colon != std::string_view::npos && inside.find(':', colon + 1) != std::string_view::npos) return fail("Invalid VCD range", VcdFault::InvalidVar);
    const auto limit = std::numeric_limits<std::int64_t>::max();
    auto first = base::parse_signed(inside.substr(0, colon), -limit - 1, limit);
    if (!first) return fail_at(first.error(), line, token, VcdFault::InvalidVar);
    // A range without a colon, such as [3], names a single bit, so its first and last index are
    // the same.
    std::int64_t last = *first;
    if (colon != std::string_view::npos) {
        auto parsed = base::parse_signed(inside.substr(colon + 1), -limit - 1, limit);
        if (!parsed) return fail_at(parsed.error(), line, token, VcdFault::InvalidVar);
        last = *parsed;
    }
    // The distance between two 64-bit indices can exceed 64 bits, hence the wider type. For [7:0]
    // the span is 7 and the count 8. Checking the count against the width before the loop keeps a
    // huge range from filling memory.
    const __int128 span = static_cast<__int128>(*first) - last;
    const __int128 count = (span < 0 ? -span : span) + 1;
    if (count != static_cast<__int128>(width)) return fail("VCD range does not match width", VcdFault::InvalidVar);
    // The written order is kept: [7:0] counts down and [0:7] counts up, and the first index is the
    // most significant in both. The loop leaves at `last` before stepping, so it cannot overflow
    // at the ends of the 64-bit range.
    const std::int64_t step = *first > last ? -1 : 1;
    for (std::int64_t i = *first;; i += step) {
        indices.push_back(i);
        if (i == last) break;
    }
    return indices;
}

// Serves one read of one text: run() is called once, and its state is not reset afterwards.
class Reader {
public:
    Reader(Tokens& tokens, VcdSink& sink, VcdDialect dialect) : tokens_(tokens), sink_(sink), dialect_(dialect) {}

    VcdRead<base::Unit> run() {
        if (auto read = read_header(); !read) return read;
        if (header_.bits.empty()) return fail(std::string(kMissingDeclarations), VcdFault::NoSignals);
        // Without a $timescale the Window dialect takes 10^9 fs, one microsecond, for each tick.
        if (!fs_per_tick_) {
            if (!window()) return fail("VCD must specify an explicit timescale");
            fs_per_tick_ = base::power_of_ten(9);
        }
        header_.fs_per_tick = *fs_per_tick_;
        // Applied only once the whole header is read, as the number of bits is not known before.
        // The map replaces the full name of each bit; its reference and identifier stay as
        // declared.
        if (header_.name_map) {
            if (header_.name_map->size() != header_.bits.size()) return fail("QM VCD name-map width mismatch");
            for (std::size_t i = 0; i < header_.bits.size(); ++i) header_.bits[i].name = (*header_.name_map)[i];
        }
        if (auto taken = sink_.header(header_); !taken) return taken;
        return read_changes();
    }

private:
    bool window() const { return dialect_ == VcdDialect::Window; }

    VcdRead<base::Unit> read_header() {
        for (;;) {
            const auto keyword_token = tokens_.next();
            if (!keyword_token) {
                if (tokens_.refusal()) return base::err(*tokens_.refusal());
                return fail(std::string(kMissingDeclarations), VcdFault::MissingDefinitions);
            }
            // Copied because reading the directive's body ends the token's view.
            const std::string keyword(*keyword_token);
            std::vector<std::size_t> lines;
            auto body = read_directive(tokens_, &lines, VcdFault::MissingDefinitions);
            if (!body) return base::err(std::move(body.error()));
            if (keyword == "$date" || keyword == "$version") continue;
            if (keyword == "$comment") {
                // Other comments are skipped. Only one that starts with the tag carries names; it
                // must hold exactly one more token and may appear once.
                if (body->empty() || body->front() != kVcdNameMapTag) continue;
                if (body->size() != 2 || header_.name_map) return fail("Invalid QM VCD name map");
                auto names = decode_name_map((*body)[1]);
                if (!names) return base::err(std::move(names.error()));
                header_.name_map = std::move(*names);
            } else if (keyword == "$timescale") {
                // The Window dialect accepts a repeated $timescale, and the last one counts for
                // the whole dump, since ticks are converted only after the header.
                if (fs_per_tick_ && !window()) return fail("Duplicate VCD timescale");
                if (body->empty()) return fail("Invalid VCD timescale", VcdFault::TimescaleMissingUnit);
                auto tick = read_timescale(*body, lines.front(), dialect_);
                if (!tick) return base::err(std::move(tick.error()));
                fs_per_tick_ = *tick;
            } else if (keyword == "$scope") {
                if (body->size() != 2) return fail("Invalid VCD scope");
                scopes_.push_back(std::move((*body)[1]));
            } else if (keyword == "$upscope") {
                // The Window dialect forgives a surplus $upscope, and the pop below is guarded for
                // that case. It also accepts scopes still open at $enddefinitions.
                if (!body->empty() || (scopes_.empty() && !window())) return fail("Invalid VCD upscope");
                if (!scopes_.empty()) scopes_.pop_back();
            } else if (keyword == "$var") {
                if (auto declared = declare(*body, lines); !declared) return declared;
            } else if (keyword == "$enddefinitions") {
                if (!body->empty() || (!scopes_.empty() && !window())) return fail("Unclosed VCD scope");
                return base::ok_unit();
            } else if (!window()) {
                return fail("Unsupported VCD header directive " + keyword);
            }
        }
    }

    // The body is kind, width, identifier code, reference and an optional range token. A range
    // written onto the reference without a space stays part of the name: "d[1:0]" with width 2
    // gives the bits d[1:0][1] and d[1:0][0].
    VcdRead<base::Unit> declare(const std::vector<std::string>& body, const std::vector<std::size_t>& lines) {
        if (body.size() != 4 && body.size() != 5) return fail("Invalid VCD variable declaration", VcdFault::InvalidVar);
        const bool real = real_kind(body[0]);
        if (!real && !digital_kind(body[0]))
            return fail("Unsupported VCD variable type " + body[0] + "; real/string/event values are not silently dropped");
        auto width = base::parse_decimal(body[1]);
        if (!width) return fail_at(base::decimal_error_text(width.error()), lines[1], body[1], VcdFault::InvalidVar);
        if (window() && body[2].size() > kVcdWindowMaxIdentifierBytes)
            return fail("VCD identifier is too long", VcdFault::IdentifierInvalid);
        if (window() && body[3].size() > kVcdWindowMaxReferenceBytes)
            return fail("VCD variable name is too long", VcdFault::ReferenceInvalid);

        // Leading backslashes, the mark of an escaped Verilog name, are not part of the name
        // shown.
        std::string_view reference = body[3];
        while (!reference.empty() && reference.front() == '\\') reference.remove_prefix(1);
        std::string name;
        for (const auto& scope : scopes_) name += scope + ".";
        name += reference;

        // A real variable is still entered under its code, so that its values are recognised and
        // skipped later. A code cannot stand for both a real and a digital variable, in whichever
        // order they are declared.
        if (real) {
            auto [entry, fresh] = identifiers_.try_emplace(body[2]);
            if (!fresh && !entry->second.real) return fail("VCD alias widths differ");
            entry->second.real = true;
            header_.real_variables.push_back(std::move(name));
            return base::ok_unit();
        }
        // Comparing with the room left avoids adding an arbitrary width to the count. It holds
        // because the bit count never passes kVcdMaxBits.
        if (*width == 0 || *width > kVcdMaxBits - header_.bits.size())
            return fail("VCD exceeds 20,000 scalar bits", *width == 0 ? VcdFault::InvalidVar : VcdFault::TooManySignals);
        const std::string* range = body.size() == 5 ? &body[4] : nullptr;
        auto indices = bit_indices(range ? lines[4] : 0, *width, range);
        if (!indices) return base::err(std::move(indices.error()));

        auto [entry, fresh] = identifiers_.try_emplace(body[2]);
        Identifier& id = entry->second;
        if (!fresh && (id.real || id.width != *width)) return fail("VCD alias widths differ");
        id.width = *width;
        // A single bit with an explicit range keeps its index in the name, so width 1 with [3]
        // gives "name[3]". It does not set vector_declared, which looks at the width alone.
        const bool vector = *width > 1 || range;
        for (const std::int64_t index : *indices) {
            // The position in header_.bits is the bit's number in every change sent to the sink,
            // so bits must only be appended.
            id.bits.push_back(static_cast<std::uint32_t>(header_.bits.size()));
            VcdBit bit;
            bit.name = vector ? name + "[" + std::to_string(index) + "]" : name;
            bit.reference = std::string(reference);
            bit.identifier = body[2];
            if (vector) bit.index = index;
            bit.declaration = declarations_;
            // True for the second and later declarations of a code. These get bits of their own,
            // which then change together with the first declaration's.
            bit.alias = !fresh;
            header_.bits.push_back(std::move(bit));
        }
        ++declarations_;
        if (*width > 1) header_.vector_declared = true;
        return base::ok_unit();
    }

    VcdRead<base::Unit> read_changes() {
        while (const auto token = tokens_.next()) {
            const std::string_view t = *token;
            const char first = t.front();
            // A scalar value and its code form one token: "1!" sets the code "!" high. The state
            // may be in either case and is stored in lower case.
            if (state_char(base::ascii_lower_char(first))) {
                if (t.size() == 1) return fail("Unsupported VCD value " + std::string(t));
                const std::string_view id = t.substr(1);
                const auto found = identifiers_.find(id);
                if (found == identifiers_.end()) return fail("VCD references an undeclared identifier", VcdFault::UnknownIdentifier);
                if (found->second.real) return fail("Unsupported VCD value " + std::string(t));
                if (found->second.width > 1) return fail("Scalar VCD value for a vector");
                if (auto applied = apply(found->second, std::string_view(&first, 1), base::ascii_lower_char(first)); !applied) return applied;
            } else if (first == '#') {
                if (auto stamped = timestamp(t); !stamped) return stamped;
            } else if (first == 'b' || first == 'B') {
                std::string value(t.substr(1));
                QV_VCD_TOKEN(id, tokens_, "Missing VCD vector identifier", VcdFault::Other);
                const auto found = identifiers_.find(*id);
                if (found == identifiers_.end()) return fail("VCD references an undeclared identifier", VcdFault::UnknownIdentifier);
                if (found->second.real) return fail("Unsupported VCD value " + std::string(t));
                if (auto applied = apply_vector(found->second, std::move(value)); !applied) return applied;
            } else if (first == 'r' || first == 'R') {
                if (t.size() == 1) return fail("Unsupported VCD value " + std::string(t));
                // Kept for the message below, as taking the identifier ends the view in `t`. The
                // number itself is neither checked nor stored, and a real value alone does not
                // open a sample.
                std::string value(t);
                QV_VCD_TOKEN(id, tokens_, "Missing VCD real identifier", VcdFault::Other);
                const auto found = identifiers_.find(*id);
                if (found == identifiers_.end()) return fail("VCD references an undeclared identifier", VcdFault::UnknownIdentifier);
                if (!found->second.real) return fail("Unsupported VCD value " + value);
            } else if (t == "$end" || t == "$dumpvars" || t == "$dumpall" || t == "$dumpon" || t == "$dumpoff") {
                continue;
            } else if (t == "$comment") {
                if (auto skipped = read_directive(tokens_); !skipped) return base::err(std::move(skipped.error()));
            } else if (first == '$') {
                return fail("Unsupported VCD data directive " + std::string(t));
            } else {
                return fail("Unsupported VCD value " + std::string(t));
            }
        }
        if (tokens_.refusal()) return base::err(*tokens_.refusal());
        // The Window dialect needs a timestamp, even one without values. Otherwise one digital
        // value is enough, and without a timestamp it belongs to time 0.
        if (window() ? !stamped_ : !changed_) return fail("VCD contains no digital values", VcdFault::NoSamples);
        // No later timestamp follows to close the last sample, so it is closed here and the partly
        // filled chunk is sent.
        close_sample();
        return flush();
    }

    VcdRead<base::Unit> timestamp(std::string_view token) {
        auto ticks = base::parse_u128(token.substr(1));
        if (!ticks)
            return fail_at(ticks.error(), tokens_.line(), token,
                           ticks.error() == base::kIntegerTooLarge ? VcdFault::TimestampTooLarge : VcdFault::BadTimestamp);
        u128 time = 0;
        // With 10 ns ticks, #5 becomes 5 x 10^7 fs. A product beyond 128 bits is refused instead
        // of wrapping to a small time.
        if (!base::multiply_u128(*ticks, header_.fs_per_tick, time)) return fail("VCD timestamp overflow", VcdFault::TimestampTooLarge);
        // The window's first timestamp takes the values set before it as its own.
        if (!stamped_ && ((open_ && open_time_ == time) || window())) {
            // The sample number stays as it is, because values set before this stamp belong to the
            // same sample. Outside the Window dialect this holds only for a first stamp at time 0;
            // a first #5 after some values leaves those in a sample of their own at 0.
            open_ = true;
            open_time_ = time;
            stamped_ = true;
            return base::ok_unit();
        }
        // The Window dialect refuses only a step back: a repeated time opens another sample with
        // the same time. Otherwise an equal time is refused too.
        if (window() ? time < open_time_ : open_ && time <= open_time_)
            return fail("VCD timestamps must be strictly increasing (" + base::u128_text(open_time_) + " -> " +
                            base::u128_text(time) + " fs); duplicate/delta timestamps are unsupported",
                        VcdFault::TimestampsNotMonotonic);
        if (open_) {
            close_sample();
            // Tested only between samples, so a sample is never split over two chunks and a chunk
            // may run past the limit by one sample's changes. Times are counted as well, since a
            // long run of stamps without values would otherwise grow unchecked.
            if (chunk_.changes.size() >= kVcdChunkChanges || chunk_.times_fs.size() >= kVcdChunkChanges)
                if (auto flushed = flush(); !flushed) return flushed;
        }
        open_ = true;
        open_time_ = time;
        // Must follow the flush: the new number makes the positions stored for the emptied chunk
        // stale.
        ++sample_;
        stamped_ = true;
        return base::ok_unit();
    }

    VcdRead<base::Unit> apply_vector(Identifier& id, std::string value) {
        if (value.empty() || value.size() > id.width) return fail("Invalid VCD binary value");
        for (char& c : value) {
            c = base::ascii_lower_char(c);
            if (!state_char(c)) return fail("Invalid VCD binary value");
        }
        // A short value is extended on the left, with x or z if it begins so and with 0 otherwise.
        // In four bits, 10 becomes 0010, x1 becomes xxx1, and 1 becomes 0001.
        const char pad = value.front() == 'x' || value.front() == 'z' ? value.front() : '0';
        value.insert(0, id.width - value.size(), pad);
        return apply(id, value, 0);
    }

    // `scalar` is the one state of a one-bit value, or 0 for `value`'s bits.
    VcdRead<base::Unit> apply(Identifier& id, std::string_view value, char scalar) {
        const std::string_view bits = scalar ? std::string_view(&scalar, 1) : value;
        // Repeating the same value within a sample adds nothing. Across samples there is no such
        // comparison, so a value equal to the previous sample's is still sent as a change.
        if (id.changed_in == sample_) {
            if (id.value == bits) return base::ok_unit();
            if (!window())
                return fail("VCD changes a signal more than once at one timestamp; delta-cycle glitches are not silently collapsed");
            // The window keeps the last value: its earlier change is overwritten where it stands.
            id.value.assign(bits);
            // The changes of one code lie side by side from changes_at, in the order of id.bits,
            // so each can be replaced in place without adding a second change for the bit.
            for (std::size_t i = 0; i < id.bits.size(); ++i) chunk_.changes[id.changes_at + i].state = bits[i % id.width];
            return base::ok_unit();
        }
        id.changed_in = sample_;
        id.changes_at = chunk_.changes.size();
        id.value.assign(bits);
        for (std::size_t i = 0; i < id.bits.size(); ++i) chunk_.changes.push_back({id.bits[i], bits[i % id.width]});
        open_ = true;  // values before the first timestamp belong to time 0
        changed_ = true;
        return base::ok_unit();
    }

    // Each entry of `ends` is the total of changes so far, so sample i covers the changes from
    // ends[i - 1], or 0 for the first, up to ends[i]. A sample without changes repeats the
    // previous end.
    void close_sample() {
        chunk_.times_fs.push_back(open_time_);
        chunk_.ends.push_back(static_cast<std::uint32_t>(chunk_.changes.size()));
    }

    VcdRead<base::Unit> flush() {
        if (chunk_.times_fs.empty()) return base::ok_unit();
        // The chunk is emptied and reused straight after this call, even when the sink refuses, so
        // the sink must take what it needs before returning.
        auto taken = sink_.samples(chunk_);
        chunk_.times_fs.clear();
        chunk_.ends.clear();
        chunk_.changes.clear();
        return taken;
    }

    Tokens& tokens_;
    VcdSink& sink_;
    VcdDialect dialect_;
    VcdHeader header_;
    // Empty until a $timescale is read, which is how a missing or repeated one is noticed.
    std::optional<u128> fs_per_tick_;
    std::vector<std::string> scopes_;
    // Counts digital declarations only; every bit of a vector carries the same number.
    std::size_t declarations_ = 0;
    Identifiers identifiers_;
    VcdChunk chunk_;
    // Starts at 1 because 0 in Identifier::changed_in means that the code has not changed yet.
    std::uint64_t sample_ = 1;
    u128 open_time_ = 0;
    // Set by the first digital value or timestamp and not cleared again: from then on there is a
    // current sample at open_time_.
    bool open_ = false;
    bool stamped_ = false;
    bool changed_ = false;
};

}  // namespace

VcdRead<base::Unit> read_vcd(const VcdByteSource& source, VcdSink& sink, VcdDialect dialect) {
    Tokens tokens(source);
    return Reader(tokens, sink, dialect).run();
}

VcdRead<base::Unit> read_vcd_text(std::string_view text, VcdSink& sink, VcdDialect dialect) {
    std::size_t at = 0;
    // Hands out the text in pieces as large as the reader's free space. Once all of it is copied
    // the count is 0, which the tokenizer takes as the end.
    const VcdByteSource source = [&](std::span<char> into) -> VcdRead<std::size_t> {
        const std::size_t n = std::min(into.size(), text.size() - at);
        std::memcpy(into.data(), text.data() + at, n);
        at += n;
        return n;
    };
    return read_vcd(source, sink, dialect);
}

// Matches the unit in lower case only; the Window dialect lowers the letters before asking. The
// powers are femtoseconds per unit, so a millisecond is 10^12.
VcdRead<u128> vcd_time_unit_fs(std::string_view unit) {
    if (unit == "s") return base::power_of_ten(15);
    if (unit == "ms") return base::power_of_ten(12);
    if (unit == "us") return base::power_of_ten(9);
    if (unit == "ns") return base::power_of_ten(6);
    if (unit == "ps") return base::power_of_ten(3);
    if (unit == "fs") return u128{1};
    return fail("Unsupported VCD timescale");
}

}  // namespace qv::formats::vcd
