// The whole agent road through a running Quellmar Vorn, driven by the official MCP TypeScript
// SDK over the simulated FT2232H and lone Cyclone V of tools/sim/scenarios/ft2232h_timed_pins.json:
// list adapters, select and connect the FTDI cable, scan the chain, load the Cyclone V BSDL
// and a Quartus pin report, capture while waiting, stop, list the signals, read the reset
// pin's edges, check the timing of a pin whose truth is known (one check passes, one fails),
// save a .qm recording, wait for the save, and load the file back into the main waveform.
//
// Usage: node agent_road.mjs <endpoint URL> <access code> <BSDL path> <pin file path> <work dir>
// Prints "ok <step>" or "FAILED <step>: <why>" per step and goes on after a failure, so one
// run shows every step that holds; exits 1 when any step failed and prints "all steps passed"
// when none did.
import { expect, expectEqual, road } from "./road_steps.mjs";
import fs from "node:fs";
import path from "node:path";

const [endpoint, code, bsdlPath, pinPath, workDir] = process.argv.slice(2);
if (!endpoint || !code || !bsdlPath || !pinPath || !workDir) {
  console.error("usage: node agent_road.mjs <endpoint URL> <access code> <BSDL path> <pin file path> <work dir>");
  process.exit(2);
}

// What the simulated board does (tools/sim/scenarios/ft2232h_timed_pins.json).
const DEVICE = "CYCLONE_V_5CSEMA5F31";
const RESET_PIN = { name: "KEY[0]", number: "AA14" };   // released once, after the capture began
const TIMED_PIN = { name: "KEY[3]", number: "Y16" };    // 200 ms high, 200 ms low on the host clock
const TIMED_HALF_PERIOD_US = 200000;
// Sample times are the host's estimates of when each scan ran, which a loaded machine can put
// tens of milliseconds off: the limits leave 100 ms either side of the truth.
// Wide enough that a scan stalled on a loaded machine leaves the 200 ms pulses measurable.
const PULSE_LIMITS = { min_us: 50000, max_us: 350000 };

// Every object of a reply lists its members in ascending byte order of their names.
function firstUnsortedObject(value, where = "$") {
  if (Array.isArray(value)) {
    for (let i = 0; i < value.length; ++i) {
      const found = firstUnsortedObject(value[i], `${where}[${i}]`);
      if (found) return found;
    }
    return null;
  }
  if (value === null || typeof value !== "object") return null;
  const keys = Object.keys(value);
  for (let i = 1; i < keys.length; ++i)
    if (Buffer.compare(Buffer.from(keys[i - 1]), Buffer.from(keys[i])) >= 0) return `${where}: ${keys.join(",")}`;
  for (const key of keys) {
    const found = firstUnsortedObject(value[key], `${where}.${key}`);
    if (found) return found;
  }
  return null;
}

const { client, connect, step, call, succeed, waitUntil, finish } = road({
  endpoint,
  code,
  clientName: "quellmar-agent-road",
  // Every object of a reply lists its members in ascending byte order of their names.
  checkBody: (name, body) => {
    const unsorted = firstUnsortedObject(body);
    expect(unsorted === null, `${name} answers with sorted members`, unsorted);
  },
});

// A call that must be refused with `error` (and `message` when given).
async function refused(name, args, error, message) {
  const { isError, body } = await call(name, args);
  expect(isError && body.ok === false, `${name} is refused`, body);
  expectEqual(body.error, error, `${name} error code`);
  if (message !== undefined) expectEqual(body.message, message, `${name} message`);
}

async function status() {
  return succeed("quellmar_status");
}

// quellmar_wait until `until` holds, calling again while it reports not reached.

// A sorted-key reply object's members, to compare with the documented set.
const keysOf = (object) => Object.keys(object ?? {});

await connect();

let adapterIndex = 0;
let signalRows = [];
let resetEdgesBeforeSave = null;
let timedMeasureBeforeSave = null;
let savedSampleCount = null;
const qmPath = path.join(workDir, "agent-road.qm");

