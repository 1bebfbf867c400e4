#include "formats/vcd/vcd_reader.h"

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <system_error>
#include <unordered_map>

#include "base/ascii_text.h"
#include "base/decimal.h"
#include "base/unicode_text.h"
#include "base/utf8.h"
#include "platform/memory_advice.h"
#include "platform/page_memory.h"
#include "platform/parallel_tasks.h"
#include "platform/regular_file.h"

namespace qv::formats::vcd {

namespace {

constexpr std::size_t kReadSize = 256 * 1024;

Err<LoadError> refuse(LoadErrorKind kind) { return err(LoadError{kind, {}, {}}); }

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::optional<std::uint32_t> bsr_cell_of(std::string_view identifier) {
    if (identifier.empty() || identifier.front() != 'v') return std::nullopt;
    auto value = base::decimal_value(identifier.substr(1));
    if (!value || *value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

// Identifier lookups straight from the line's text, without a string per value change.
struct IdentifierHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// True when every byte is below 0x80: such text is valid UTF-8 and its only white space is
// ASCII's, so the byte-wise checks below give what the Unicode ones would.
bool is_ascii(std::string_view text) {
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t any_high = 0;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        any_high |= word;
    }
    for (; n > 0; ++p, --n) any_high |= static_cast<unsigned char>(*p);
    return (any_high & 0x8080808080808080ULL) == 0;
}

bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trim_ascii_space(std::string_view text) {
    while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
    return text;
}

// Bit 0 for each level that is low, bit 1 for each that is high, added to `seen`.
void note_levels_seen(std::vector<std::uint8_t>& seen, std::span<const std::uint8_t> levels) {
    const std::size_t n = std::min(seen.size(), levels.size());
    std::uint8_t* out = seen.data();
    const std::uint8_t* in = levels.data();
    for (std::size_t i = 0; i < n; ++i)
        out[i] |= static_cast<std::uint8_t>((in[i] == model::kLevelLow) | ((in[i] == model::kLevelHigh) << 1));
}

// The declared identifiers for the value changes: open addressing over a power-of-two table
// built once at $enddefinitions, so a lookup is one cheap hash and usually one comparison.
class IdentifierTable {
public:
    void build(const std::vector<VcdVarDeclaration>& declarations) {
        declarations_ = &declarations;
        std::size_t size = 16;
        while (size < declarations.size() * 2) size *= 2;
        mask_ = size - 1;
        slots_.assign(size, kEmpty);
        for (std::uint32_t i = 0; i < declarations.size(); ++i) {
            std::size_t at = hash(declarations[i].identifier) & mask_;
            while (slots_[at] != kEmpty) at = (at + 1) & mask_;
            slots_[at] = i;
        }
    }

    std::optional<std::size_t> find(std::string_view identifier) const {
        for (std::size_t at = hash(identifier) & mask_;; at = (at + 1) & mask_) {
            const std::uint32_t slot = slots_[at];
            if (slot == kEmpty) return std::nullopt;
            if ((*declarations_)[slot].identifier == identifier) return slot;
        }
    }

private:
    static constexpr std::uint32_t kEmpty = UINT32_MAX;
    static std::size_t hash(std::string_view text) {
        std::uint64_t h = 1469598103934665603ULL;  // FNV-1a
        for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
    const std::vector<VcdVarDeclaration>* declarations_ = nullptr;
    std::vector<std::uint32_t> slots_;
    std::size_t mask_ = 0;
};

// The rows of a dump from its value changes, built on a few threads: each range of timestamps
// starts from the levels the changes before it left.
class RowBuilder {
public:
    RowBuilder(std::size_t variables, const std::vector<std::uint64_t>& times_us,
               const std::vector<std::uint32_t>& change_ends, const std::vector<std::uint32_t>& changes)
        : n_(variables), times_us_(times_us), change_ends_(change_ends), changes_(changes) {}

    void build(VcdDump& dump) const {
        const std::size_t rows = times_us_.size();
        // Small dumps are not worth a thread.
        const std::uint64_t bytes = vcd_held_bytes(rows, n_);
        const std::size_t threads = bytes < (std::uint64_t{8} << 20) ? 1 : platform::parallel_threads(rows, 8);
        const std::size_t ranges = threads == 1 ? 1 : threads * 4;
        // The sample records' pages are advised large and faulted in on every thread before the
        // records are made: the kernel zeroing them is most of the work on a narrow dump.
        dump.samples.reserve(rows);
        auto* records = reinterpret_cast<unsigned char*>(dump.samples.data());
        const std::size_t record_bytes = rows * sizeof(model::HistorySample);
        platform::advise_huge_pages(records, record_bytes);
        if (threads > 1) {
            // Whole 2 MiB pieces inside the records, one thread each: no page is shared.
            constexpr std::uintptr_t kPiece = std::uintptr_t{2} << 20;
            const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(records) + kPiece - 1) & ~(kPiece - 1);
            const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(records) + record_bytes) & ~(kPiece - 1);
            if (end > start)
                platform::run_parallel((end - start) / kPiece, threads, [&](std::size_t piece) {
                    platform::populate_pages(reinterpret_cast<void*>(start + piece * kPiece), kPiece);
                });
        }
        dump.samples.resize(rows);
        // The levels at the start of each range.
        std::vector<std::vector<std::uint8_t>> starts(ranges);
        std::vector<std::uint8_t> levels(n_, model::kLevelUnknown);
        std::size_t applied = 0;
        for (std::size_t r = 0; r < ranges; ++r) {
            const std::size_t first = first_row(r, ranges, rows);
            const std::size_t change_start = first == 0 ? 0 : change_ends_[first - 1];
            for (; applied < change_start; ++applied) levels[changes_[applied] >> 2] = changes_[applied] & 3;
            starts[r] = levels;
        }
        std::vector<std::vector<std::uint8_t>> seen(ranges);
        platform::run_parallel(ranges, threads, [&](std::size_t r) {
            seen[r].assign(n_, 0);
            build_range(dump.samples, first_row(r, ranges, rows), first_row(r + 1, ranges, rows), starts[r], seen[r]);
        });
        dump.levels_seen.assign(n_, 0);
        for (const auto& s : seen)
            for (std::size_t i = 0; i < n_; ++i) dump.levels_seen[i] |= s[i];
    }

private:
    static std::size_t first_row(std::size_t range, std::size_t ranges, std::size_t rows) {
        return static_cast<std::size_t>(static_cast<unsigned __int128>(rows) * range / ranges);
    }

    void build_range(std::vector<model::HistorySample>& samples, std::size_t first, std::size_t end,
                     std::vector<std::uint8_t>& levels, std::vector<std::uint8_t>& seen) const {
        std::size_t at = first == 0 ? 0 : change_ends_[first - 1];
        for (std::size_t k = first; k < end; ++k) {
            const std::size_t stop = change_ends_[k];
            for (std::size_t c = at; c < stop; ++c) levels[changes_[c] >> 2] = changes_[c] & 3;
            // Only the level a change leaves at the timestamp is one the samples show.
            for (std::size_t c = at; c < stop; ++c) {
                const std::uint8_t level = levels[changes_[c] >> 2];
                seen[changes_[c] >> 2] |= static_cast<std::uint8_t>((level == model::kLevelLow) | ((level == model::kLevelHigh) << 1));
            }
            at = stop;
            model::HistorySample& sample = samples[k];
            // The samples of one dump live and go together: their levels share the pool's blocks.
            sample.levels = model::pooled_pin_codes();
            model::copy_pin_codes(sample.levels, levels);
            sample.index = k;
            sample.time_us = times_us_[k];
        }
    }

    std::size_t n_;
    const std::vector<std::uint64_t>& times_us_;
    const std::vector<std::uint32_t>& change_ends_;
    const std::vector<std::uint32_t>& changes_;
};

// One pass over the dump, fed one line at a time: the timestamps and the value changes are
// kept as they come, the rows built at the end.
class VcdParser {
public:
    // `text_bytes`: the size of the whole dump, which bounds the rows it may build.
    explicit VcdParser(std::uint64_t text_bytes) : allowance_(vcd_held_allowance(text_bytes)) {}

