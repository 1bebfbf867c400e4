// DE1-SoC board control of a running Quellmar Vorn, driven by the official MCP TypeScript SDK, on
// the simulated DE1-SoC (tools/sim/scenarios/de1_soc.json) behind the fake Quartus tools: the
// refusals that start no tool, a healthy session (initialize, write_control, read_status,
// clear_errors), then each fault of the FPGA's control design with its text and state, where an
// unknown outcome is settled only by a recover that never sends the command again.
//
// Usage: node de1_control_road.mjs <endpoint URL> <access code> <design file> <Cyclone V BSDL>
// The design file is the simulator's QV_SIM_FPGA_DESIGN: the design's state and fault knobs; the
// BSDL lets a capture run, which then holds the cable.
// Prints one line per step; exits 1 on the first step that does not hold and prints
// "all steps passed" when every step held.
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const [endpoint, code, designFile, bsdlFile] = process.argv.slice(2);
if (!endpoint || !code || !designFile || !bsdlFile) {
  console.error("usage: node de1_control_road.mjs <endpoint URL> <access code> <design file> <Cyclone V BSDL>");
  process.exit(2);
}

function check(condition, step, detail) {
  if (!condition) {
    console.error(`FAILED ${step}: ${JSON.stringify(detail)?.slice(0, 2000)}`);
    process.exit(1);
  }
  console.log(`ok ${step}`);
}

const transport = new StreamableHTTPClientTransport(new URL(endpoint), {
  requestInit: { headers: { Authorization: `Bearer ${code}` } },
});
const client = new Client({ name: "quellmar-de1-control-road", version: "1.0.0" });
await client.connect(transport);

async function call(name, args = {}) {
  const result = await client.callTool({ name, arguments: args }, undefined, { timeout: 30000 });
  return { isError: result.isError === true, body: result.structuredContent ?? {} };
}
// A request the window took too late was refused before any hardware command: as an agent
// would, ask again (a slow frame on a loaded machine, not the board, made it late).
async function control(args) {
  for (let attempt = 1; ; ++attempt) {
    const reply = await call("quellmar_de1_control", args);
    if (attempt >= 5 || reply.body.error !== "de1_stale_request_not_dispatched") return reply;
  }
}
const session = async () => (await call("quellmar_status")).body.de1_control_session;

async function waitUntil(until, totalMs) {
  const end = Date.now() + totalMs;
  while (Date.now() < end) {
    const waited = await call("quellmar_wait", { until, timeout_ms: 3000 });
    if (!waited.isError && waited.body.reached === true) return true;
  }
  return false;
}

const design = () => JSON.parse(readFileSync(designFile, "utf8"));
function setDesign(change) {
  const doc = design();
  change(doc);
  writeFileSync(designFile, JSON.stringify(doc));
}
const commands = () => design().state.commands;

const PENDING = "DE1 outcome pending; only read-only recover is permitted. Do not retry the command.";
const NOT_SENT = "DE1 command NOT_SENT: pre-send guard/setup refused; cleanup confirmed. No automatic retry performed.";

// ---- Refusals: nothing reaches the board.
const tools = (await client.listTools()).tools;
check(tools[0]?.name === "quellmar_de1_control" && Array.isArray(tools[0].inputSchema.oneOf),
      "the board-control tool is listed first", tools[0]);

let reply = await control({ action: "initialize" });
check(reply.isError && reply.body.error === "not_connected", "refused before a cable is connected", reply.body);

const listed = (await call("quellmar_adapters")).body.adapters ?? [];
const ftdi = listed.findIndex((adapter) => adapter.kind === "ftdi_mpsse");
const blaster = listed.findIndex((adapter) => adapter.kind === "usb_blaster");
check(ftdi >= 0 && blaster >= 0, "the FTDI cable and the USB-Blaster II are listed", listed);

check(!(await call("quellmar_select_adapter", { index: ftdi })).isError, "select the FTDI cable", ftdi);
check(!(await call("quellmar_connect")).isError, "connect the FTDI cable", null);
check(await waitUntil("chain_scan_done", 30000), "the chain is identified through the FTDI cable", null);
reply = await control({ action: "initialize" });
check(reply.isError && reply.body.error === "de1_preflight_required" &&
      reply.body.message === "Complete exact HPS 4BA00477 / FPGA 02D120DD device-2 preflight before control.",
      "a chain read through the wrong cable is no DE1 preflight", reply.body);
