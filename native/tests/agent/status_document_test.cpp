/*
 * Pins down the JSON that status_document_json builds from a StatusSnapshot. Most tests start from
 * one idle snapshot, change the parts under test and compare the result with literal JSON: the
 * whole text for the idle case, selected members after that. The snapshot refers to its device,
 * log, adapter and chain by pointer, so the tests keep these as locals that outlive the call. The
 * smaller tests each hold one rule, such as null for what is absent or replacement text for a path
 * that is not UTF-8.
 */
#include "agent/documents/status_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qv;
using namespace qv::agent::documents;

namespace {

model::Pin pin(std::string name, model::PinDirection direction, bool visible, std::optional<std::uint32_t> cell) {
    model::Pin p;
    // The id has to be built before the next line moves name away; in the other order it could
    // come out as a bare "pin-".
    p.id = "pin-" + name;
    p.name = std::move(name);
    p.direction = direction;
    p.visible = visible;
    p.bsr_cell = cell;
    return p;
}

// Five pins: one of each kind the counts tell apart.
model::JtagDevice small_device() {
    // The golden counts follow from these five pins. pin_count is 5, visible_pin_count is 4
    // because only KEY0 is hidden, and observable_pin_count is 2, since just LED0 and CLK are
    // visible, have a cell and are not power. Changing a pin here means changing those numbers in
    // kIdleStatusGolden.
    model::JtagDevice device;
    device.name = "5CSEMA5";
    device.ir_length = 10;
    device.pins = {pin("LED0", model::PinDirection::Output, true, 3),
                   pin("CLK", model::PinDirection::Clock, true, 7),
                   pin("VCC", model::PinDirection::Power, true, 9),     // power never counts as observable
                   pin("KEY0", model::PinDirection::Input, false, 11),  // hidden
                   pin("NC1", model::PinDirection::Z, true, std::nullopt)};  // no capture cell
    return device;
}

// The snapshot keeps the addresses of both arguments, so pass named locals that live as long as
// the snapshot is read. A temporary would bind to these const references and leave a dangling
// pointer behind.
StatusSnapshot idle_snapshot(const model::JtagDevice& device, const activity::ActivityLog& log) {
    StatusSnapshot s;
    s.adapter.requested_tck_hz = 15'000'000;
    s.cpu_package = {{"installed", false}};
    s.log = &log;
    s.selected_model = &device;
    s.status_text = "Ready";
    s.telemetry.buffer_capacity = 32768;
    // JSON has no form for NaN or infinity. One rate gets each of them, and the golden text
    // expects null for both.
    s.telemetry.scans_per_second = std::numeric_limits<double>::quiet_NaN();
    s.telemetry.effective_samples_per_second = std::numeric_limits<double>::infinity();
    return s;
}

// The whole idle document, byte for byte: names, nesting, nulls and member order.
constexpr const char* kIdleStatusGolden = R"({
  "adapter": {
    "actual_tck_hz": null,
    "connected": false,
    "device": null,
    "requested_tck_hz": 15000000
  },
  "application": {
    "name": "Quellmar Vorn",
    "version": "1.0.1"
  },
  "chain": null,
  "cpu_package": {
    "installed": false
  },
  "de1_control_session": {
    "initialization_attempted": false,
    "initialized": false,
    "observation": "Host memory only; status does not probe current FPGA state",
    "outcome_pending": false,
    "pending_opcode": null,
    "pending_phase": null,
    "pending_sequence": null,
    "protocol": "qm.session.v2",
    "recovery": "Fresh read-only DISCOVER/STATE/RESULT; never implicit rebind or write retry",
    "sequence": 0
  },
  "last_jtag_error": null,
  "last_waveform_save": null,
  "logs": {
    "latest_sequence": 0,
    "total": 0
  },
  "ok": true,
  "operations": {
    "capture_running": false,
    "chain_scan_running": false,
    "cpu_debug_read_running": false,
    "cpu_operation_running": false,
    "terminal_macro_running": false
  },
  "selected_model": {
    "bsr_length": null,
    "idcode": null,
    "ir_length": 10,
    "name": "5CSEMA5",
    "observable_pin_count": 2,
    "pin_count": 5,
    "visible_pin_count": 4
  },
  "status": "Ready",
  "telemetry": {
    "buffer_capacity": 32768,
    "buffered_samples": 0,
    "configured_sample_interval_us": 1000,
    "dropped_samples": 0,
    "effective_samples_per_second": null,
    "scans_per_second": null,
    "scans_total": 0
  },
  "terminal": {
    "baud_rate": 115200,
    "connected": false,
    "macro_enabled": true,
    "macro_error": null,
    "macro_error_code": null,
    "macro_run_id": 0,
    "macro_status": "idle",
    "macro_step_count": 0,
    "macro_step_index": null,
    "selected_port": null
  },
  "waveform": {
    "capture_source": "empty",
    "next_capture_preserves_history": false,
    "preserve_previous_scans": true,
    "recording_points": 0
  },
  "waveform_load": null,
  "waveform_report": null,
  "waveform_save": null
})";

