/*
 * Builds the text of a workspace file by writing its keys one after another in a fixed order, with
 * the current schema and version in place of the record's own. Devices, preferences and Buses are
 * written by their own functions between the calls here.
 */
#include "formats/workspace/workspace_writer.h"

#include "base/json/json_writer.h"
#include "formats/workspace/bus_record.h"
#include "model/device_json_writer.h"

namespace qv::formats::workspace {

std::string write_workspace(const WorkspaceFile& file) {
    std::string out;
    auto writer = base::json::JsonWriter::into(out, base::json::JsonStyle::Pretty);
    writer.begin_object();
    writer.key("schema");
    writer.string_value(kWorkspaceSchema);
    writer.key("version");
    writer.u64_value(kWorkspaceVersion);
    writer.key("devices");
    writer.begin_array();
    model::write_workspace_devices(writer, file.devices);
    writer.end_array();
    writer.key("selected_device");
    writer.u64_value(file.selected_device);
    writer.key("tck_hz");
    writer.u64_value(file.tck_hz);
    writer.key("sample_interval_us");
    writer.u64_value(file.sample_interval_us);
    writer.key("scan_batch_size");
    writer.u64_value(file.scan_batch_size);
    writer.key("scan_buffer_capacity");
    writer.u64_value(file.scan_buffer_capacity);
    writer.key("waveform");
    write_waveform_preferences(writer, file.waveform);
    writer.key("terminal");
    write_terminal_preferences(writer, file.terminal);
    // The key and its value are skipped together, so an empty list leaves no trace in the file and
    // reads back as the default, empty.
    if (!file.bus_groups.empty()) {
        writer.key("bus_groups");
        write_bus_groups(writer, file.bus_groups);
    }
    writer.end_object();
    return out;
}

}  // namespace qv::formats::workspace
