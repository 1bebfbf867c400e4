/*
 * Holds the fixed table that gives each load failure kind its machine-readable code and its
 * English sentence, and hands that table out as a span. Nothing is formatted here: a sentence that
 * needs a detail carries the "{detail}" marker, and the text for it comes from whoever raises the
 * error. Kinds without a marker are complete sentences as they stand. The function at the end is
 * the only way to the table from outside, so codes and wording are changed here, while the kinds
 * and their numbers are declared in the header.
 */
#include "formats/load_error.h"

#include "base/error_table.h"

namespace qv::formats {

using K = LoadErrorKind;
// Rows follow the enum's numeric order without gaps, from FileUnreadable at 0 to VcdRefused at 41,
// so a new kind needs a row at the matching place. Codes are written out by hand and can't be
// derived from the enumerator: VcdMissingEndDefinitions has "vcd_missing_enddefinitions". Since
// callers match on codes, rewording a sentence is harmless to them but changing a code is not.
// Limits such as 20,000 signals are plain text here and don't follow kMaxRecordingSignals if that
// changes. The marker must appear in just those rows whose kind is noted with a detail in the
// enum.
constexpr base::ErrorEntry<K> kVariants[] = {
    {K::FileUnreadable, "file_unreadable", "Unable to read {detail}"},
    {K::HeaderUnreadable, "header_unreadable", "Unable to read waveform header"},
    {K::ExpandsBeyondLimit, "expands_beyond_limit", "Compressed Quellmar waveform expands beyond the {detail} MiB load limit"},
    {K::InvalidCompressedRecording, "invalid_compressed_recording", "Invalid compressed Quellmar waveform"},
    {K::LegacyRewindFailed, "legacy_rewind_failed", "Unable to rewind legacy waveform"},
    {K::InvalidRecordingJson, "invalid_recording_json", "Invalid waveform recording JSON"},
    {K::UnsupportedSchema, "unsupported_schema", "Unsupported waveform schema: {detail}"},
    {K::NoUsableData, "no_usable_data", "Waveform recording contains no usable data"},
    {K::VcdSizeOutOfRange, "vcd_size_out_of_range", "VCD file is empty or exceeds the 256 MiB import limit"},
    {K::VcdUnreadable, "vcd_unreadable", "Unable to read VCD data"},
    {K::VcdMissingEndDefinitions, "vcd_missing_enddefinitions", "VCD is missing $enddefinitions"},
    {K::VcdNoSamples, "vcd_no_samples", "VCD contains no timestamped samples"},
    {K::VcdTooManySignals, "vcd_too_many_signals", "VCD contains more than 20,000 scalar signals"},
    {K::VcdDuplicateIdentifier, "vcd_duplicate_identifier", "VCD contains a duplicate scalar identifier"},
    {K::VcdNoSignals, "vcd_no_signals", "VCD contains no scalar signals"},
    {K::VcdBadTimestamp, "vcd_bad_timestamp", "VCD timestamp is not a non-negative integer"},
    {K::VcdTimestampsNotMonotonic, "vcd_timestamps_not_monotonic", "VCD timestamps are not monotonic"},
    {K::VcdTimestampTooLarge, "vcd_timestamp_too_large", "VCD timestamp is too large"},
    {K::VcdVectorOrRealValue, "vcd_vector_or_real_value", "VCD vector and real values are not supported by this scalar waveform importer"},
    {K::VcdUnknownIdentifier, "vcd_unknown_identifier", "VCD value references an unknown identifier"},
    {K::VcdTimescaleMissingUnit, "vcd_timescale_missing_unit", "VCD timescale is missing a unit"},
    {K::VcdTimescaleInvalid, "vcd_timescale_invalid", "VCD timescale is invalid"},
    {K::VcdTimescaleMultiplier, "vcd_timescale_multiplier", "VCD timescale multiplier must be 1, 10, or 100"},
    {K::VcdTimescaleUnit, "vcd_timescale_unit", "VCD timescale unit is not supported"},
    {K::VcdInvalidVar, "vcd_invalid_var", "VCD contains an invalid $var declaration"},
    {K::VcdVectorSignal, "vcd_vector_signal", "VCD vector signals are not supported by this scalar waveform importer"},
    {K::VcdIdentifierInvalid, "vcd_identifier_invalid", "VCD scalar identifier is invalid"},
    {K::VcdReferenceInvalid, "vcd_reference_invalid", "VCD scalar reference is invalid"},
    {K::VcdOverBudget, "vcd_over_budget", "VCD exceeds the bounded in-memory import budget"},
    {K::WorkerLost, "worker_lost", "Waveform load worker stopped before returning a result."},
    {K::Busy, "busy", "Another waveform save or load operation is already running."},
    {K::CaptureRunning, "capture_running", "Stop capture and wait for pending JTAG operations before loading the main waveform."},
    {K::PathNotAbsolute, "path_not_absolute", "Waveform path must be absolute."},
    {K::FileMissing, "file_missing", "Waveform file does not exist: {detail}"},
    {K::CpuPackageMissing, "cpu_package_missing", "Install the CPU Boundary I/O package before loading a CPU waveform."},
    {K::RecordingOverBudget, "recording_over_budget", "Waveform recording exceeds the bounded in-memory load budget"},
    {K::NotRegularFile, "not_regular_file", "Waveform path is not a regular file: {detail}"},
    {K::FormatNotLoadable, "format_not_loadable",
     "Invalid waveform recording JSON: a {detail} file is not a recording; load a .qm or .vcd file"},
    {K::CompressedRecordingOverLimit, "compressed_recording_over_limit", "Invalid compressed Quellmar waveform: {detail}"},
    {K::RecordingJsonOverLimit, "recording_json_over_limit", "Invalid waveform recording JSON: {detail}"},
    {K::TooManySignals, "too_many_signals", "Waveform recording contains more than 20,000 signals"},
    {K::VcdRefused, "vcd_refused", "VCD cannot be loaded: {detail}"},
};
// The argument's value is ignored; its type alone picks this overload, so other error enums can
// offer a function of the same name. The span refers to a table with static storage, so callers
// may keep it for the life of the program.
std::span<const base::ErrorEntry<K>> error_entries(K) { return base::ordered_entries(kVariants); }

}  // namespace qv::formats
