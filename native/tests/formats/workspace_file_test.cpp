/*
 * Checks the workspace reader and writer against each other and against literal JSON. Round-trip
 * tests build a filled record, write it, read it back and compare both the fields and the text;
 * the older key style is made by editing written text in place, so that test depends on the
 * writer's exact layout. The remaining tests feed hand-written JSON to pin down defaults, accepted
 * alternative forms and input that must be refused. Reads expected to succeed go through one
 * helper that reports the parse error together with the text.
 */
#include "formats/workspace/workspace_reader.h"
#include "formats/workspace/workspace_writer.h"

#include "support/sample_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qv;
using namespace qv::formats::workspace;

namespace {

// Sets an index of -1 and turns collapse_member_rows off. The reader supplies true for that flag
// when its key is missing, so false survives a round trip only if it is really written and read.
model::BusGroup data_bus() {
    model::BusGroup bus;
    bus.device_id = "bsdl-U1";
    bus.device_name = "U1";
    bus.name = "DATA";
    bus.msb_index = -1;
    bus.lsb_index = 0;
    bus.pins = {{"pin-U1-0", "A1", "TCK"}, {"pin-U1-1", "V16", "IOV16"}};
    bus.collapse_member_rows = false;
    return bus;
}

// Fills the record with values that differ from the defaults, such as 250 against 1000 for the
// sample interval, so a key lost on either side shows up as a mismatch. The second device is
// edited at pins[0] and pins[2], which requires sample_device() to return at least three pins.
WorkspaceFile rich_workspace() {
    WorkspaceFile file;
    file.devices = {test::sample_device(), test::sample_device()};
    file.devices[1].id = "bsdl-U2";
    file.devices[1].name = "U2 \xE4\xB8\xAD";  // non-ASCII names stay UTF-8
    file.devices[1].pins[0].custom_name = "CLK \"main\"";
    file.devices[1].pins[0].display_order = 2;
    file.devices[1].pins[2].display_order = 0;
    file.selected_device = 1;
    file.tck_hz = 6'000'000;
    file.sample_interval_us = 250;
    file.scan_batch_size = 32;
    file.scan_buffer_capacity = 4096;
    file.bsdl_folder = "/opt/bsdl \xE4\xB8\xAD";
    file.waveform.scale_index = 9;
    file.waveform.micros_per_div = 123456.5;
    file.waveform.follow_tail = false;
    file.waveform.show_output_trace = false;
    file.waveform.history_storage_mode = HistoryStorageMode::MemoryOnly;
    file.waveform.ram_buffer_mib = 1024;
    file.waveform.storage_limit_gib = 3;
    file.waveform.preserve_previous_scans = false;
    file.terminal.baud_rate = 9600;
    file.terminal.macro_enabled = false;
    // The quotes and the line break have to be escaped in the JSON and restored by the reader.
    file.terminal.macro_text = "send \"reset\"\nwait 10";
    file.terminal.line_ending = LineEnding::Lf;
    file.terminal.show_timestamps = true;
    file.terminal.local_echo = true;
    file.bus_groups = {data_bus()};
    return file;
}

// A failed read is recorded without ending the test, and the caller then gets a default record, so
// later expectations may fail as a consequence of the first. The error is fetched only when the
// read failed.
WorkspaceFile read_ok(std::string_view text) {
    auto read = read_workspace(text);
    EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error()) << "\n" << text;
    return read.ok() ? std::move(read.value()) : WorkspaceFile{};
}

// The search resumes after the inserted text, so a replacement may contain the pattern itself. The
// "\n}" edit below relies on this: its replacement ends in "\n}" and would otherwise be matched
// again without end. The pattern must not be empty, and a pattern that is not found leaves the
// text unchanged without any report.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

