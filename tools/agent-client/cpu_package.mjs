// The CPU Boundary I/O package through a running Quellmar Vorn, driven by the official MCP
// TypeScript SDK: its three tools are not offered and their routes refuse as this release
// says, a recording loads into the package's own waveform view, the status shows it, and a
// screenshot report of that view is written.
//
// Usage: node cpu_package.mjs <endpoint URL> <access code> <recording path> <PNG path>
// Prints "ok <step>" or "FAILED <step>: <why>" per step, then "all steps passed" when none
// failed (exit 1 otherwise).
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import fs from "node:fs";

const [endpoint, code, recordingPath, pngPath] = process.argv.slice(2);
if (!endpoint || !code || !recordingPath || !pngPath) {
  console.error("usage: node cpu_package.mjs <endpoint URL> <access code> <recording path> <PNG path>");
  process.exit(2);
}
const jsonPath = pngPath.replace(/\.png$/, ".json");
const restBase = new URL("/v1/agent", endpoint).toString();
const cpuTools = ["quellmar_cpu_read_id", "quellmar_cpu_start_waveform", "quellmar_cpu_stop_waveform"];

let failures = 0;
async function step(name, body) {
  try {
    await body();
    console.log(`ok ${name}`);
  } catch (error) {
    failures += 1;
    console.log(`FAILED ${name}: ${error.message}`);
  }
}

function expect(condition, what, detail) {
  if (!condition) throw new Error(`${what}${detail === undefined ? "" : ` -- ${JSON.stringify(detail).slice(0, 1500)}`}`);
}

const transport = new StreamableHTTPClientTransport(new URL(endpoint), {
  requestInit: { headers: { Authorization: `Bearer ${code}` } },
});
const client = new Client({ name: "quellmar-cpu-package", version: "1.0.0" });

async function call(name, args = {}) {
  const result = await client.callTool({ name, arguments: args }, undefined, { timeout: 30000 });
  return { isError: result.isError === true, body: result.structuredContent };
}

async function post(route) {
  const reply = await fetch(`${restBase}${route}`, { method: "POST", headers: { Authorization: `Bearer ${code}` } });
  return { status: reply.status, body: await reply.json() };
}

async function waitUntil(until, totalMs) {
  const deadline = Date.now() + totalMs;
  for (;;) {
    const { isError, body } = await call("quellmar_wait", { until, timeout_ms: 3000 });
    expect(!isError && body.ok === true, "quellmar_wait succeeds", body);
    if (body.reached === true) return body;
    expect(Date.now() < deadline, `${until} within ${totalMs} ms`, body.state);
  }
}

await client.connect(transport);

await step("the CPU package tools are not offered", async () => {
  const { tools } = await client.listTools();
  const names = tools.map((tool) => tool.name);
  expect(cpuTools.every((name) => !names.includes(name)), "no CPU package tool listed", names);
  for (const name of cpuTools) {
    const { isError, body } = await call(name);
    expect(isError && body.error === "mcp_tool_unavailable", `${name} is refused as unavailable`, body);
  }
});

await step("the CPU package routes refuse as this release says", async () => {
  const read = await post("/cpu/id/read");
  expect(read.status === 409 && read.body.error === "cpu_id_discovery_not_started" &&
         read.body.message === "CPU Boundary I/O is not available in this release.", "ID read refused", read);
  const start = await post("/cpu/waveform/start");
  expect(start.status === 409 && start.body.error === "cpu_waveform_not_started" &&
         start.body.message === "CPU waveform not started: another hardware or CPU validation task is running.", "start refused", start);
  const stop = await post("/cpu/waveform/stop");
  expect(stop.status === 409 && stop.body.error === "cpu_waveform_not_running" &&
         stop.body.message === "The CPU package waveform is not running.", "stop refused", stop);
  const { body: status } = await call("quellmar_status");
  expect(status.cpu_package?.status === "CPU Boundary I/O is not available in this release.", "status carries the ID line", status.cpu_package);
});

await step("a recording loads into the CPU package view and the status shows it", async () => {
  const { isError, body } = await call("quellmar_load_waveform", { target: "cpu_package", path: recordingPath });
  expect(!isError && body.ok === true, "load accepted", body);
  await waitUntil("waveform_load_done", 60000);
  const { body: status } = await call("quellmar_status");
  const imported = status.cpu_package?.imported_waveform;
  expect(imported && imported.path === recordingPath && imported.evidence_kind === "imported_waveform_file", "imported waveform named", imported);
  expect(imported.samples > 0 && imported.signals > 0 && imported.recording_points === imported.samples * imported.signals,
         "imported waveform counted", imported);
  expect(imported.visible_signals <= imported.signals && typeof imported.source === "string" && typeof imported.mode === "string",
         "imported waveform described", imported);
  expect(status.cpu_package.installed === true && status.cpu_package.profile === null, "package installed, nothing paired", status.cpu_package);
});

await step("the CPU package report is written", async () => {
  const { isError, body } = await call("quellmar_capture_waveform_report", { target: "cpu_package", output_path: pngPath });
  expect(!isError && body.ok === true, "accepted", body);
  expect(body.message === `Screenshot requested for cpu_package; poll quellmar_status for completion. PNG: ${pngPath}; metadata: ${jsonPath}`,
         "the reply names the target", body);
  const done = await waitUntil("waveform_report_done", 30000);
  const report = done.state.waveform_report;
  expect(report?.state === "complete" && report.target === "cpu_package", "the report completed", report);
  const sidecar = JSON.parse(fs.readFileSync(jsonPath, "utf8"));
  expect(sidecar.target === "cpu_package" && sidecar.source_path === recordingPath, "sidecar names the view and its file", sidecar);
  expect(sidecar.image.bytes === fs.statSync(pngPath).size && sidecar.image.width > 100 && sidecar.image.height > 100,
         "the PNG holds the view", sidecar.image);
});

await client.close();
if (failures > 0) process.exit(1);
console.log("all steps passed");