check(!(await call("quellmar_disconnect")).isError, "disconnect the FTDI cable", null);

check(!(await call("quellmar_select_adapter", { index: blaster })).isError, "select the USB-Blaster II", blaster);
check(!(await call("quellmar_connect")).isError, "connect the USB-Blaster II", null);
check(await waitUntil("chain_scan_done", 30000), "the chain is identified through Quartus", null);
check(!(await call("quellmar_load_device_files", { bsdl_path: bsdlFile })).isError, "load the Cyclone V's BSDL", bsdlFile);
const capture = await call("quellmar_start_capture");
check(!capture.isError, "a capture starts through Quartus", capture.body);
reply = await control({ action: "initialize" });
// The capture first checks the chain's IDCODE, which holds the cable as a chain read: the
// refusal may name it.
check(reply.isError && reply.body.error === "jtag_busy" &&
      reply.body.message.startsWith("Stop capture and wait for scan/load/save/CPU operations before DE1 control."),
      "refused while the capture holds the cable", reply.body);
const stopped = await call("quellmar_stop_capture");
check(!stopped.isError, "stop the capture",
      stopped.isError ? { reply: stopped.body, log: (await call("quellmar_logs", { limit: 40 })).body } : null);
check(await waitUntil("capture_stopped", 30000), "the capture has stopped", null);
// The start was answered once the capture ran; stopped, it gives the cable back, and any chain
// read still running holds it until it ends.
check(await waitUntil("chain_scan_done", 30000), "the cable is free again", null);
check(!existsSync(designFile), "no refusal reached the design", designFile);

// ---- A healthy session.
let s = await session();
check(s.initialized === false && s.initialization_attempted === false && s.outcome_pending === false,
      "the status shows a fresh session", s);
reply = await control({ action: "read_status" });
check(reply.isError && reply.body.error === "de1_control_failed_outcome_may_be_unknown" &&
      reply.body.message === "Initialize session-v2 on a fresh unbound target first.", "read_status needs a session", reply.body);

reply = await control({ action: "initialize" });
check(!reply.isError && reply.body.operation === "de1_control" && reply.body.report?.action === "initialize" &&
      reply.body.report.protocol === "qm.session.v2" && reply.body.report.hardware_acceptance === "NOT_PROVEN" &&
      reply.body.report.transport_healthy === true && reply.body.report.sequence === 0,
      "initialize", reply.body);
s = await session();
check(s.initialized === true && s.initialization_attempted === true && s.sequence === 0 && s.pending_phase === null,
      "the status shows the confirmed session", s);

reply = await control({ action: "write_control", control: 0x5a });
check(!reply.isError && reply.body.report?.acknowledged_control === 0x5a && reply.body.report.sequence === 1,
      "write_control 0x5A", reply.body);
check(design().state.control === 0x5a, "the LED byte reached the design", design().state);

reply = await control({ action: "read_status" });
const snapshot = reply.body.report?.snapshot;
check(!reply.isError && snapshot && snapshot.effective_reset_n === true && snapshot.effective_io_released === true &&
      snapshot.core_status === design().state.core_status && Array.isArray(snapshot.gpio_in),
      "read_status brings the status back", reply.body);

setDesign((doc) => { doc.state.error = true; });
reply = await control({ action: "clear_errors" });
check(!reply.isError && reply.body.report?.clear_effective === true && design().state.error === false,
      "clear_errors clears the design's error flag", reply.body);

// ---- A command acknowledged while the design flags an error: completed, not to be replayed.
setDesign((doc) => { doc.faults = { error_after_command: true }; });
reply = await control({ action: "write_control", control: 0x11 });
check(reply.isError && reply.body.error === "de1_control_degraded" && reply.body.report?.transport_healthy === false &&
      reply.body.report.acknowledged_control === 0x11, "an acknowledged write with the error flag is degraded", reply.body);
check((await session()).outcome_pending === false, "the degraded write is settled", null);
setDesign((doc) => { doc.faults = {}; });
check(!(await control({ action: "clear_errors" })).isError, "clear the flag again", null);