await step("tools/list offers the road's tools", async () => {
  const { tools } = await client.listTools();
  const names = tools.map((tool) => tool.name);
  for (const needed of ["quellmar_adapters", "quellmar_select_adapter", "quellmar_connect", "quellmar_scan_chain",
                        "quellmar_load_device_files", "quellmar_start_capture", "quellmar_wait", "quellmar_stop_capture",
                        "quellmar_waveform_signals", "quellmar_waveform_edges", "quellmar_check_timing",
                        "quellmar_save_waveform", "quellmar_load_waveform"])
    expect(names.includes(needed), `tools/list names ${needed}`, names);
});

await step("list adapters", async () => {
  const body = await succeed("quellmar_adapters");
  expectEqual(keysOf(body), ["adapters", "connected", "ftdi_driver_problem", "ok", "selected_index"], "adapter list members");
  expectEqual(body.connected, null, "nothing connected yet");
  expectEqual(body.ftdi_driver_problem, null, "the simulated D2XX driver is usable");
  adapterIndex = body.adapters.findIndex((adapter) => adapter.kind === "ftdi_mpsse");
  expect(adapterIndex >= 0, "the simulated FT2232H is listed", body.adapters);
  const ftdi = body.adapters[adapterIndex];
  expectEqual([ftdi.vid, ftdi.pid], [0x0403, 0x6010], "FT2232H ids as decimal numbers");
});

await step("select the FTDI adapter", async () => {
  const body = await succeed("quellmar_select_adapter", { index: adapterIndex });
  expectEqual(body.selected_index, adapterIndex, "selected_index");
  await refused("quellmar_select_adapter", { index: body.adapters.length }, "adapter_index_out_of_range",
                `Adapter index ${body.adapters.length} is outside the detected adapter list (${body.adapters.length} entries).`);
});

await step("connect", async () => {
  const body = await succeed("quellmar_connect");
  expectEqual(keysOf(body), ["message", "ok", "status"], "connect reply members");
  expect(typeof body.message === "string" && body.message.length > 0, "connect names its outcome", body.message);
  expectEqual(body.status?.adapter?.connected, true, "status shows the adapter connected");
  expectEqual(body.status?.adapter?.device?.kind, "ftdi_mpsse", "status names the FTDI adapter");
  expectEqual(body.status?.application, { name: "Quellmar Vorn", version: "1.0.1" }, "application");
  await refused("quellmar_connect", {}, "already_connected", "A JTAG adapter is already connected.");
});

await step("scan the chain", async () => {
  // Connecting may itself identify the chain; a scan waits for that to finish.
  await waitUntil("chain_scan_done", 20000);
  const { isError, body } = await call("quellmar_scan_chain");
  expect(!isError, "chain scan accepted", body);
  expectEqual(body, { message: "JTAG chain scan started.", ok: true, operation: "scan_chain" }, "chain scan reply");
  await waitUntil("chain_scan_done", 20000);
  const now = await status();
  expect(now.chain !== null && Array.isArray(now.chain?.devices), "status holds the identified chain", now.chain);
  expectEqual(now.chain.devices.length, 1, "one TAP in the chain");
  expectEqual([now.chain.cable, now.chain.capture_target], ["FTDI MPSSE", 0], "read through the FTDI cable, the TAP as target");
  const idcode = now.chain.devices[0].idcode;
  expect(String(typeof idcode === "number" ? idcode.toString(16) : idcode).toUpperCase().includes("2D120DD"),
         "the Cyclone V's IDCODE 0x02D120DD", now.chain.devices[0]);
});