TEST(WorkspaceFile, WrittenFileReadsBackToTheSameRecordAndTheSameBytes) {
    const WorkspaceFile original = rich_workspace();
    const std::string text = write_workspace(original);
    const WorkspaceFile read = read_ok(text);

    EXPECT_EQ(read.schema, kWorkspaceSchema);
    EXPECT_EQ(read.version, 2u);
    EXPECT_EQ(read.devices, original.devices);
    EXPECT_EQ(read.selected_device, 1u);
    EXPECT_EQ(read.tck_hz, 6'000'000u);
    EXPECT_EQ(read.sample_interval_us, 250u);
    EXPECT_EQ(read.scan_batch_size, 32u);
    EXPECT_EQ(read.scan_buffer_capacity, 4096u);
    EXPECT_EQ(read.bsdl_folder, original.bsdl_folder);
    WaveformPreferences expected_waveform = original.waveform;
    EXPECT_EQ(read.waveform, expected_waveform);
    EXPECT_EQ(read.terminal, original.terminal);
    EXPECT_EQ(read.bus_groups, original.bus_groups);
    EXPECT_TRUE(read.selected_signals.empty());
    // Writing the record just read must give identical bytes, which also covers formatting and key
    // order that a field comparison cannot see.
    EXPECT_EQ(write_workspace(read), text);

    EXPECT_NE(text.find("\"micros_per_div\": 123456.5,"), std::string::npos);
    EXPECT_NE(text.find("\"msb_index\": -1,"), std::string::npos);
    EXPECT_NE(text.find("U2 \xE4\xB8\xAD"), std::string::npos) << "non-ASCII text is not escaped";
    // An empty signal list leaves its key out altogether, and the recording limit is not written
    // either.
    EXPECT_EQ(text.find("selected_signals"), std::string::npos);
    EXPECT_EQ(text.find("recording_point_limit"), std::string::npos);
}

// Compares the whole text, so key order, the two-space indent, the ".0" on a whole floating-point
// number and the lack of a final line break are all fixed. An empty device list is still written
// as [], while an empty bsdl_folder and empty bus_groups are left out.
TEST(WorkspaceFile, EmptyWorkspaceIsWrittenInTheFixedPrettyLayout) {
    WorkspaceFile file;
    const std::string expected = R"({
  "schema": "quellmar.workspace.v2",
  "version": 2,
  "devices": [],
  "selected_device": 0,
  "tck_hz": 0,
  "sample_interval_us": 1000,
  "scan_batch_size": 0,
  "scan_buffer_capacity": 0,
  "waveform": {
    "scale_index": 6,
    "micros_per_div": 10000.0,
    "follow_tail": true,
    "show_input_trace": true,
    "show_output_trace": true,
    "history_storage_mode": "auto_disk",
    "ram_buffer_mib": 512,
    "storage_limit_gib": 10,
    "preserve_previous_scans": true
  },
  "terminal": {
    "baud_rate": 115200,
    "macro_enabled": true,
    "tera_term_compatible": true,
    "macro_text": "",
    "line_ending": "cr_lf",
    "show_timestamps": false,
    "local_echo": false
  }
})";
    EXPECT_EQ(write_workspace(file), expected);
}

// JSON has no form for infinity or NaN, so the writer puts 0.0 in their place. The original value
// is lost, but the file stays readable.
TEST(WorkspaceFile, NonFiniteTimePerDivisionIsNeverWrittenAsNullAndTheFileReadsBack) {
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        WorkspaceFile file;
        file.waveform.micros_per_div = bad;
        const std::string text = write_workspace(file);
        EXPECT_EQ(text.find("null"), std::string::npos);
        EXPECT_NE(text.find("\"micros_per_div\": 0.0,"), std::string::npos);
        EXPECT_EQ(read_ok(text).waveform.micros_per_div, 0.0);
    }
}

