/*
 * Loads a VCD dump into packed rows and wraps them in a synthesised device. read_vcd_file and
 * parse_vcd_text both run the streaming reader with a StoreBuilder as its sink, which needs the
 * header before any samples because the header fixes the row width. build_vcd_waveform then turns
 * the finished dump into one pin per declaration. The memory for rows is limited by an allowance
 * worked out from the text size. When the builder or the file source stops the reader, it keeps
 * its own LoadError aside, and that error takes precedence over the refusal the reader passes
 * back.
 */
#include "formats/vcd/vcd_reader.h"

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <system_error>
#include <unordered_map>

#include "base/ascii_text.h"
#include "base/decimal.h"
#include "base/utf8.h"
#include "formats/vcd/vcd_stream_reader.h"
#include "platform/memory_advice.h"
#include "platform/regular_file.h"

namespace qv::formats::vcd {

namespace {

// Upper limit for a single fread, so progress is reported at least once per mebibyte however large
// the reader's buffer is.
constexpr std::size_t kReadSize = 1 << 20;

Err<LoadError> refuse(LoadErrorKind kind) { return err(LoadError{kind, {}, {}}); }

// "v12" gives cell 12, while an identifier that starts with another letter has no cell. A number
// above 32 bits is refused and not cut down to a wrong cell.
std::optional<std::uint32_t> bsr_cell_of(std::string_view identifier) {
    if (identifier.empty() || identifier.front() != 'v') return std::nullopt;
    auto value = base::decimal_value(identifier.substr(1));
    if (!value || *value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

// A state other than "0", "1" or lower-case "z" counts as unknown, "x" included.
std::uint8_t level_of(char state) {
    switch (state) {
        case '0': return model::kLevelLow;
        case '1': return model::kLevelHigh;
        case 'z': return model::kLevelZ;
        default: return model::kLevelUnknown;
    }
}

// To the nearest microsecond, halves up; in 64 bits while the time fits, which is far quicker.
base::u128 microseconds(base::u128 fs) {
    constexpr std::uint64_t kFsPerUs = 1'000'000'000;
    if (fs <= UINT64_MAX) {
        const auto narrow = static_cast<std::uint64_t>(fs);
        // Rounding looks at the remainder, since adding half a microsecond first could overflow
        // near the top of the range. 1,500,000,000 fs gives 1 + 1 = 2, and 1,499,999,999 fs gives
        // 1.
        return narrow / kFsPerUs + (narrow % kFsPerUs >= kFsPerUs / 2);
    }
    return fs / kFsPerUs + (fs % kFsPerUs >= kFsPerUs / 2);
}

// Builds the rows as the reader hands on its samples: each row holds every pin's level after the
// changes at its time.
class StoreBuilder final : public VcdSink {
public:
    // `text_bytes`: the size of the whole dump, which bounds the rows it may build.
    explicit StoreBuilder(std::uint64_t text_bytes) : text_bytes_(text_bytes), allowance_(vcd_held_allowance(text_bytes)) {}

    // Declarations are added in the order of the header's bits, so a bit's number is also its
    // index in the declarations, in levels_ and in each row.
    VcdRead<base::Unit> header(const VcdHeader& header) override {
        const bool named = header.name_map.has_value();
        for (const VcdBit& bit : header.bits) {
            VcdVarDeclaration declaration;
            // The bits of a vector share one identifier, as do aliases, so a suffix tells them
            // apart: bit 3 of "a" becomes "a[3]", and an alias from declaration 7 becomes "a~7".
            declaration.identifier = bit.identifier;
            if (bit.index) declaration.identifier += "[" + std::to_string(*bit.index) + "]";
            if (bit.alias) declaration.identifier += "~" + std::to_string(bit.declaration);
            // With a name map the bit's mapped name is used as it stands; otherwise bit 3 of "bus"
            // is called "bus[3]".
            declaration.reference =
                named ? bit.name : bit.index ? bit.reference + "[" + std::to_string(*bit.index) + "]" : bit.reference;
            // The cell number is read only from a plain scalar; vector bits and aliases would
            // otherwise claim the same cell more than once.
            if (!bit.index && !bit.alias) declaration.bsr_cell = bsr_cell_of(bit.identifier);
            dump_.declarations.push_back(std::move(declaration));
        }
        // Every bit is unknown until its first change, so rows before that change show it as
        // unknown.
        levels_.assign(header.bits.size(), model::kLevelUnknown);
        dump_.levels_seen.assign(header.bits.size(), 0);
        // Room for as many rows as the text could hold ("#0" and a line break each) within the
        // allowance: only the pages the rows fill are ever touched, and no row is moved as they grow.
        const std::uint64_t most = std::min<std::uint64_t>(text_bytes_ / 3 + 1, allowance_ / vcd_held_bytes(1, levels_.size()) + 1);
        // As an example of the bound above, 3,000 bytes of text allow for at most 1,001 rows, or
        // fewer if the allowance runs out first.
        dump_.samples = model::PackedRows(levels_.size());
        dump_.samples.reserve(static_cast<std::size_t>(most));
        // Filling fresh pages one 4 KiB fault at a time is most of the work on a narrow dump.
        const auto times = dump_.samples.time_storage();
        // Both spans are taken after reserve, because they describe the storage it has just set
        // up.
        const auto levels = dump_.samples.level_storage();
        platform::advise_huge_pages(times.data(), times.size_bytes());
        platform::advise_huge_pages(levels.data(), levels.size_bytes());
        return base::ok_unit();
    }

    VcdRead<base::Unit> samples(const VcdChunk& chunk) override {
        // The index runs on through all times of the chunk, and ends[k] is where the changes of
        // time k stop. With ends of 2, 2 and 5, the first row applies changes 0 and 1, the second
        // repeats it at a new time, and the third applies 2 to 4.
        std::size_t at = 0;
        for (std::size_t k = 0; k < chunk.times_fs.size(); ++k) {
            // The row about to be added is included in the sum, so the limit is tested before the
            // memory is used.
            if (vcd_held_bytes(dump_.samples.size() + 1, levels_.size()) > allowance_) return stop(LoadErrorKind::VcdOverBudget);
            const base::u128 time_us = microseconds(chunk.times_fs[k]);
            if (time_us > UINT64_MAX) return stop(LoadErrorKind::VcdTimestampTooLarge);
            for (; at < chunk.ends[k]; ++at) {
                const VcdChange change = chunk.changes[at];
                const std::uint8_t level = level_of(change.state);
                levels_[change.bit] = level;
                // Bit 0 records that the pin was low at some time and bit 1 that it was high, so 3
                // means it had both levels. High impedance and unknown leave the mask unchanged.
                dump_.levels_seen[change.bit] |=
                    static_cast<std::uint8_t>((level == model::kLevelLow) | ((level == model::kLevelHigh) << 1));
            }
            dump_.samples.push_back(static_cast<std::uint64_t>(time_us), levels_);
        }
        return base::ok_unit();
    }

    // The import's own refusal when the reader stopped for one.
    const std::optional<LoadError>& stopped() const { return stopped_; }
    // Moves the dump out, so it is called once, after the reader has finished without a refusal.
    VcdDump take() { return std::move(dump_); }

private:
    // Stores the exact kind for refused() and returns a refusal, which is what makes the reader
    // end. The refusal itself carries just the sentence.
    VcdRead<base::Unit> stop(LoadErrorKind kind) {
        stopped_ = LoadError{kind, {}, {}};
        return err(VcdRefusal{std::string(stopped_->message())});
    }

    std::uint64_t text_bytes_;
    std::uint64_t allowance_;
    VcdDump dump_;
    // The running level of each bit; it carries over from one chunk to the next, since a dump
    // records changes only.
    std::vector<std::uint8_t> levels_;
    std::optional<LoadError> stopped_;
};

// The window words the refusals it always had its own way; the rest carry the reader's sentence.
std::optional<LoadErrorKind> window_refusal(VcdFault fault) {
    switch (fault) {
        case VcdFault::Unreadable: return LoadErrorKind::VcdUnreadable;
        case VcdFault::MissingDefinitions: return LoadErrorKind::VcdMissingEndDefinitions;
        case VcdFault::NoSignals: return LoadErrorKind::VcdNoSignals;
        case VcdFault::NoSamples: return LoadErrorKind::VcdNoSamples;
        case VcdFault::BadTimestamp: return LoadErrorKind::VcdBadTimestamp;
        case VcdFault::TimestampTooLarge: return LoadErrorKind::VcdTimestampTooLarge;
        case VcdFault::TimestampsNotMonotonic: return LoadErrorKind::VcdTimestampsNotMonotonic;
        case VcdFault::UnknownIdentifier: return LoadErrorKind::VcdUnknownIdentifier;
        case VcdFault::TimescaleMissingUnit: return LoadErrorKind::VcdTimescaleMissingUnit;
        case VcdFault::TimescaleInvalid: return LoadErrorKind::VcdTimescaleInvalid;
        case VcdFault::TimescaleMultiplier: return LoadErrorKind::VcdTimescaleMultiplier;
        case VcdFault::TimescaleUnit: return LoadErrorKind::VcdTimescaleUnit;
        case VcdFault::InvalidVar: return LoadErrorKind::VcdInvalidVar;
        case VcdFault::IdentifierInvalid: return LoadErrorKind::VcdIdentifierInvalid;
        case VcdFault::ReferenceInvalid: return LoadErrorKind::VcdReferenceInvalid;
        case VcdFault::TooManySignals: return LoadErrorKind::VcdTooManySignals;
        // Has no kind of its own, so the function returns nothing and refused() falls back on
        // VcdRefused with the reader's text.
        case VcdFault::Other: break;
    }
    return std::nullopt;
}

LoadError refused(const StoreBuilder& builder, const VcdRefusal& refusal) {
    // Asked first, because the refusal made by stop() sets no fault and would not tell which of
    // the builder's limits was reached.
    if (builder.stopped()) return *builder.stopped();
    if (const auto kind = window_refusal(refusal.fault)) return LoadError{*kind, {}, {}};
    return LoadError{LoadErrorKind::VcdRefused, refusal.text, {}};
}

}  // namespace

// The product is formed in 128 bits and held at the 64-bit maximum; a wrapped result could look
// small and pass the comparison with the allowance.
std::uint64_t vcd_held_bytes(std::uint64_t samples, std::size_t variables) {
    const unsigned __int128 bytes = static_cast<unsigned __int128>(samples) * (variables + kVcdSampleBytes);
    return bytes > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(bytes);
}

std::uint64_t vcd_held_allowance(std::uint64_t text_bytes) {
    // Grows in step with the text from a fixed base up to a fixed ceiling. The ceiling is applied
    // before narrowing, so the cast receives a bounded value.
    const unsigned __int128 allowed = static_cast<unsigned __int128>(text_bytes) * kVcdHeldPerTextByte + kVcdHeldBaseBytes;
    return static_cast<std::uint64_t>(std::min<unsigned __int128>(allowed, kVcdMaxHeldBytes));
}

Result<VcdDump, LoadError> parse_vcd_text(std::string_view text) {
    StoreBuilder builder(text.size());
    if (auto read = read_vcd_text(text, builder, VcdDialect::Window); !read) return err(refused(builder, read.error()));
    return builder.take();
}

model::LoadedWaveform build_vcd_waveform(VcdDump dump, const std::string& file_name) {
    const auto& decls = dump.declarations;
    const std::size_t n = decls.size();
    std::vector<std::uint8_t> seen = std::move(dump.levels_seen);
    // A dump whose masks do not fit its declarations gets them worked out again from the rows. The
    // inner bound copes with rows narrower or wider than the declarations.
    if (seen.size() != n) {
        seen.assign(n, 0);
        for (std::size_t row = 0; row < dump.samples.size(); ++row) {
            const auto levels = dump.samples.levels(row);
            for (std::size_t i = 0; i < std::min(n, levels.size()); ++i)
                seen[i] |= static_cast<std::uint8_t>((levels[i] == model::kLevelLow) | ((levels[i] == model::kLevelHigh) << 1));
        }
    }
    auto seen_low = [&](std::size_t i) { return (seen[i] & 1) != 0; };
    auto seen_high = [&](std::size_t i) { return (seen[i] & 2) != 0; };
    std::unordered_map<std::string, std::size_t> name_counts;
    for (const auto& d : decls) ++name_counts[d.reference];
    bool any_toggles = false;
    // A variable counts as toggling only if it was both low and high at some time; going from low
    // to high impedance is not enough.
    for (std::size_t i = 0; i < n; ++i) any_toggles = any_toggles || (seen_low(i) && seen_high(i));

    model::LoadedWaveform out;
    model::JtagDevice& device = out.device;
    device.id = "vcd-import-" + file_name;
    device.name = "Loaded VCD: " + file_name;
    device.manufacturer = "VCD";
    device.part_number = "VCD-SCALAR";
    device.bsr_length = static_cast<std::uint32_t>(n);
    device.ir_length = 0;
    // The dump must hold at least one sample: with none, the subtraction would wrap and there
    // would be no last row to read.
    const std::size_t last_row = dump.samples.size() - 1;
    const auto last_levels = dump.samples.levels(last_row);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& d = decls[i];
        // A name used more than once gets its identifier added: two variables called "clk" with
        // identifiers "a" and "b" show as "clk [a]" and "clk [b]".
        const std::string display =
            name_counts[d.reference] > 1 ? d.reference + " [" + d.identifier + "]" : d.reference;
        const bool control = base::equals_ascii_nocase(d.reference, "ctl");
        model::Pin pin;
        pin.id = "vcd-" + d.identifier;
        pin.name = display;
        pin.number = "";
        pin.port = display;
        pin.direction = model::PinDirection::Bidir;
        // The pin starts with its level from the last row, reduced to the two low bits before the
        // cast.
        pin.value = static_cast<model::LogicState>(last_levels[i] & 3);
        pin.drive.reset();
        pin.bsr_cell = d.bsr_cell;
        pin.bsr_function = control ? "control" : "vcd_scalar";
        pin.display_order = static_cast<std::uint32_t>(i);
        // If anything toggles, only toggling variables are shown, which hides constant lines. If
        // nothing does, that rule would leave an empty view, so everything except "ctl" is shown.
        pin.visible = any_toggles ? (seen_low(i) && seen_high(i)) : !control;
        device.pins.push_back(std::move(pin));
        out.signal_pins.push_back(i);
    }
    // One segment spans the first to the last sample. Its times are read before the next statement
    // moves the rows away.
    out.segments.push_back(model::CaptureSegment{dump.samples.time_us(0), dump.samples.time_us(last_row), std::nullopt});
    out.rows = std::move(dump.samples);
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
    // Refusing an empty file here also keeps the progress calculation below from dividing by zero.
    if (size == 0 || size > kVcdMaxFileBytes) return refuse(LoadErrorKind::VcdSizeOutOfRange);

    std::optional<LoadError> source_error;
    std::uint64_t read = 0;
    const VcdByteSource source = [&](std::span<char> into) -> VcdRead<std::size_t> {
        for (;;) {
            const std::size_t got = std::fread(into.data(), 1, std::min(into.size(), kReadSize), file.get());
            // Zero bytes without the error flag is the normal end of the file and is passed on to
            // the reader as 0.
            if (got == 0 && std::ferror(file.get())) {
                if (errno == EINTR) {
                    // The flag has to be cleared before the retry, or the later end of the file
                    // would be taken for a read error.
                    std::clearerr(file.get());
                    continue;
                }
                source_error = LoadError{LoadErrorKind::VcdUnreadable, {}, std::system_category().message(errno)};
                return err(VcdRefusal{source_error->message()});
            }
            read += got;
            if (read > kVcdMaxFileBytes) {  // it grew while read
                source_error = LoadError{LoadErrorKind::VcdSizeOutOfRange, {}, {}};
                return err(VcdRefusal{source_error->message()});
            }
            // Capped at the size measured on opening, so a file that grows cannot push the figure
            // past its range: half the bytes give 1 + 45 = 46, all of them 1 + 91 = 92.
            const std::uint64_t counted = std::min(read, size);
            progress.report(static_cast<std::uint8_t>(std::min<std::uint64_t>(1 + counted * 91 / size, 92)));
            return got;
        }
    };
    StoreBuilder builder(size);
    if (auto parsed = read_vcd(source, builder, VcdDialect::Window); !parsed) {
        // A failure of the source also reaches this point as a refusal, so the stored error is
        // preferred: it has the kind and, for a read error, the system's description.
        if (source_error) return err(std::move(*source_error));
        return err(refused(builder, parsed.error()));
    }
    file.reset();
    // Reported only if progress stands at 93 or below, so the figure does not step back.
    if (progress.last() <= 93) progress.report(94);
    const auto name = path.filename();
    std::string file_name = name.string();
    // The name goes into the device id and the visible titles, so a missing name or one that is
    // not valid UTF-8 is replaced by a fixed one.
    if (name.empty() || !base::is_valid_utf8(file_name)) file_name = "waveform.vcd";
    model::LoadedWaveform loaded = build_vcd_waveform(builder.take(), file_name);
    progress.report(100);
    return loaded;
}

}  // namespace qv::formats::vcd