await step("load the Cyclone V BSDL and the pin file", async () => {
  const body = await succeed("quellmar_load_device_files", { bsdl_path: bsdlPath, pin_assignment_path: pinPath });
  expectEqual(keysOf(body), ["bsdl", "current_device", "ok", "pin_assignment"], "device load reply members");
  expectEqual(keysOf(body.bsdl), ["device", "path", "pins"], "bsdl members");
  expectEqual(body.bsdl.path, bsdlPath, "bsdl path");
  expectEqual(body.bsdl.device, DEVICE, "the BSDL's device");
  expect(Number.isInteger(body.bsdl.pins) && body.bsdl.pins > 0, "the BSDL's pin count", body.bsdl);
  expectEqual(keysOf(body.pin_assignment), ["conflicts", "directions_updated", "path", "pins_renamed", "sites_not_found"],
              "pin assignment members");
  expectEqual(body.pin_assignment.path, pinPath, "pin file path");
  expect(body.pin_assignment.pins_renamed > 0, "pins renamed", body.pin_assignment);
  expect(body.pin_assignment.directions_updated > 0, "the fitter report sets directions", body.pin_assignment);
  expect(Array.isArray(body.pin_assignment.sites_not_found) && Array.isArray(body.pin_assignment.conflicts),
         "sites not found and conflicts are lists", body.pin_assignment);
  expectEqual(body.current_device, DEVICE, "current device");
  const now = await status();
  expectEqual(now.selected_model?.name, DEVICE, "status names the loaded model");
  expectEqual([now.selected_model?.ir_length, now.selected_model?.bsr_length], [10, 1485], "IR and boundary lengths");
  expect(now.selected_model?.observable_pin_count > 0, "observable pins", now.selected_model);
});

await step("start capture", async () => {
  const { isError, body } = await call("quellmar_start_capture");
  expect(!isError, "capture start accepted", body);
  expectEqual(body, { message: "IDCODE verification and boundary-scan capture started.", ok: true, operation: "start_capture" },
              "capture start reply");
});

await step("wait while the capture runs", async () => {
  // Start Scan re-reads the IDCODE first; the capture runs once it matches.
  const started = Date.now();
  let now = await status();
  while (now.operations?.capture_running !== true) {
    expect(Date.now() - started < 20000, "the capture runs within 20 s", { status: now.status, last_jtag_error: now.last_jtag_error });
    await new Promise((resolve) => setTimeout(resolve, 100));
    now = await status();
  }
  const running = Date.now();
  // Six periods of the timed pin, and the reset released at capture 300 with captures to spare.
  for (;;) {
    const waited = await succeed("quellmar_wait", { until: "capture_stopped", timeout_ms: 1000 });
    expectEqual(waited.reached, false, "the capture is still running");
    expectEqual(waited.state?.operations?.capture_running, true, "wait reports the running capture");
    now = await status();
    if (Date.now() - running >= 2500 && now.telemetry?.scans_total >= 600) break;
    expect(Date.now() - running < 30000, "600 scans within 30 s", now.telemetry);
  }
  const telemetry = now.telemetry ?? {};
  expectEqual(telemetry.configured_sample_interval_us, 1000, "the default retained interval");
  // The rates count scans: the effective rate is the scans not dropped, and the buffered count
  // is the scans still queued for the window, so neither is bounded by the retained interval.
  expect(telemetry.scans_per_second > 0, "scans are counted", telemetry);
  expect(telemetry.effective_samples_per_second > 0 && telemetry.effective_samples_per_second <= telemetry.scans_per_second,
         "the effective rate is the scans not dropped", telemetry);
  expect(Number.isInteger(telemetry.buffered_samples) && telemetry.buffered_samples >= 0, "the queued scans are counted", telemetry);
  // Work that needs the cable is refused while it captures.
  await refused("quellmar_scan_chain", {}, "jtag_busy", "A JTAG or waveform file operation is already running.");
  await refused("quellmar_load_device_files", { pin_assignment_path: pinPath }, "jtag_busy",
                "Wait for the current JTAG operation to finish (quellmar_wait), then retry.");
});

await step("stop capture", async () => {
  const body = await succeed("quellmar_stop_capture");
  expectEqual(keysOf(body), ["message", "ok", "status"], "stop reply members");
  expectEqual(body.message, "Boundary-scan capture stopped.", "stop message");
  expectEqual(body.status?.operations?.capture_running, false, "the status in the reply shows the capture stopped");
  const waited = await waitUntil("capture_stopped", 10000);
  expectEqual(waited.reached, true, "capture_stopped reached");
  await refused("quellmar_stop_capture", {}, "capture_not_running", "Boundary-scan capture is not running.");
});