TEST(WorkspaceFile, EarlierCamelCaseFileLoadsWithItsSelectedSignals) {
    std::string text = write_workspace(rich_workspace());
    // With the schema and version lines removed the file must still load, giving an empty schema
    // and version 0. The pattern spans both lines exactly as the writer lays them out.
    replace_all(text, "  \"schema\": \"quellmar.workspace.v2\",\n  \"version\": 2,\n", "");
    replace_all(text, "\"devices\":", "\"customDevices\":");
    replace_all(text, "\"selected_device\":", "\"selectedDevice\":");
    replace_all(text, "\"tck_hz\":", "\"tckHz\":");
    replace_all(text, "\"scan_batch_size\":", "\"scanBatchSize\":");
    replace_all(text, "\"ram_buffer_mib\":", "\"ramBufferMiB\":");
    replace_all(text, "\"macro_text\":", "\"macroText\":");
    replace_all(text, "\"bus_groups\":", "\"busGroups\":");
    replace_all(text, "\"sample_interval_us\": 250", "\"SampleIntervalUs\": 250");  // an unknown key
    // Only the outermost closing brace directly follows a line break, since nested ones are
    // indented, so the new keys land at the top level. The "comment" object shows that an unknown
    // key is skipped even when its value is nested.
    replace_all(text, "\n}", ",\n  \"selectedSignals\": [\"bsdl-U1_TCK\", \"pin-U1-1::LEDR[0]\"],\n  \"comment\": {\"free\": [1, 2]}\n}");

    const WorkspaceFile read = read_ok(text);
    EXPECT_TRUE(read.schema.empty());
    EXPECT_EQ(read.version, 0u);
    EXPECT_EQ(read.devices.size(), 2u);
    EXPECT_EQ(read.selected_device, 1u);
    EXPECT_EQ(read.tck_hz, 6'000'000u);
    EXPECT_EQ(read.sample_interval_us, 1000u) << "a key in another case is skipped";
    EXPECT_EQ(read.scan_batch_size, 32u);
    EXPECT_EQ(read.waveform.ram_buffer_mib, 1024u);
    EXPECT_EQ(read.terminal.macro_text, "send \"reset\"\nwait 10");
    EXPECT_EQ(read.bus_groups.size(), 1u);
    EXPECT_EQ(read.selected_signals, (std::vector<std::string>{"bsdl-U1_TCK", "pin-U1-1::LEDR[0]"}));
}

// Defaults depend on the level at which something is missing. Without a waveform object
// micros_per_div is 10000, but an empty waveform object gives 0 for the same field.
TEST(WorkspaceFile, MissingKeysTakeTheirDefaults) {
    const WorkspaceFile bare = read_ok("  {}\n");
    EXPECT_EQ(bare.sample_interval_us, 1000u);
    EXPECT_EQ(bare.waveform.micros_per_div, 10'000.0) << "a missing waveform object means 10 ms";
    EXPECT_EQ(bare.waveform.scale_index, 6u);
    EXPECT_EQ(bare.terminal, TerminalPreferences{});

    const WorkspaceFile empty_objects = read_ok(R"({"waveform": {}, "terminal": {},
        "bus_groups": [{"name": "B", "pins": [{"pin_id": "x"}]}]})");
    EXPECT_EQ(empty_objects.waveform.micros_per_div, 0.0) << "a missing key inside the object means 0";
    EXPECT_EQ(empty_objects.waveform.recording_point_limit, std::numeric_limits<std::uint64_t>::max());
    // Stops the test here if the list has another size, because the next lines index its first
    // element.
    ASSERT_EQ(empty_objects.bus_groups.size(), 1u);
    EXPECT_TRUE(empty_objects.bus_groups[0].collapse_member_rows);
    EXPECT_EQ(empty_objects.bus_groups[0].pins[0], (model::BusPinRef{"x", "", ""}));
}

