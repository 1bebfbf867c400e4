/*
 * Turns the waveform and terminal preference records into JSON objects and back, driven by one
 * field table per record. Each table entry pairs a key with a function that makes a reader aimed
 * at that member and, for the fields that are saved, a function that writes it. Reading and
 * writing go through the same shape, so a key is spelled once for both directions. The
 * enumerations travel as names, looked up in arrays whose positions are the enumerator values.
 */
#include "formats/workspace/preferences.h"

#include "base/json/json_record_writer.h"
#include "formats/workspace/record_fields.h"

#include <array>
#include <charconv>
#include <cmath>

namespace qv::formats::workspace {
namespace {

namespace json = base::json;

// The position is the enumerator's numeric value, so the names must stay in the order of
// HistoryStorageMode: "memory_only" at 2 is MemoryOnly. Reordering them would silently change what
// saved files mean.
constexpr std::array<std::string_view, 3> kStorageModeNames = {"auto_disk", "disk_always", "memory_only"};
constexpr std::array<std::string_view, 4> kLineEndingNames = {"cr_lf", "lf", "cr", "none"};

using W = WaveformPreferences;
// The order of the entries is also the order of the values in the array form, so a field that is
// no longer written keeps its place; removing it would shift the values after it.
const json::FieldSpec<W> kWaveformFields[] = {
    {"scale_index", "scaleIndex", [](W& r) { return json::read_u64(&r.scale_index); }, json::write_member<&W::scale_index>},
    {"micros_per_div", "microsPerDiv", [](W& r) { return read_f64(&r.micros_per_div); },
     [](json::JsonWriter& writer, std::string_view key, const W& r) {
         // raw_value puts the text in as it stands, so it has to be a valid JSON number already.
         // The check swaps NaN and infinities for 0.0 before finite_number_text, which accepts
         // finite values only.
         writer.key(key);
         writer.raw_value(finite_number_text(std::isfinite(r.micros_per_div) ? r.micros_per_div : 0.0));
     }},
    {"follow_tail", "followTail", [](W& r) { return json::read_bool(&r.follow_tail); }, json::write_member<&W::follow_tail>},
    {"show_input_trace", "showInputTrace", [](W& r) { return json::read_bool(&r.show_input_trace); },
     json::write_member<&W::show_input_trace>},
    {"show_output_trace", "showOutputTrace", [](W& r) { return json::read_bool(&r.show_output_trace); },
     json::write_member<&W::show_output_trace>},
    {"history_storage_mode", "historyStorageMode", read_named_member<W, &W::history_storage_mode, storage_mode_from_name>,
     write_named_member<W, &W::history_storage_mode, storage_mode_name>},
    // Read from earlier files, never written.
    {"recording_point_limit", "recordingPointLimit", [](W& r) { return json::read_u64(&r.recording_point_limit); }},
    {"ram_buffer_mib", "ramBufferMiB", [](W& r) { return json::read_u64(&r.ram_buffer_mib); },
     json::write_member<&W::ram_buffer_mib>},
    {"storage_limit_gib", "storageLimitGiB", [](W& r) { return json::read_u64(&r.storage_limit_gib); },
     json::write_member<&W::storage_limit_gib>},
    {"preserve_previous_scans", "preservePreviousScans",
     [](W& r) { return json::read_bool(&r.preserve_previous_scans); }, json::write_member<&W::preserve_previous_scans>},
};
const json::RecordShape<W> kWaveformShape{"WaveformPreferences", kWaveformFields, 0};

using T = TerminalPreferences;
// Entries with an empty second name have no camelCase spelling and are read under their snake_case
// key alone.
const json::FieldSpec<T> kTerminalFields[] = {
    {"baud_rate", "baudRate", [](T& r) { return json::read_u32(&r.baud_rate); }, json::write_member<&T::baud_rate>},
    {"macro_enabled", "macroEnabled", [](T& r) { return json::read_bool(&r.macro_enabled); },
     json::write_member<&T::macro_enabled>},
    {"tera_term_compatible", "teraTermCompatible", [](T& r) { return json::read_bool(&r.tera_term_compatible); },
     json::write_member<&T::tera_term_compatible>},
    {"macro_text", "macroText", [](T& r) { return json::read_text(&r.macro_text); }, json::write_member<&T::macro_text>},
    {"line_ending", "", read_named_member<T, &T::line_ending, line_ending_from_name>,
     write_named_member<T, &T::line_ending, line_ending_name>},
    {"show_timestamps", "", [](T& r) { return json::read_bool(&r.show_timestamps); }, json::write_member<&T::show_timestamps>},
    {"local_echo", "", [](T& r) { return json::read_bool(&r.local_echo); }, json::write_member<&T::local_echo>},
};
const json::RecordShape<T> kTerminalShape{"TerminalPreferences", kTerminalFields, 0};

// Looks for an exact, case-sensitive match and turns its position into the enumerator: "lf" is
// found at 1 and gives LineEnding::Lf, while "LF" gives nullopt, which NamedVariantReader reports
// as an unknown variant.
template <typename Enum, std::size_t N>
std::optional<Enum> from_names(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name) return static_cast<Enum>(i);
    }
    return std::nullopt;
}

}  // namespace

// at() throws std::out_of_range for a value without a name, such as one cast from 3, rather than
// reading past the array.
std::string_view storage_mode_name(HistoryStorageMode mode) { return kStorageModeNames.at(static_cast<std::size_t>(mode)); }
std::optional<HistoryStorageMode> storage_mode_from_name(std::string_view name) {
    return from_names<HistoryStorageMode>(kStorageModeNames, name);
}
std::string_view line_ending_name(LineEnding ending) { return kLineEndingNames.at(static_cast<std::size_t>(ending)); }
std::optional<LineEnding> line_ending_from_name(std::string_view name) {
    return from_names<LineEnding>(kLineEndingNames, name);
}

// A waveform object without micros_per_div ends with 0.0, not with the 10'000.0 that WorkspaceFile
// holds when the whole record is absent. The target must stay alive until the reader has finished.
std::unique_ptr<json::ValueReader> make_waveform_preferences_reader(WaveformPreferences* out) {
    return std::make_unique<json::RecordReader<W>>(kWaveformShape, false, json::store_into(out));
}

std::unique_ptr<json::ValueReader> make_terminal_preferences_reader(TerminalPreferences* out) {
    return std::make_unique<json::RecordReader<T>>(kTerminalShape, false, json::store_into(out));
}

std::string finite_number_text(double value) {
    // Without a precision argument to_chars gives the shortest text that round-trips, at most 24
    // characters for a double, so the buffer has room to spare.
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string text(buffer.data(), ec == std::errc{} ? end : buffer.data());
    // A whole number can come out bare: 10000 gains ".0" here and becomes 10000.0, while 1e+300
    // already has an exponent and stays as it is.
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
}

void write_waveform_preferences(json::JsonWriter& writer, const WaveformPreferences& prefs) {
    json::write_record(writer, prefs, kWaveformShape);
}

// Each entry of the terminal table has a writer, so unlike the waveform record this one is written
// with no field left out.
void write_terminal_preferences(json::JsonWriter& writer, const TerminalPreferences& prefs) {
    json::write_record(writer, prefs, kTerminalShape);
}

}  // namespace qv::formats::workspace