await step("list signals", async () => {
  let offset = 0;
  signalRows = [];
  for (;;) {
    const body = await succeed("quellmar_waveform_signals", { offset, limit: 1000, visible_only: false });
    expectEqual(body.schema, "quellmar.waveform.signals.v1", "schema");
    expectEqual(body.scope, "main_waveform", "scope");
    expectEqual(body.model, DEVICE, "model");
    expectEqual(body.ordering_note, "Display order only. pin_index remains the stable scan/data index for the loaded model.",
                "ordering note");
    expectEqual(body.offset, offset, "offset");
    expectEqual(body.returned, body.signals.length, "returned counts the rows");
    signalRows.push(...body.signals);
    if (body.next_offset === null) {
      expectEqual(signalRows.length, body.total, "the pages cover every pin");
      break;
    }
    expectEqual(body.next_offset, offset + body.returned, "next_offset");
    offset = body.next_offset;
  }
  const rowKeys = ["bsr_cell", "direction", "display_order", "display_position", "id", "name", "observable", "pin_index",
                   "pin_number", "port", "selected", "visible", "waveform_capable"];
  expectEqual(keysOf(signalRows[0]), rowKeys, "signal row members");
  signalRows.forEach((row, i) => expectEqual(row.display_position, i, `display position of row ${i}`));
  for (const pin of [RESET_PIN, TIMED_PIN]) {
    const row = signalRows.find((r) => r.name === pin.name);
    expect(row !== undefined, `${pin.name} is listed under its design name`, signalRows.slice(0, 5));
    expectEqual([row.pin_number, row.direction, row.observable, row.waveform_capable], [pin.number, "input", true, true],
                `${pin.name} row`);
  }
});

const rowOf = (pin) => signalRows.find((r) => r.name === pin.name);

await step("edges of the reset pin", async () => {
  const body = await succeed("quellmar_waveform_edges", { signals: [RESET_PIN.name] });
  expectEqual(body.schema, "quellmar.waveform.edges.v1", "schema");
  expectEqual([body.scope, body.time_base, body.edge_filter], ["main_waveform", "capture_relative_us", "any"], "report frame");
  expect(body.sample_count >= 2 && body.sample_interval_us !== null, "samples with interval statistics", body);
  expectEqual(body.signals.length, 1, "one entry per signal asked for");
  const entry = body.signals[0];
  expectEqual(entry.signal, RESET_PIN.name, "entry names the signal");
  expectEqual(entry.pin_index, rowOf(RESET_PIN)?.pin_index, "entry names the pin index");
  expectEqual([entry.edge_count, entry.truncated, entry.level_at_window_start, entry.final_level], [1, false, "0", "1"],
              "one reset release");
  const edge = entry.edges[0];
  expectEqual([edge.from, edge.to], ["0", "1"], "a rising edge");
  expect(edge.t_prev_us < edge.t_us, "the edge lies between two samples", edge);
  resetEdgesBeforeSave = entry.edges;
  // The same pin by its index gives the same entry.
  const byIndex = await succeed("quellmar_waveform_edges", { signals: [entry.pin_index], edge: "falling" });
  expectEqual(byIndex.signals[0].edge_count, 0, "no falling edge of the reset pin");
});