// A record may also be an array whose values are taken in field order: [3, 2500, false] sets
// scale_index, micros_per_div and follow_tail, and the rest take defaults. An enum may be a plain
// string or an object with the name as its key and null as its value.
TEST(WorkspaceFile, OtherAcceptedForms) {
    const WorkspaceFile arrays = read_ok(R"({"waveform": [3, 2500, false], "terminal": [300, false, false, "m", {"lf": null}]})");
    EXPECT_EQ(arrays.waveform.scale_index, 3u);
    EXPECT_EQ(arrays.waveform.micros_per_div, 2500.0);
    EXPECT_FALSE(arrays.waveform.follow_tail);
    EXPECT_TRUE(arrays.waveform.show_input_trace) << "values missing at the end take their defaults";
    EXPECT_EQ(arrays.terminal.line_ending, LineEnding::Lf);

    const WorkspaceFile aliases = read_ok(R"({"waveform": {"scaleIndex": 25, "microsPerDiv": -5, "followTail": false,
        "historyStorageMode": {"disk_always": null}, "recordingPointLimit": 1000, "storageLimitGiB": 0},
        "terminal": {"baudRate": 0, "teraTermCompatible": false, "line_ending": "none"}})");
    // Values are kept as given, without clamping: a scale index of 25, a negative time per
    // division and a baud rate of 0 all come through.
    EXPECT_EQ(aliases.waveform.scale_index, 25u);
    EXPECT_EQ(aliases.waveform.micros_per_div, -5.0);
    EXPECT_EQ(aliases.waveform.history_storage_mode, HistoryStorageMode::DiskAlways);
    EXPECT_EQ(aliases.waveform.recording_point_limit, 1000u);
    EXPECT_EQ(aliases.waveform.storage_limit_gib, 0u);
    EXPECT_EQ(aliases.terminal.baud_rate, 0u);
    EXPECT_EQ(aliases.terminal.line_ending, LineEnding::None);

    // A number too small for a double becomes 0, whereas 1e400, which is too large, is among the
    // refused inputs below.
    EXPECT_EQ(read_ok(R"({"waveform": {"micros_per_div": 1e-400}})").waveform.micros_per_div, 0.0);
    EXPECT_EQ(read_ok(R"([""])").schema, "") << "the whole record as an array";
}

TEST(WorkspaceFile, InvalidFilesAreRefusedWhole) {
    // Giving a field under both of its spellings counts as a duplicate. 4294967296 is one above
    // the unsigned 32-bit maximum and 2147483648 one above the signed one. The long waveform array
    // holds eleven values, one more than the ten waveform fields used in these tests. A bus group
    // needs a name, although a whole record may be {}. The last entries cover trailing data, an
    // unclosed object, empty text and a bare null.
    const char* cases[] = {
        R"({"devices": [], "customDevices": []})",
        R"({"tck_hz": -1})",
        R"({"tck_hz": null})",
        R"({"tck_hz": 4294967296})",
        R"({"selected_device": 1.5})",
        R"({"waveform": null})",
        R"({"terminal": 5})",
        R"({"waveform": [6, 1, true, true, true, "auto_disk", 1, 1, 1, true, 7]})",
        R"({"waveform": {"scale_index": 1, "scaleIndex": 1}})",
        R"({"waveform": {"ram_buffer_mib": 1, "ramBufferMiB": 1}})",
        R"({"waveform": {"history_storage_mode": "AUTO_DISK"}})",
        R"({"waveform": {"history_storage_mode": {"auto_disk": 1}}})",
        R"({"terminal": {"line_ending": "CR_LF"}})",
        R"({"terminal": {"baud_rate": 4294967296}})",
        R"({"terminal": {"lineEnding": "lf", "line_ending": "lf", "show_timestamps": 1}})",
        R"({"bus_groups": [{"device_id": "u1"}]})",
        R"({"bus_groups": [{"name": "B", "msb_index": 2147483648}]})",
        R"({"bus_groups": [{"name": "B", "pins": [{"pin_id": 5}]}]})",
        R"({"selected_signals": [1]})",
        R"({"waveform": {"micros_per_div": 1e400}})",
        R"({"devices": [{"pins": 3}]})",
        R"({} {})",
        R"({"schema": "x")",
        "",
        "null",
    };
    for (const char* text : cases) {
        EXPECT_FALSE(read_workspace(text).ok()) << text;
    }
}