    Status<LoadError> line(std::string_view raw) {
        const bool ascii = is_ascii(raw);
        if (!ascii && !base::is_valid_utf8(raw)) return refuse(LoadErrorKind::VcdUnreadable);
        const std::string_view text = ascii ? trim_ascii_space(raw) : base::trim_unicode_space(raw);
        if (text.empty()) return ok_unit();
        return data_mode_ ? data_line(text, ascii) : header_line(text);
    }

    Result<VcdDump, LoadError> finish() {
        if (!data_mode_) return refuse(LoadErrorKind::VcdMissingEndDefinitions);
        if (pending_) {
            if (auto r = push_stamp(); !r) return err(r.error());
            pending_.reset();
        }
        if (times_us_.empty()) return refuse(LoadErrorKind::VcdNoSamples);
        RowBuilder(dump_.declarations.size(), times_us_, change_ends_, changes_).build(dump_);
        return std::move(dump_);
    }

private:
    // Ends the pending timestamp's sample at the changes read so far.
    Status<LoadError> push_stamp() {
        if (vcd_held_bytes(times_us_.size() + 1, dump_.declarations.size()) > allowance_)
            return refuse(LoadErrorKind::VcdOverBudget);
        const unsigned __int128 product = static_cast<unsigned __int128>(*pending_) * fs_per_tick_;
        const unsigned __int128 time_us = (product + 500'000'000) / 1'000'000'000;
        if (time_us > UINT64_MAX) return refuse(LoadErrorKind::VcdTimestampTooLarge);
        times_us_.push_back(static_cast<std::uint64_t>(time_us));
        change_ends_.push_back(static_cast<std::uint32_t>(changes_.size()));
        return ok_unit();
    }