await step("timing checks on the timed pin: one pass, one fail", async () => {
  const source = "ft2232h_timed_pins.json KEY[3]: 400 ms host-clock period";
  const body = await succeed("quellmar_check_timing", {
    checks: [
      { type: "pulse_width", id: "key3_high", signal: TIMED_PIN.name, level: "high", ...PULSE_LIMITS, source },
      { type: "period", id: "key3_period_below_200ms", signal: rowOf(TIMED_PIN)?.pin_index ?? TIMED_PIN.name, edge: "rising",
        max_us: 200000, source },
    ],
  });
  expectEqual(body.schema, "quellmar.timing.check.v1", "schema");
  expectEqual(body.scope, "main_waveform", "scope");
  expectEqual(body.results.length, 2, "one result per check");
  const [width, period] = body.results;
  expectEqual([width.id, width.type, width.status, width.spec_source], ["key3_high", "pulse_width", "pass", source],
              "the high pulses are 200 ms");
  expectEqual(width.measure, "high_pulse_width", "pulse measure");
  expect(width.intervals >= 3 && width.fail === 0 && width.inconclusive === 0, "every complete high pulse passes", width);
  expect(Math.abs(width.measured_us?.mean - TIMED_HALF_PERIOD_US) <= 30000, "mean high pulse near 200 ms", width.measured_us);
  expectEqual([period.id, period.type, period.status], ["key3_period_below_200ms", "period", "fail"],
              "a 400 ms period fails a 200 ms maximum");
  expectEqual(period.measure, "rising_to_rising_period", "period measure");
  expect(period.fail >= 2 && period.pass === 0, "every period fails", period);
  expect(period.flagged.length > 0 && period.flagged.every((f) => f.status === "fail" && f.bounds_us[0] > 200000),
         "flagged periods are longer than the limit", period.flagged);
  expectEqual(body.summary, { fail: 1, inconclusive: 0, not_found: 0, pass: 1 }, "summary");
  expectEqual(body.verdict, "fail", "verdict");
  timedMeasureBeforeSave = width.measured_us;
});

await step("save the waveform as .qm", async () => {
  expect(!fs.existsSync(qmPath), "the recording does not exist yet", qmPath);
  const { isError, body } = await call("quellmar_save_waveform", { path: qmPath });
  expect(!isError, "save accepted", body);
  expectEqual(body, {
    message: `Saving the main waveform to ${qmPath}. Call quellmar_wait with waveform_save_done, then read last_waveform_save in quellmar_status.`,
    ok: true,
    operation: "save_waveform",
  }, "save reply");
});

await step("wait until saved", async () => {
  await waitUntil("waveform_save_done", 60000);
  const now = await status();
  expectEqual(now.waveform_save, null, "no save running");
  const saved = now.last_waveform_save;
  expect(saved?.ok === true, "the save succeeded", saved);
  expectEqual(saved.path, qmPath, "saved path");
  expect(saved.sample_count >= 2, "samples written", saved);
  expectEqual(saved.size_bytes, fs.statSync(qmPath).size, "size_bytes is the file's size");
  savedSampleCount = saved.sample_count;
  console.log(`saved ${saved.sample_count} samples, ${saved.size_bytes} bytes`);
  await refused("quellmar_save_waveform", { path: qmPath }, "output_exists");
});

await step("the saved file loads back", async () => {
  const { isError, body } = await call("quellmar_load_waveform", { target: "main_waveform", path: qmPath });
  expect(!isError, "load accepted", body);
  expectEqual(body, {
    message: `Waveform load started for main_waveform from ${qmPath}. Poll quellmar_status until waveform_load is no longer running.`,
    ok: true,
    operation: "load_waveform",
  }, "load reply");
  await waitUntil("waveform_load_done", 60000);
  const now = await status();
  expectEqual(now.waveform_load, null, "no load running");
  expect(now.waveform?.recording_points > 0, "the main waveform holds the recording", now.waveform);
  expect(typeof now.waveform?.capture_source === "string" && now.waveform.capture_source !== "empty", "the waveform has a source", now.waveform);
  const edges = await succeed("quellmar_waveform_edges", { signals: [RESET_PIN.name] });
  expectEqual(edges.sample_count, savedSampleCount, "every saved sample is back");
  expectEqual(edges.signals[0].edges, resetEdgesBeforeSave, "the reset release at the same time");
  const timing = await succeed("quellmar_check_timing", {
    checks: [{ type: "pulse_width", id: "key3_high", signal: TIMED_PIN.name, level: "high", ...PULSE_LIMITS }],
  });
  expectEqual(timing.results[0].status, "pass", "the loaded pulses pass");
  expectEqual(timing.results[0].measured_us, timedMeasureBeforeSave, "the same pulse widths as before the save");
});

await finish();
