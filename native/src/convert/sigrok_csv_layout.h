#pragma once
// How a CSV table written by libsigrok's CSV output (PulseView's export, `sigrok-cli -O csv`)
// gives its times and channel names: comment lines first, then a header whose time column names
// its unit ("microseconds", ...), or "samples" or "Time" whose unit follows from the sample rate
// in the comments; the channels are named in the header or, where it says only "logic", in the
// channel list comment.

#include "convert/conversion_error.h"
#include "convert/integer_text.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::convert {

// A time in the file is `value * fs_per_unit / divisor` femtoseconds, kept only when exact.
struct CsvTimeScale {
    u128 fs_per_unit = 1;
    u128 divisor = 1;
};

// The scale of a time column headed `name`, when it is one libsigrok writes; nothing when it is
// not. `comments` are the comment lines before the header, their ';' included.
std::optional<Converted<CsvTimeScale>> sigrok_time_scale(std::string_view name, std::span<const std::string_view> comments);
// True when the header is libsigrok's without a time column (its first column is a channel).
bool sigrok_header_without_time(std::string_view first_name, std::span<const std::string_view> comments);
// The channel names: `header_names`, or the channel list comment's names when the header gives
// only the channels' kind and the list is as long.
std::vector<std::string> sigrok_channel_names(std::vector<std::string> header_names, std::span<const std::string_view> comments);

}  // namespace qv::convert