    Status<LoadError> header_line(std::string_view text) {
        if (text.size() >= 10 && starts_with(text, "$timescale")) {
            auto fs = parse_vcd_timescale(text);
            if (!fs) return err(fs.error());
            fs_per_tick_ = *fs;
            return ok_unit();
        }
        if (text.size() < 4) return ok_unit();
        if (starts_with(text, "$var")) {
            auto decl = parse_vcd_var(text);
            if (!decl) return err(decl.error());
            if (dump_.declarations.size() >= kVcdMaxDeclarations)
                return refuse(LoadErrorKind::VcdTooManySignals);
            if (index_.count(decl->identifier))
                return refuse(LoadErrorKind::VcdDuplicateIdentifier);
            index_.emplace(decl->identifier, dump_.declarations.size());
            dump_.declarations.push_back(std::move(decl.value()));
            return ok_unit();
        }
        if (text.size() >= 15 && starts_with(text, "$enddefinitions")) {
            if (dump_.declarations.empty()) return refuse(LoadErrorKind::VcdNoSignals);
            identifiers_.build(dump_.declarations);
            data_mode_ = true;
        }
        return ok_unit();
    }

    Status<LoadError> data_line(std::string_view text, bool ascii) {
        const char first = text.front();
        if (first == '#') {
            if (pending_) {
                if (auto r = push_stamp(); !r) return r;
            }
            const auto ticks = base::parse_decimal(text.substr(1));
            if (!ticks)
                return refuse(ticks.error() == base::DecimalError::TooLarge ? LoadErrorKind::VcdTimestampTooLarge
                                                                             : LoadErrorKind::VcdBadTimestamp);
            if (pending_ && *ticks < *pending_) return refuse(LoadErrorKind::VcdTimestampsNotMonotonic);
            pending_ = *ticks;
            return ok_unit();
        }
        std::uint8_t level;
        switch (first) {
            case '0': level = model::kLevelLow; break;
            case '1': level = model::kLevelHigh; break;
            case 'x': case 'X': level = model::kLevelUnknown; break;
            case 'z': case 'Z': level = model::kLevelZ; break;
            case 'b': case 'B': case 'r': case 'R':
                return refuse(LoadErrorKind::VcdVectorOrRealValue);
            default: return ok_unit();
        }
        const std::string_view identifier = ascii ? trim_ascii_space(text.substr(1)) : base::trim_unicode_space(text.substr(1));
        const auto found = identifiers_.find(identifier);
        if (!found) return refuse(LoadErrorKind::VcdUnknownIdentifier);
        // A dump within the size limit holds fewer than 2^30 changes of fewer than 2^30 variables.
        changes_.push_back(static_cast<std::uint32_t>(*found << 2 | level));
        return ok_unit();
    }

