/*
 * Decodes the text of a workspace file into a WorkspaceFile, or returns a sentence saying why it
 * could not. A field table ties each key, and its earlier camelCase spelling where there is one,
 * to a reader aimed at the matching member. Devices, preferences and Buses are handed to their own
 * readers. A key that is absent leaves its member at the initializer in WorkspaceFile, for example
 * 1000 for sample_interval_us.
 */
#include "formats/workspace/workspace_reader.h"

#include "base/json/json_record_reader.h"
#include "formats/workspace/bus_record.h"
#include "model/device_json_reader.h"

namespace qv::formats::workspace {
namespace {

using base::json::FieldSpec;
using base::json::ListReader;
using base::json::RecordReader;
using base::json::RecordShape;
using base::json::ValueReader;

using F = WorkspaceFile;
const FieldSpec<F> kWorkspaceFields[] = {
    {"schema", "", [](F& r) { return base::json::read_text(&r.schema); }},
    {"version", "", [](F& r) { return base::json::read_u32(&r.version); }},
    {"devices", "customDevices", [](F& r) { return model::make_workspace_devices_reader(&r.devices); }},
    {"selected_device", "selectedDevice", [](F& r) { return base::json::read_u64(&r.selected_device); }},
    {"tck_hz", "tckHz", [](F& r) { return base::json::read_u32(&r.tck_hz); }},
    {"sample_interval_us", "sampleIntervalUs", [](F& r) { return base::json::read_u64(&r.sample_interval_us); }},
    {"scan_batch_size", "scanBatchSize", [](F& r) { return base::json::read_u64(&r.scan_batch_size); }},
    {"scan_buffer_capacity", "scanBufferCapacity", [](F& r) { return base::json::read_u64(&r.scan_buffer_capacity); }},
    {"waveform", "", [](F& r) { return make_waveform_preferences_reader(&r.waveform); }},
    {"terminal", "", [](F& r) { return make_terminal_preferences_reader(&r.terminal); }},
    {"selected_signals", "selectedSignals",
     [](F& r) -> std::unique_ptr<ValueReader> {
         return std::make_unique<ListReader<std::string>>(
             &r.selected_signals, [](std::vector<std::string>& list) -> std::unique_ptr<ValueReader> {
                 // The element is added first so that its reader has a place to write. The pointer
                 // holds only until the next emplace_back, which may move the strings, so each
                 // text must be finished before the next one starts.
                 list.emplace_back();
                 return base::json::read_text(&list.back());
             });
     }},
    {"bus_groups", "busGroups", [](F& r) { return make_bus_groups_reader(&r.bus_groups); }},
};
const RecordShape<F> kWorkspaceShape{"WorkspaceFile", kWorkspaceFields, 0};

}  // namespace

Result<WorkspaceFile, std::string> read_workspace(std::string_view json_text) {
    std::optional<WorkspaceFile> file;
    // The callback writes to file by reference, so file is declared before the reader and outlives
    // it.
    RecordReader<F> reader(kWorkspaceShape, false, [&file](std::optional<F> read) { file = std::move(read); });
    auto status = base::json::read_json_text(json_text, reader);
    if (!status) return err(std::move(status.error()));
    // Covers a parse that succeeds without delivering a record, so the dereference below never
    // meets an empty optional.
    if (!file) return err(std::string("no workspace record"));
    return std::move(*file);
}

}  // namespace qv::formats::workspace
