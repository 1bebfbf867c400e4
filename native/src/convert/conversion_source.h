#pragma once
// A conversion's source file read as a stream: the reader its extension names hands the header
// and then the samples, a chunk at a time, to a sink.

#include "convert/conversion_error.h"
#include "convert/conversion_stream.h"
#include "convert/native_conversion_reader.h"

#include <atomic>
#include <filesystem>
#include <string_view>

namespace qv::convert {

// Reads the file at `path` into `sink`; `vcd_name_filter` applies to a VCD source only. What a
// source must keep aside while it streams (a native recording's exact times, and its samples
// when `members` drops their own members) goes to a scratch file in `spool_folder`, or stays in
// memory when it is empty. Once `stop` is set, the next read of the file fails with
// kStoppedText, so that the program can exit without waiting for a long pass.
Converted<base::Unit> read_conversion_stream(const std::filesystem::path& path, std::string_view vcd_name_filter,
                                             ConversionSink& sink, const std::filesystem::path& spool_folder = {},
                                             const std::atomic<bool>* stop = nullptr,
                                             NativeMembers members = NativeMembers::Kept);

// A whole checked pass that keeps only the header, the counts and the first and last time.
Converted<ConversionSummary> read_conversion_summary(const std::filesystem::path& path, std::string_view vcd_name_filter,
                                                     const std::atomic<bool>* stop = nullptr);

inline constexpr std::string_view kStoppedText = "The conversion was stopped";

}  // namespace qv::convert