// ---- Each fault of the design.
const faults = [
  { what: "no answer", faults: { no_answer: true }, message: NOT_SENT, pending: false },
  { what: "wrong session tag", faults: { wrong_session_on: "state" }, message: NOT_SENT, pending: false },
  { what: "stale session tag", faults: { stale_tag_on: "result" },
    message: "DE1 response correlation/precondition failed; outcome remains pending.", pending: true },
  { what: "a frame with a bad check", faults: { bad_check_on: "result" },
    message: "DE1 session-v2 evidence rejected (Crc); pending retained, no write retry.", pending: true },
  { what: "a run killed mid-action", faults: { after_command: "kill" },
    message: "DE1 tool failed/output exceeded bound; pending retained.", pending: true },
  { what: "a transcript cut short", faults: { after_command: "cut" },
    message: "Missing DE1 completion marker; pending retained.", pending: true },
];
for (const fault of faults) {
  const before = commands();
  setDesign((doc) => { doc.faults = fault.faults; });
  reply = await control({ action: "write_control", control: 0x3c });
  check(reply.isError && reply.body.error === "de1_control_failed_outcome_may_be_unknown" &&
        reply.body.message === fault.message, `${fault.what}: its text`, reply.body);
  s = await session();
  check(s.outcome_pending === fault.pending && (fault.pending ? s.pending_phase === "unknown_after_launch" &&
        s.pending_opcode === 2 && s.pending_sequence === s.sequence + 1 : s.pending_phase === null),
        `${fault.what}: the status shows the outcome`, s);
  if (!fault.pending) {
    check(commands() === before, `${fault.what}: nothing was executed`, design().state);
    continue;
  }
  check(commands() === before + 1, `${fault.what}: the design executed the write`, design().state);
  reply = await control({ action: "write_control", control: 0x3c });
  check(reply.isError && reply.body.message === PENDING, `${fault.what}: the write is not retried`, reply.body);
  setDesign((doc) => { doc.faults = {}; });
  reply = await control({ action: "recover" });
  check(!reply.isError && reply.body.report?.recovered === true && reply.body.report.acknowledged_control === 0x3c,
        `${fault.what}: a recover settles it`, reply.body);
  check(commands() === before + 1 && (await session()).outcome_pending === false,
        `${fault.what}: settled without sending the write again`, design().state);
}

// ---- A run that overruns its 8 s, and the window and the agent meanwhile: the run waits on its
// own worker, so the status is answered and a second action is refused as busy while it hangs.
const before = commands();
setDesign((doc) => { doc.faults = { after_command: "hang", hang_ms: 30000 }; });
const started = Date.now();
let overrunAnswered = false;
const overrun = control({ action: "write_control", control: 0x42 }).then((answer) => { overrunAnswered = true; return answer; });
await new Promise((resolve) => setTimeout(resolve, 500));
const during = await call("quellmar_status");
check(!during.isError && !overrunAnswered, "the status is answered while the run hangs", { during: during.body, overrunAnswered });
const second = await control({ action: "read_status" });
check(!overrunAnswered, "the second action is answered while the run hangs", second.body);
reply = await overrun;
const elapsed = Date.now() - started;
check(reply.isError && reply.body.error === "de1_control_failed_outcome_may_be_unknown" &&
      reply.body.message === "DE1 request/process deadline expired; outcome may be unknown. Do not retry a write blindly." &&
      elapsed >= 7500 && elapsed < 10000, "the overrunning run is ended at 8 s", { body: reply.body, elapsed });
check(second.isError && second.body.error === "jtag_busy" &&
      second.body.message === "Stop capture and wait for scan/load/save/CPU operations before DE1 control. " +
        "The JTAG cable is in use by DE1 board control.",
      "the action asked for during the run is refused, naming the run that holds the cable", second.body);
s = await session();
check(s.outcome_pending === true && s.pending_phase === "unknown_after_launch", "the overrun write is pending", s);
setDesign((doc) => { doc.faults = {}; });
reply = await control({ action: "recover" });
check(!reply.isError && reply.body.report?.recovered === true && reply.body.report.acknowledged_control === 0x42 &&
      commands() === before + 1, "a recover settles the overrun write without resending it", reply.body);

await client.close();
console.log("all steps passed");
