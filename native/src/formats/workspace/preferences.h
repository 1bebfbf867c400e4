#pragma once
// The two preference records a workspace carries: how the waveform view and the capture history
// behave, and how the serial terminal opens. Plain values as read or about to be written; the
// application brings them into range when it applies them.

#include "base/json/json_events.h"
#include "base/json/json_writer.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qv::formats::workspace {

// Stored by name: "auto_disk", "disk_always", "memory_only".
enum class HistoryStorageMode : std::uint8_t { AutoDisk = 0, DiskAlways = 1, MemoryOnly = 2 };
// Stored by name: "cr_lf", "lf", "cr", "none".
enum class LineEnding : std::uint8_t { CrLf = 0, Lf = 1, Cr = 2, None = 3 };

std::string_view storage_mode_name(HistoryStorageMode mode);
std::optional<HistoryStorageMode> storage_mode_from_name(std::string_view name);
std::string_view line_ending_name(LineEnding ending);
std::optional<LineEnding> line_ending_from_name(std::string_view name);

inline constexpr double kWaveformMicrosPerDivWhenAbsent = 10'000.0;

struct WaveformPreferences {
    std::uint64_t scale_index = 6;
    // 0.0 when an object leaves the key out; the whole-record default is 10 ms (see WorkspaceFile).
    double micros_per_div = 0.0;
    bool follow_tail = true;
    bool show_input_trace = true;
    bool show_output_trace = true;
    HistoryStorageMode history_storage_mode = HistoryStorageMode::AutoDisk;
    // Read for older files and never used or written.
    std::uint64_t recording_point_limit = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t ram_buffer_mib = 512;
    std::uint64_t storage_limit_gib = 10;
    bool preserve_previous_scans = true;

    friend bool operator==(const WaveformPreferences&, const WaveformPreferences&) = default;
};

struct TerminalPreferences {
    std::uint32_t baud_rate = 115'200;
    bool macro_enabled = true;
    bool tera_term_compatible = true;
    std::string macro_text;
    LineEnding line_ending = LineEnding::CrLf;
    bool show_timestamps = false;
    bool local_echo = false;

    friend bool operator==(const TerminalPreferences&, const TerminalPreferences&) = default;
};

// Readers of one record's value (an object with snake_case keys or their listed aliases, or an
// array of the values in field order); null and other kinds of value are refused.
std::unique_ptr<base::json::ValueReader> make_waveform_preferences_reader(WaveformPreferences* out);
std::unique_ptr<base::json::ValueReader> make_terminal_preferences_reader(TerminalPreferences* out);

// Writers of one record as an object, snake_case keys only, recording_point_limit left out.
// A time per division that is not finite is written as 0.0: a load replaces both alike by the
// ladder entry of the scale index, and the file stays readable (JSON has no infinity).
void write_waveform_preferences(base::json::JsonWriter& writer, const WaveformPreferences& prefs);
void write_terminal_preferences(base::json::JsonWriter& writer, const TerminalPreferences& prefs);

// The shortest text that reads back to the same double, always with a fraction or an exponent
// (10000.0, 1e+300). The value must be finite.
std::string finite_number_text(double value);

}  // namespace qv::formats::workspace
