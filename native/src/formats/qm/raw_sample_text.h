#pragma once
// One recording sample read straight from the document text in the form the writer gives it:
// {"index":N,"time_ms":T,"values":{...},"drives":{...}}, members in any order, "drives"
// optional. Only what the event reader would read to the very same record is taken; any other
// shape, escape, number or literal is left to that reader, which also words the refusals.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/qm/recording_document.h"

namespace qv::formats::qm {

struct SignalKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

// Signal key -> positions of the signals that carry it (two signals may share one).
using SignalKeyIndex = std::unordered_map<std::string, std::vector<std::uint32_t>, SignalKeyHash, std::equal_to<>>;

// One key of a level map as the last map listed it: its signals (none for a key no signal
// carries) and `"key":` as the writer puts it, matched as bytes.
struct OrderedKey {
    const SignalKeyIndex::value_type* entry = nullptr;
    std::string quoted;
    std::uint32_t first_signal = 0;  // the entry's first signal, and whether it has no other
    bool one_signal = false;
};

// The keys of the last "values" and "drives" maps read, in order: samples list their keys in
// the same order, so the next map's keys are matched without hashing.
struct SampleKeyOrder {
    std::vector<OrderedKey> values;
    std::vector<OrderedKey> drives;
};

struct RawSampleExtent {
    std::size_t length = 0;   // bytes of the element
    bool has_drives = false;  // it held a "drives" map
};

// Reads the element at the start of `text` into `out`, its level maps dense over
// `signal_count` signals through `index`; none when it is not of that form or does not end
// inside `text`.
std::optional<RawSampleExtent> read_raw_sample(std::string_view text, const SignalKeyIndex& index,
                                           std::size_t signal_count, RecordingSample& out, SampleKeyOrder& order);

}  // namespace qv::formats::qm