// Compares text, not parsed values, so a changed order, indent or number format fails too. dump(2)
// indents by two spaces and adds no final newline, which is why the golden literal ends right
// after its closing brace.
TEST(StatusDocument, IdleDocumentMatchesGoldenTextIncludingMemberOrder) {
    const model::JtagDevice device = small_device();
    const activity::ActivityLog log;
    EXPECT_EQ(status_document_json(idle_snapshot(device, log)).dump(2), kIdleStatusGolden);
}

TEST(StatusDocument, RunningCaptureGolden) {
    const model::JtagDevice device = small_device();
    activity::ActivityLog log;
    for (int i = 0; i < 3; ++i) activity::push_activity_log_str(log, activity::LogLevel::Info, "line");
    // Three pushes and one erase leave two entries, so the document must say total 2 but
    // latest_sequence 3. A sequence derived from the entry count would fail here.
    log.entries.erase(log.entries.begin());  // a dropped entry keeps the sequence counting

    // The ids are written in hex here but appear as decimal numbers in the document: 0x0403 is
    // 1027 and 0x6014 is 24596.
    const backends::AdapterDescriptor cable{"C232HM-DDHSL-0", "FT0ABC", 0x0403, 0x6014, 1, 7,
                                            backends::AdapterKind::FtdiMpsse};
    backends::ChainScanReport chain;
    chain.cable = "C232HM-DDHSL-0";
    chain.capture_target = 1;
    chain.devices = {{"4BA00477", "SOCVHPS", 1, true}, {"02D120DD", "5CSEMA5", 2, false}};
    // The chain member is compared as a whole further down, so this text would fail the test if it
    // turned up there under any name.
    chain.raw_output = "not in the document";

    StatusSnapshot s = idle_snapshot(device, log);
    s.adapter = {&cable, 6'000'000, 6'000'000};
    s.chain = &chain;
    s.operations.capture_running = true;
    // Filled by position: capacity, buffered samples, interval in microseconds, dropped samples,
    // effective rate, scan rate, total. The values all differ, so two swapped fields show up as a
    // mismatch.
    s.telemetry = {32768, 120, 250, 4, 998.5, 1000.0, 5000};
    s.waveform = {"ftdi-mpsse-host-timestamped", true, true, 2000};
    s.status_text = "Capturing";

    const auto expected = nlohmann::json::parse(R"({
      "adapter": {"actual_tck_hz": 6000000, "connected": true,
                  "device": {"bus": 1, "kind": "ftdi_mpsse", "name": "C232HM-DDHSL-0", "pid": 24596, "port": 7,
                             "serial_number": "FT0ABC", "vid": 1027},
                  "requested_tck_hz": 6000000},
      "chain": {"cable": "C232HM-DDHSL-0", "capture_target": 1,
                "devices": [{"idcode": "4BA00477", "is_hps": true, "name": "SOCVHPS", "position": 1},
                            {"idcode": "02D120DD", "is_hps": false, "name": "5CSEMA5", "position": 2}]},
      "logs": {"latest_sequence": 3, "total": 2},
      "operations": {"capture_running": true, "chain_scan_running": false, "cpu_debug_read_running": false,
                     "cpu_operation_running": false, "terminal_macro_running": false},
      "status": "Capturing",
      "telemetry": {"buffer_capacity": 32768, "buffered_samples": 120, "configured_sample_interval_us": 250,
                    "dropped_samples": 4, "effective_samples_per_second": 998.5, "scans_per_second": 1000.0,
                    "scans_total": 5000},
      "waveform": {"capture_source": "ftdi-mpsse-host-timestamped", "next_capture_preserves_history": true,
                   "preserve_previous_scans": true, "recording_points": 2000}
    })");
    const nlohmann::json doc = status_document_json(s);
    // Only the members named in expected are checked, each with its complete subtree; the rest of
    // the document is left to the idle golden. at() throws when a member is absent, so a missing
    // one cannot pass as null.
    for (const auto& [key, value] : expected.items()) EXPECT_EQ(doc.at(key), value) << key;
    EXPECT_EQ(doc.at("waveform_load"), nullptr);
}

