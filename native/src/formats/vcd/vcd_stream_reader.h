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

// Why a dump was refused: one sentence, naming the line and token where a number was wrong.
struct VcdRefusal {
    std::string text;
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

// Samples in time order: every timestamp of the dump is one sample, holding the changes made at it.
// Values set before the first timestamp belong to time 0.
struct VcdChunk {
    std::vector<u128> times_fs;       // strictly increasing, across chunks too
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

VcdRead<base::Unit> read_vcd(const VcdByteSource& source, VcdSink& sink);
VcdRead<base::Unit> read_vcd_text(std::string_view text, VcdSink& sink);

// Femtoseconds of one unit: s, ms, us, ns, ps, fs.
VcdRead<u128> vcd_time_unit_fs(std::string_view unit);

inline constexpr std::string_view kVcdNameMapTag = "QM_NAMES_BASE64";

}  // namespace qv::formats::vcd
