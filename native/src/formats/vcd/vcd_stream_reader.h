#pragma once
// The one VCD reader, strict and streaming: exact femtosecond times, one signal per bit (vectors
// expanded most significant bit first, scopes joined into names with '.', aliases sharing values),
// 0/1/X/Z kept apart, real variables set aside by name, and a refusal, never a rounding or a guess,
// for what it cannot hold exactly. The text is taken from a byte source piece by piece and the
// value changes go to a sink in time order, a bounded chunk at a time, so neither the reader nor
// its sink needs the whole text or the whole parse in memory.

#include "base/integer_text.h"
#include "base/result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::formats::vcd {

using base::u128;

// What went wrong, for a user of the reader that words its refusals itself.
enum class VcdFault : std::uint8_t {
    Other,
    Unreadable,          // not UTF-8, or the byte source failed
    MissingDefinitions,  // the text ended before $enddefinitions
    NoSignals,           // $enddefinitions with no digital variable declared
    NoSamples,           // nothing to sample after the definitions
    BadTimestamp,
    TimestampTooLarge,
    TimestampsNotMonotonic,
    UnknownIdentifier,
    TimescaleMissingUnit,
    TimescaleInvalid,
    TimescaleMultiplier,
    TimescaleUnit,
    InvalidVar,
    IdentifierInvalid,
    ReferenceInvalid,
    TooManySignals,
};

// Why a dump was refused: one sentence, naming the line and token where a number was wrong.
struct VcdRefusal {
    std::string text;
    VcdFault fault = VcdFault::Other;
};
template <typename T>
using VcdRead = Result<T, VcdRefusal>;

// One bit of a declared variable: what the reader delivers values for.
struct VcdBit {
    std::string name;        // scopes and reference joined by '.', "[index]" after a vector's bits
    std::string reference;   // the variable's own name, without scopes or leading backslashes
    std::string identifier;  // the identifier code the dump changes it by
    std::optional<std::int64_t> index;  // the bit's index, for a vector or a declared range
    std::size_t declaration = 0;        // which $var declared it, in order
    bool alias = false;                 // an earlier $var already declared its identifier
};

struct VcdHeader {
    std::vector<VcdBit> bits;
    u128 fs_per_tick = 1;
    // The exact names this program's own writer stores beside the declarations, one per bit.
    std::optional<std::vector<std::string>> name_map;
    bool vector_declared = false;
    // The real variables, by scoped name in declaration order; their values are read and dropped.
    std::vector<std::string> real_variables;
};

struct VcdChange {
    std::uint32_t bit;
    char state;  // '0', '1', 'x' or 'z'
};

// Where the two users of a dump want different rules. The converter's stays exact and refuses
// what it would have to guess; the window keeps what a person loading a dump expects to see:
// - no $timescale means 1 microsecond per tick, and a later $timescale replaces an earlier one;
// - an equal timestamp starts a sample of its own at the same time;
// - a signal changed twice at one timestamp keeps its last value;
// - values before the first timestamp are the starting levels of its sample;
// - a dump with timestamps but no values still has its samples;
// - unknown header directives and unbalanced scopes are passed over, timescale units read in any case;
// - identifiers over 128 bytes and names over 512 bytes are refused.
enum class VcdDialect : std::uint8_t { Converter, Window };

// Samples in time order: every timestamp of the dump is one sample, holding the changes made at it.
// Values set before the first timestamp belong to time 0.
struct VcdChunk {
    std::vector<u128> times_fs;       // strictly increasing, across chunks too (the window's: never decreasing)
    std::vector<std::uint32_t> ends;  // per sample: the end of its changes in `changes`
    std::vector<VcdChange> changes;
};

class VcdSink {
public:
    virtual ~VcdSink() = default;
    // Once, after $enddefinitions; a refusal ends the read.
    virtual VcdRead<base::Unit> header(const VcdHeader& header) = 0;
    // In time order; the chunk is reused after the call returns.
    virtual VcdRead<base::Unit> samples(const VcdChunk& chunk) = 0;
};

// Fills the span from the front and says how many bytes it gave; 0 only at the end.
using VcdByteSource = std::function<VcdRead<std::size_t>(std::span<char> into)>;

// A chunk is handed on once it holds this many changes, at the end of a sample.
inline constexpr std::size_t kVcdChunkChanges = 1 << 16;
inline constexpr std::size_t kVcdMaxBits = 20'000;
inline constexpr std::size_t kVcdWindowMaxIdentifierBytes = 128;
inline constexpr std::size_t kVcdWindowMaxReferenceBytes = 512;

VcdRead<base::Unit> read_vcd(const VcdByteSource& source, VcdSink& sink, VcdDialect dialect = VcdDialect::Converter);
VcdRead<base::Unit> read_vcd_text(std::string_view text, VcdSink& sink, VcdDialect dialect = VcdDialect::Converter);

// Femtoseconds of one unit: s, ms, us, ns, ps, fs.
VcdRead<u128> vcd_time_unit_fs(std::string_view unit);

inline constexpr std::string_view kVcdNameMapTag = "QM_NAMES_BASE64";

}  // namespace qv::formats::vcd
