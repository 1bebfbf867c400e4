// The workspace file's JSON form, read and written by one field table.

#include "formats/workspace/workspace_reader.h"
#include "formats/workspace/workspace_writer.h"

#include "base/json/json_record_writer.h"
#include "formats/workspace/bus_record.h"
#include "model/device_json_reader.h"
#include "model/device_json_writer.h"

namespace qv::formats::workspace {
namespace {

namespace json = base::json;

using F = WorkspaceFile;
// Each entry holds a field's reader and, if the field is saved, its writer, so both directions
// follow this one list. Its order is the order of the keys in a written file and of the values in
// the array form.
const json::FieldSpec<F> kWorkspaceFields[] = {
    // The current format's schema and version are written, whatever the record holds.
    {"schema", "", [](F& r) { return json::read_text(&r.schema); },
     [](json::JsonWriter& writer, std::string_view key, const F&) {
         // A record read from an earlier file, with an empty schema and version 0, is therefore
         // saved as a file of the current format.
         writer.key(key);
         writer.string_value(kWorkspaceSchema);
     }},
    {"version", "", [](F& r) { return json::read_u32(&r.version); },
     [](json::JsonWriter& writer, std::string_view key, const F&) {
         writer.key(key);
         writer.u64_value(kWorkspaceVersion);
     }},
    {"devices", "customDevices", [](F& r) { return model::make_workspace_devices_reader(&r.devices); },
     [](json::JsonWriter& writer, std::string_view key, const F& r) {
         writer.key(key);
         // write_workspace_devices adds only the elements, so the array is opened and closed
         // around it. The preference and Bus writers below supply their whole value themselves.
         writer.begin_array();
         model::write_workspace_devices(writer, r.devices);
         writer.end_array();
     }},
    {"selected_device", "selectedDevice", [](F& r) { return json::read_u64(&r.selected_device); },
     json::write_member<&F::selected_device>},
    {"tck_hz", "tckHz", [](F& r) { return json::read_u32(&r.tck_hz); }, json::write_member<&F::tck_hz>},
    {"sample_interval_us", "sampleIntervalUs", [](F& r) { return json::read_u64(&r.sample_interval_us); },
     json::write_member<&F::sample_interval_us>},
    {"scan_batch_size", "scanBatchSize", [](F& r) { return json::read_u64(&r.scan_batch_size); },
     json::write_member<&F::scan_batch_size>},
    {"scan_buffer_capacity", "scanBufferCapacity", [](F& r) { return json::read_u64(&r.scan_buffer_capacity); },
     json::write_member<&F::scan_buffer_capacity>},
    {"bsdl_folder", "", [](F& r) { return json::read_text(&r.bsdl_folder); },
     [](json::JsonWriter& writer, std::string_view key, const F& r) {
         // The test comes before the key, since a key without a value would break the JSON.
         // Nothing is lost by leaving it out: an absent bsdl_folder reads back as the empty
         // string.
         if (r.bsdl_folder.empty()) return;
         writer.key(key);
         writer.string_value(r.bsdl_folder);
     }},
    {"waveform", "", [](F& r) { return make_waveform_preferences_reader(&r.waveform); },
     [](json::JsonWriter& writer, std::string_view key, const F& r) {
         writer.key(key);
         write_waveform_preferences(writer, r.waveform);
     }},
    {"terminal", "", [](F& r) { return make_terminal_preferences_reader(&r.terminal); },
     [](json::JsonWriter& writer, std::string_view key, const F& r) {
         writer.key(key);
         write_terminal_preferences(writer, r.terminal);
     }},
    // Only earlier files hold selected signals; they are never written.
    {"selected_signals", "selectedSignals",
     [](F& r) -> std::unique_ptr<json::ValueReader> {
         return std::make_unique<json::ListReader<std::string>>(
             &r.selected_signals, [](std::vector<std::string>& list) -> std::unique_ptr<json::ValueReader> {
                 // Makes room for the text and reads into it; the pointer is good only until the
                 // list grows again.
                 list.emplace_back();
                 return json::read_text(&list.back());
             });
     }},
    {"bus_groups", "busGroups", [](F& r) { return make_bus_groups_reader(&r.bus_groups); },
     [](json::JsonWriter& writer, std::string_view key, const F& r) {
         // As with the folder, an empty list leaves the key out altogether, and reading such a
         // file gives an empty list again.
         if (r.bus_groups.empty()) return;
         writer.key(key);
         write_bus_groups(writer, r.bus_groups);
     }},
};
const json::RecordShape<F> kWorkspaceShape{"WorkspaceFile", kWorkspaceFields, 0};

}  // namespace

// Returns the filled record or the error sentence, never a partly read record.
Result<WorkspaceFile, std::string> read_workspace(std::string_view json_text) {
    return json::read_record_text(json_text, kWorkspaceShape);
}

// Not an exact inverse of read_workspace: the schema and version are replaced, and selected
// signals and the recording point limit are dropped.
std::string write_workspace(const WorkspaceFile& file) {
    std::string out;
    // The writer puts its text into out, which is why out is declared first and returned only
    // after the whole record has been written.
    auto writer = json::JsonWriter::into(out, json::JsonStyle::Pretty);
    json::write_record(writer, file, kWorkspaceShape);
    return out;
}

}  // namespace qv::formats::workspace