    std::uint64_t allowance_;
    VcdDump dump_;
    std::unordered_map<std::string, std::size_t, IdentifierHash, std::equal_to<>> index_;
    IdentifierTable identifiers_;
    std::uint64_t fs_per_tick_ = 1'000'000'000;
    bool data_mode_ = false;
    std::optional<std::uint64_t> pending_;
    std::vector<std::uint64_t> times_us_;
    std::vector<std::uint32_t> change_ends_;  // per timestamp: the end of its changes in changes_
    std::vector<std::uint32_t> changes_;      // variable << 2 | level, in the dump's order
};

// Splits text into lines at LF, dropping one CR before each LF.
template <typename Fn>
Status<LoadError> for_each_line(std::string& carry, std::string_view chunk, bool final, Fn&& fn) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t lf = chunk.find('\n', start);
        if (lf == std::string_view::npos) break;
        std::string_view piece = chunk.substr(start, lf - start);
        std::string_view line;
        if (!carry.empty()) {
            carry.append(piece);
            line = carry;
        } else {
            line = piece;
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (auto r = fn(line); !r) return r;
        carry.clear();
        start = lf + 1;
    }
    carry.append(chunk.substr(start));
    if (final && !carry.empty()) {
        if (auto r = fn(std::string_view(carry)); !r) return r;
        carry.clear();
    }
    return ok_unit();
}

}  // namespace

Result<std::uint64_t, LoadError> parse_vcd_timescale(std::string_view line) {
    std::string_view rest = line;
    while (starts_with(rest, "$timescale")) rest.remove_prefix(10);
    while (rest.size() >= 4 && rest.substr(rest.size() - 4) == "$end") rest.remove_suffix(4);
    const std::string compact = base::remove_unicode_space(rest);
    std::size_t digits = 0;
    while (digits < compact.size() && compact[digits] >= '0' && compact[digits] <= '9') ++digits;
    if (compact.empty() || digits == compact.size())
        return refuse(LoadErrorKind::VcdTimescaleMissingUnit);
    if (digits == 0) return refuse(LoadErrorKind::VcdTimescaleInvalid);
    const auto multiplier = base::decimal_value(std::string_view(compact).substr(0, digits));
    if (!multiplier) return refuse(LoadErrorKind::VcdTimescaleInvalid);
    if (*multiplier != 1 && *multiplier != 10 && *multiplier != 100)
        return refuse(LoadErrorKind::VcdTimescaleMultiplier);
    const std::string unit = base::ascii_lower(std::string_view(compact).substr(digits));
    std::uint64_t fs;
    if (unit == "s") fs = 1'000'000'000'000'000ULL;
    else if (unit == "ms") fs = 1'000'000'000'000ULL;
    else if (unit == "us") fs = 1'000'000'000ULL;
    else if (unit == "ns") fs = 1'000'000ULL;
    else if (unit == "ps") fs = 1'000ULL;
    else if (unit == "fs") fs = 1ULL;
    else return refuse(LoadErrorKind::VcdTimescaleUnit);
    return *multiplier * fs;
}

Result<VcdVarDeclaration, LoadError> parse_vcd_var(std::string_view line) {
    const auto words = base::split_unicode_space(line);
    if (words.size() < 6 || words.front() != "$var" || words.back() != "$end")
        return refuse(LoadErrorKind::VcdInvalidVar);
    if (words[2] != "1")
        return refuse(LoadErrorKind::VcdVectorSignal);
    VcdVarDeclaration decl;
    decl.identifier = std::string(words[3]);
    if (decl.identifier.size() > 128) return refuse(LoadErrorKind::VcdIdentifierInvalid);
    for (std::size_t i = 4; i + 1 < words.size(); ++i) {
        if (i > 4) decl.reference += ' ';
        decl.reference += words[i];
    }
    if (decl.reference.size() > 512) return refuse(LoadErrorKind::VcdReferenceInvalid);
    decl.bsr_cell = bsr_cell_of(decl.identifier);
    return decl;
}

std::uint64_t vcd_held_bytes(std::uint64_t samples, std::size_t variables) {
    const unsigned __int128 bytes = static_cast<unsigned __int128>(samples) * (variables + kVcdSampleBytes);
    return bytes > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(bytes);
}

std::uint64_t vcd_held_allowance(std::uint64_t text_bytes) {
    const unsigned __int128 allowed = static_cast<unsigned __int128>(text_bytes) * kVcdHeldPerTextByte + kVcdHeldBaseBytes;
    return static_cast<std::uint64_t>(std::min<unsigned __int128>(allowed, kVcdMaxHeldBytes));
}

Result<VcdDump, LoadError> parse_vcd_text(std::string_view text) {
    VcdParser parser(text.size());
    std::string carry;
    if (auto r = for_each_line(carry, text, true, [&](std::string_view l) { return parser.line(l); }); !r)
        return err(r.error());
    return parser.finish();
}