TEST(StatusDocument, LoadedRecordingGolden) {
    const model::JtagDevice device = small_device();
    const activity::ActivityLog log;
    StatusSnapshot s = idle_snapshot(device, log);
    // With the flags false and true, both history members come out false, whereas true and true in
    // the running capture gives true for both. The second flag alone therefore does not make the
    // next capture preserve history.
    s.waveform = {"recording:bench.qvrec", false, true, 30};
    // The second field holds either a SavedRecording or an error text, and that choice decides the
    // shape: ok true with sample_count and size_bytes here, ok false with error in the last check
    // of this test.
    s.last_waveform_save = LastWaveformSaveStatus{"/tmp/earlier.qvrec", SavedRecording{10, 4096}};
    s.waveform_save = WaveformSaveStatus{"/tmp/next.qvrec", 40};
    s.waveform_load = WaveformLoadStatus{"/tmp/other.qvrec", 75, "cpu_package"};
    s.waveform_report = WaveformReportStatus{"Waiting for the next frame", "/tmp/shot.json", "/tmp/shot.png",
                                             "pending", "main_waveform"};

    const auto expected = nlohmann::json::parse(R"({
      "last_waveform_save": {"ok": true, "path": "/tmp/earlier.qvrec", "sample_count": 10, "size_bytes": 4096},
      "waveform": {"capture_source": "recording:bench.qvrec", "next_capture_preserves_history": false,
                   "preserve_previous_scans": false, "recording_points": 30},
      "waveform_load": {"path": "/tmp/other.qvrec", "percent": 75, "running": true, "target": "cpu_package"},
      "waveform_report": {"message": "Waiting for the next frame", "metadata_path": "/tmp/shot.json",
                          "output_path": "/tmp/shot.png", "state": "pending", "target": "main_waveform"},
      "waveform_save": {"path": "/tmp/next.qvrec", "percent": 40, "running": true}
    })");
    const nlohmann::json doc = status_document_json(s);
    for (const auto& [key, value] : expected.items()) EXPECT_EQ(doc.at(key), value) << key;

    // The failed form is compared as a complete object, so it must not carry sample_count or
    // size_bytes.
    s.last_waveform_save = LastWaveformSaveStatus{"/tmp/full.qvrec", std::string("Disk full")};
    EXPECT_EQ(status_document_json(s).at("last_waveform_save"),
              nlohmann::json::parse(R"({"error": "Disk full", "ok": false, "path": "/tmp/full.qvrec"})"));
}

TEST(StatusDocument, PendingBoardCommandFillsAllThreePendingMembers) {
    const model::JtagDevice device = small_device();
    const activity::ActivityLog log;
    StatusSnapshot s = idle_snapshot(device, log);
    // The session sequence is 42 and the pending one 41, so a document that mixed them up would
    // fail. Without a pending command all three pending members are null, as in the idle golden.
    s.board_session = {true, true, 42, BoardSessionStatus::Pending{41, 0x13, BoardPendingPhase::UnknownAfterLaunch}};
    const nlohmann::json session = status_document_json(s).at("de1_control_session");
    EXPECT_EQ(session.at("outcome_pending"), true);
    EXPECT_EQ(session.at("pending_sequence"), 41);
    EXPECT_EQ(session.at("pending_opcode"), 0x13);
    EXPECT_EQ(session.at("pending_phase"), "unknown_after_launch");
    EXPECT_EQ(session.at("sequence"), 42);
    s.board_session.pending->phase = BoardPendingPhase::PreparedNotLaunched;
    EXPECT_EQ(status_document_json(s).at("de1_control_session").at("pending_phase"), "prepared_not_launched");
}

// Calls chain_object directly with a report whose cable and capture_target were never set. Both
// must be present as null, and the device list must not depend on them.
TEST(StatusDocument, ChainWithoutCaptureTargetStillListsEveryTap) {
    backends::ChainScanReport chain;
    chain.devices = {{"4BA00477", "SOCVHPS", 1, true}};
    const nlohmann::json object = chain_object(&chain);
    EXPECT_EQ(object.at("capture_target"), nullptr);
    EXPECT_EQ(object.at("cable"), nullptr);
    EXPECT_EQ(object.at("devices").size(), 1u);
}

TEST(StatusDocument, PathsThatAreNotUtf8AreWrittenAsDisplayText) {
    const model::JtagDevice device = small_device();
    const activity::ActivityLog log;
    StatusSnapshot s = idle_snapshot(device, log);
    // The byte 0xFF never occurs in UTF-8, so it has to become U+FFFD, which is EF BF BD in bytes.
    // Left as it is, it would make dump() throw, hence the last check. The dot after each escape
    // also ends it; a hex digit there would be read as part of the escape.
    s.waveform_save = WaveformSaveStatus{std::string("/tmp/bad\xff.qvrec"), 0};
    const nlohmann::json doc = status_document_json(s);
    EXPECT_EQ(doc.at("waveform_save").at("path"), "/tmp/bad\xEF\xBF\xBD.qvrec");
    EXPECT_NO_THROW((void)doc.dump());
}

// Uses a bare snapshot instead of idle_snapshot, because that helper sets selected_model.
TEST(StatusDocument, WithoutAnyDeviceTheModelIsNull) {
    const activity::ActivityLog log;
    StatusSnapshot s;
    s.log = &log;
    EXPECT_EQ(status_document_json(s).at("selected_model"), nullptr);
}

}  // namespace
