#include "formats/workspace/preferences.h"

#include "base/json/json_record_reader.h"
#include "formats/workspace/record_fields.h"

#include <array>
#include <charconv>
#include <cmath>

namespace qv::formats::workspace {
namespace {

using base::json::FieldSpec;
using base::json::RecordReader;
using base::json::RecordShape;
using base::json::ValueReader;

constexpr std::array<std::string_view, 3> kStorageModeNames = {"auto_disk", "disk_always", "memory_only"};
constexpr std::array<std::string_view, 4> kLineEndingNames = {"cr_lf", "lf", "cr", "none"};

using W = WaveformPreferences;
const FieldSpec<W> kWaveformFields[] = {
    {"scale_index", "scaleIndex", [](W& r) { return base::json::read_u64(&r.scale_index); }},
    {"micros_per_div", "microsPerDiv", [](W& r) { return read_f64(&r.micros_per_div); }},
    {"follow_tail", "followTail", [](W& r) { return base::json::read_bool(&r.follow_tail); }},
    {"show_input_trace", "showInputTrace", [](W& r) { return base::json::read_bool(&r.show_input_trace); }},
    {"show_output_trace", "showOutputTrace", [](W& r) { return base::json::read_bool(&r.show_output_trace); }},
    {"history_storage_mode", "historyStorageMode",
     [](W& r) -> std::unique_ptr<ValueReader> {
         return std::make_unique<NamedVariantReader<HistoryStorageMode>>(&r.history_storage_mode, storage_mode_from_name);
     }},
    {"recording_point_limit", "recordingPointLimit", [](W& r) { return base::json::read_u64(&r.recording_point_limit); }},
    {"ram_buffer_mib", "ramBufferMiB", [](W& r) { return base::json::read_u64(&r.ram_buffer_mib); }},
    {"storage_limit_gib", "storageLimitGiB", [](W& r) { return base::json::read_u64(&r.storage_limit_gib); }},
    {"preserve_previous_scans", "preservePreviousScans",
     [](W& r) { return base::json::read_bool(&r.preserve_previous_scans); }},
};
const RecordShape<W> kWaveformShape{"WaveformPreferences", kWaveformFields, 0};

using T = TerminalPreferences;
const FieldSpec<T> kTerminalFields[] = {
    {"baud_rate", "baudRate", [](T& r) { return base::json::read_u32(&r.baud_rate); }},
    {"macro_enabled", "macroEnabled", [](T& r) { return base::json::read_bool(&r.macro_enabled); }},
    {"tera_term_compatible", "teraTermCompatible", [](T& r) { return base::json::read_bool(&r.tera_term_compatible); }},
    {"macro_text", "macroText", [](T& r) { return base::json::read_text(&r.macro_text); }},
    {"line_ending", "",
     [](T& r) -> std::unique_ptr<ValueReader> {
         return std::make_unique<NamedVariantReader<LineEnding>>(&r.line_ending, line_ending_from_name);
     }},
    {"show_timestamps", "", [](T& r) { return base::json::read_bool(&r.show_timestamps); }},
    {"local_echo", "", [](T& r) { return base::json::read_bool(&r.local_echo); }},
};
const RecordShape<T> kTerminalShape{"TerminalPreferences", kTerminalFields, 0};

template <typename Enum, std::size_t N>
std::optional<Enum> from_names(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name) return static_cast<Enum>(i);
    }
    return std::nullopt;
}

}  // namespace

std::string_view storage_mode_name(HistoryStorageMode mode) { return kStorageModeNames.at(static_cast<std::size_t>(mode)); }
std::optional<HistoryStorageMode> storage_mode_from_name(std::string_view name) {
    return from_names<HistoryStorageMode>(kStorageModeNames, name);
}
std::string_view line_ending_name(LineEnding ending) { return kLineEndingNames.at(static_cast<std::size_t>(ending)); }
std::optional<LineEnding> line_ending_from_name(std::string_view name) {
    return from_names<LineEnding>(kLineEndingNames, name);
}

std::unique_ptr<ValueReader> make_waveform_preferences_reader(WaveformPreferences* out) {
    return std::make_unique<RecordReader<W>>(kWaveformShape, false, [out](std::optional<W> r) { *out = std::move(*r); });
}

std::unique_ptr<ValueReader> make_terminal_preferences_reader(TerminalPreferences* out) {
    return std::make_unique<RecordReader<T>>(kTerminalShape, false, [out](std::optional<T> r) { *out = std::move(*r); });
}

std::string finite_number_text(double value) {
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string text(buffer.data(), ec == std::errc{} ? end : buffer.data());
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
}

void write_waveform_preferences(base::json::JsonWriter& writer, const WaveformPreferences& prefs) {
    writer.begin_object();
    writer.key("scale_index");
    writer.u64_value(prefs.scale_index);
    writer.key("micros_per_div");
    writer.raw_value(finite_number_text(std::isfinite(prefs.micros_per_div) ? prefs.micros_per_div : 0.0));
    writer.key("follow_tail");
    writer.bool_value(prefs.follow_tail);
    writer.key("show_input_trace");
    writer.bool_value(prefs.show_input_trace);
    writer.key("show_output_trace");
    writer.bool_value(prefs.show_output_trace);
    writer.key("history_storage_mode");
    writer.string_value(storage_mode_name(prefs.history_storage_mode));
    writer.key("ram_buffer_mib");
    writer.u64_value(prefs.ram_buffer_mib);
    writer.key("storage_limit_gib");
    writer.u64_value(prefs.storage_limit_gib);
    writer.key("preserve_previous_scans");
    writer.bool_value(prefs.preserve_previous_scans);
    writer.end_object();
}

void write_terminal_preferences(base::json::JsonWriter& writer, const TerminalPreferences& prefs) {
    writer.begin_object();
    writer.key("baud_rate");
    writer.u64_value(prefs.baud_rate);
    writer.key("macro_enabled");
    writer.bool_value(prefs.macro_enabled);
    writer.key("tera_term_compatible");
    writer.bool_value(prefs.tera_term_compatible);
    writer.key("macro_text");
    writer.string_value(prefs.macro_text);
    writer.key("line_ending");
    writer.string_value(line_ending_name(prefs.line_ending));
    writer.key("show_timestamps");
    writer.bool_value(prefs.show_timestamps);
    writer.key("local_echo");
    writer.bool_value(prefs.local_echo);
    writer.end_object();
}

}  // namespace qv::formats::workspace