model::LoadedWaveform build_vcd_waveform(VcdDump dump, const std::string& file_name) {
    const auto& decls = dump.declarations;
    const std::size_t n = decls.size();
    std::vector<std::uint8_t> seen = std::move(dump.levels_seen);
    if (seen.size() != n) {
        seen.assign(n, 0);
        for (const auto& s : dump.samples) note_levels_seen(seen, s.levels);
    }
    auto seen_low = [&](std::size_t i) { return (seen[i] & 1) != 0; };
    auto seen_high = [&](std::size_t i) { return (seen[i] & 2) != 0; };
    std::unordered_map<std::string, std::size_t> name_counts;
    for (const auto& d : decls) ++name_counts[d.reference];
    bool any_toggles = false;
    for (std::size_t i = 0; i < n; ++i) any_toggles = any_toggles || (seen_low(i) && seen_high(i));

    model::LoadedWaveform out;
    model::JtagDevice& device = out.device;
    device.id = "vcd-import-" + file_name;
    device.name = "Loaded VCD: " + file_name;
    device.manufacturer = "VCD";
    device.part_number = "VCD-SCALAR";
    device.bsr_length = static_cast<std::uint32_t>(n);
    device.ir_length = 0;
    const model::HistorySample& last = dump.samples.back();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& d = decls[i];
        const std::string display =
            name_counts[d.reference] > 1 ? d.reference + " [" + d.identifier + "]" : d.reference;
        const bool control = base::equals_ascii_nocase(d.reference, "ctl");
        model::Pin pin;
        pin.id = "vcd-" + d.identifier;
        pin.name = display;
        pin.number = "";
        pin.port = display;
        pin.direction = model::PinDirection::Bidir;
        pin.value = static_cast<model::LogicState>(last.levels[i] & 3);
        pin.drive.reset();
        pin.bsr_cell = d.bsr_cell;
        pin.bsr_function = control ? "control" : "vcd_scalar";
        pin.display_order = static_cast<std::uint32_t>(i);
        pin.visible = any_toggles ? (seen_low(i) && seen_high(i)) : !control;
        device.pins.push_back(std::move(pin));
        out.signal_pins.push_back(i);
    }
    out.segments.push_back(model::CaptureSegment{dump.samples.front().time_us, last.time_us, std::nullopt});
    out.samples = std::move(dump.samples);
    out.source = "VCD import: " + file_name;
    return out;
}

Result<model::LoadedWaveform, LoadError> read_vcd_file(const std::filesystem::path& path, LoadProgress& progress) {
    progress.report(1);
    auto opened = platform::open_regular_file_for_reading(path);
    if (!opened)
        return err(LoadError{LoadErrorKind::FileUnreadable, path.string(), platform::open_failure_text(opened.error())});
    platform::UniqueFile file = std::move(*opened);
    const std::uint64_t size = platform::open_file_size(file.get());
    if (size == 0 || size > kVcdMaxFileBytes) return refuse(LoadErrorKind::VcdSizeOutOfRange);

    VcdParser parser(size);
    std::string carry;
    std::vector<char> buffer(kReadSize);
    std::uint64_t read = 0;
    auto on_line = [&](std::string_view l) { return parser.line(l); };
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (got == 0) {
            if (std::ferror(file.get()) && errno == EINTR) {
                std::clearerr(file.get());
                continue;
            }
            if (std::ferror(file.get()))
                return err(LoadError{LoadErrorKind::VcdUnreadable, {}, std::system_category().message(errno)});
            break;
        }
        read += got;
        if (read > kVcdMaxFileBytes) return refuse(LoadErrorKind::VcdSizeOutOfRange);  // it grew while read
        const std::uint64_t counted = std::min(read, size);
        progress.report(static_cast<std::uint8_t>(std::min<std::uint64_t>(1 + counted * 91 / size, 92)));
        if (auto r = for_each_line(carry, std::string_view(buffer.data(), got), false, on_line); !r)
            return err(std::move(r.error()));
    }
    if (auto r = for_each_line(carry, {}, true, on_line); !r) return err(std::move(r.error()));
    file.reset();
    auto dump = parser.finish();
    if (!dump) return err(std::move(dump.error()));
    if (progress.last() <= 93) progress.report(94);
    const auto name = path.filename();
    std::string file_name = name.string();
    if (name.empty() || !base::is_valid_utf8(file_name)) file_name = "waveform.vcd";
    model::LoadedWaveform loaded = build_vcd_waveform(std::move(dump.value()), file_name);
    progress.report(100);
    return loaded;
}

}  // namespace qv::formats::vcd