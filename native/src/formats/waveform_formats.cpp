/*
 * Keeps one row per waveform format and answers lookups by id, by file name and by agent key from
 * that single table. The small adapters above the table give each format's reader or writer the
 * common signature, so a caller can go through the row's function pointer without knowing the
 * format. A null pointer in a row means that direction does not exist, so callers test it before
 * the call. The path lookup goes through the rows in order and the first match wins.
 */
#include "formats/waveform_formats.h"

#include <array>

#include "base/ascii_text.h"
#include "formats/csv/csv_writer.h"
#include "formats/qm/recording_load.h"
#include "formats/qm/recording_writer.h"
#include "formats/vcd/vcd_reader.h"
#include "formats/vcd/vcd_writer.h"

namespace qv::formats {

namespace {

// The extension arrays need static storage: the table rows hold spans into them, not copies.
constexpr std::array<std::string_view, 1> kNativeExtensions = {"qm"};
constexpr std::array<std::string_view, 3> kLegacyExtensions = {"qmwave", "qmrecording", "json"};
constexpr std::array<std::string_view, 1> kVcdExtensions = {"vcd"};
constexpr std::array<std::string_view, 1> kCsvExtensions = {"csv"};
// The converter reads both forms under either name and writes the native form under both.
constexpr std::array<std::string_view, 2> kNativeConverterExtensions = {"qm", "qmwave"};

// Native and legacy recordings share one reader: the file's first bytes tell them apart.
Result<model::LoadedWaveform, LoadError> read_recording(const std::filesystem::path& path,
                                                        const std::optional<model::JtagDevice>& current_device,
                                                        LoadProgress& progress, const RecordingLoadLimits& limits) {
    return qm::read_recording_file(path, current_device, progress, limits);
}

// The device and the limits stay unnamed because the VCD reader takes neither; they are there only
// to fit WaveformReader.
Result<model::LoadedWaveform, LoadError> read_vcd(const std::filesystem::path& path,
                                                  const std::optional<model::JtagDevice>&, LoadProgress& progress,
                                                  const RecordingLoadLimits&) {
    return vcd::read_vcd_file(path, progress);
}

// A function pointer carries no default arguments, so this wrapper supplies them: an existing
// target is replaced and nothing runs between chunks.
Status<SaveError> write_vcd(const std::filesystem::path& path, const model::LoadedWaveform& waveform) {
    return vcd::write_vcd_file(path, waveform.device, waveform.samples);
}

// Only the device and the samples are handed on; the waveform's segments and source do not reach
// the CSV writer.
Status<SaveError> write_csv(const std::filesystem::path& path, const model::LoadedWaveform& waveform) {
    return csv::write_csv_file(path, waveform.device, waveform.samples);
}

// Rows are filled by position in the field order of WaveformFormat, so a field added in the middle
// of the struct shifts every value after it. The recording row stays first because waveform_format
// falls back to it.
const std::array<WaveformFormat, 4> kFormats = {{
    {WaveformFormatId::NativeRecording, "qm", "Quellmar recording", "QM",
     "the device, its pins' levels and drives, capture segments; the converter's exact femtosecond times beside them",
     kNativeExtensions, kNativeConverterExtensions, SaveDialogFilter{"Quellmar .QM waveform", "qm"}, false,
     read_recording, qm::write_recording_file},
    {WaveformFormatId::LegacyRecording, "legacy_recording", "Legacy Quellmar waveform", "QM",
     "the device, its pins' levels and drives, capture segments", kLegacyExtensions, {}, std::nullopt, false, read_recording, nullptr},
    {WaveformFormatId::Vcd, "vcd", "Value Change Dump", "VCD",
     "one signal per bit, 0/1/X/Z at exact times; real variables are set aside", kVcdExtensions, kVcdExtensions,
     SaveDialogFilter{"Value Change Dump", "vcd"}, true, read_vcd, write_vcd},
    {WaveformFormatId::Csv, "csv", "CSV", "CSV", "a time column and one column per signal, 0/1/X/Z", kCsvExtensions,
     kCsvExtensions, SaveDialogFilter{"CSV report", "csv"}, true, nullptr, write_csv},
}};

}  // namespace

std::span<const WaveformFormat> waveform_formats() { return kFormats; }

const WaveformFormat& waveform_format(WaveformFormatId id) {
    for (const WaveformFormat& format : kFormats)
        if (format.id == id) return format;
    return kFormats.front();  // every id has a row; the table test checks it
}

// For "scan.v2.csv" the last dot is at 7 of 11 characters, so the text from 8 on, "csv", is
// returned. Its case is kept; the caller compares without regard to case.
std::optional<std::string> file_name_extension(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
    return name.substr(dot + 1);
}

// Goes by the main window's extensions, not the converter's, so "a.qmwave" finds the legacy row.
// The row found may have no reader, as with CSV.
const WaveformFormat* waveform_format_for_path(const std::filesystem::path& path) {
    const auto extension = file_name_extension(path);
    if (!extension) return nullptr;
    for (const WaveformFormat& format : kFormats)
        for (const std::string_view known : format.extensions)
            if (base::equals_ascii_nocase(*extension, known)) return &format;
    return nullptr;
}

// The key must match exactly, case included. "qm" gives null although it has a row, because that
// row is not open to agents.
const WaveformFormat* agent_export_format(std::string_view key) {
    for (const WaveformFormat& format : kFormats)
        if (format.agent_export && format.key == key) return &format;
    return nullptr;
}

}  // namespace qv::formats
