#pragma once
// Reads a native recording (the compressed form or the legacy plain JSON) into the converter's
// waveform, keeping times exact in femtoseconds and the format's members for a native output.
// The text is read as it is inflated, never whole: the signal count refuses as the elements
// arrive, and members the format does not define are skipped unread.

#include "convert/conversion_error.h"
#include "convert/conversion_stream.h"
#include "convert/converted_waveform.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

namespace qv::convert {

Converted<ConvertedWaveform> import_native_for_conversion(std::string_view bytes);

// A recording's bytes from its start: fills the span, 0 at the end.
using NativeByteRead = std::function<Converted<std::size_t>(std::span<char>)>;
// Starts a new read of the recording from its start; each pass calls it once.
using OpenNativeBytes = std::function<Converted<NativeByteRead>()>;

// Whether the sink writes a native recording, which carries each sample's own members (its
// index and drives) from a native source.
enum class NativeMembers : std::uint8_t { Kept, Dropped };

// Hands a recording to `sink` without holding its samples, checked as the whole read checks them
// and refused with its sentences. With its samples' own members kept, in two passes: the first
// keeps all but the samples (the head, the exact times, the VCD unit) and counts them, the second
// hands them on a chunk at a time. Without them, in one pass that keeps the samples aside as
// their states' changes, then hands them on. What is kept aside waits in a scratch file in
// `spool_folder` (in memory when it is empty, where only the exact times are kept aside). A
// recording whose head follows its samples is read whole, within the whole read's budget.
Converted<base::Unit> stream_native_for_conversion(const OpenNativeBytes& open, ConversionSink& sink,
                                                   const std::filesystem::path& spool_folder,
                                                   NativeMembers members = NativeMembers::Kept);

}  // namespace qv::convert
