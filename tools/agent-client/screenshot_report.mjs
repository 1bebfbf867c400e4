// The waveform screenshot report through a running Quellmar Vorn, driven by the official MCP
// TypeScript SDK: load a recording into the main waveform, ask for the report, wait with
// quellmar_wait until it is done, and check the status, the reply texts and the sidecar.
//
// Usage: node screenshot_report.mjs <endpoint URL> <access code> <recording path> <PNG path>
// Prints "ok <step>" or "FAILED <step>: <why>" per step; the last line is "image <w> <h>" with
// the sidecar's image size, then "all steps passed" when none failed (exit 1 otherwise).
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import fs from "node:fs";

const [endpoint, code, recordingPath, pngPath] = process.argv.slice(2);
if (!endpoint || !code || !recordingPath || !pngPath) {
  console.error("usage: node screenshot_report.mjs <endpoint URL> <access code> <recording path> <PNG path>");
  process.exit(2);
}
const jsonPath = pngPath.replace(/\.png$/, ".json");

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
const client = new Client({ name: "quellmar-screenshot-report", version: "1.0.0" });

async function call(name, args = {}) {
  const result = await client.callTool({ name, arguments: args }, undefined, { timeout: 30000 });
  return { isError: result.isError === true, body: result.structuredContent };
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

await step("a recording fills the main waveform", async () => {
  const { isError, body } = await call("quellmar_load_waveform", { target: "main_waveform", path: recordingPath });
  expect(!isError, "load accepted", body);
  await waitUntil("waveform_load_done", 60000);
  const { body: status } = await call("quellmar_status");
  expect(status.waveform?.recording_points > 0, "the main waveform holds samples", status.waveform);
});

await step("a report to an existing path is refused before anything starts", async () => {
  fs.writeFileSync(pngPath + ".taken.png", "x");
  const { isError, body } = await call("quellmar_capture_waveform_report", { target: "main_waveform", output_path: pngPath + ".taken.png" });
  expect(isError && body.ok === false, "refused", body);
});

await step("the report is requested", async () => {
  const { isError, body } = await call("quellmar_capture_waveform_report", { target: "main_waveform", output_path: pngPath });
  expect(!isError && body.ok === true && body.operation === "capture_waveform_report", "accepted", body);
  expect(body.message === `Screenshot requested for main_waveform; poll quellmar_status for completion. PNG: ${pngPath}; metadata: ${jsonPath}`,
         "the reply names the target and both paths", body);
});

let image = null;
await step("quellmar_wait reaches waveform_report_done and the report is complete", async () => {
  const done = await waitUntil("waveform_report_done", 30000);
  const report = done.state.waveform_report;
  expect(report?.state === "complete", "the report completed", report);
  expect(report.output_path === pngPath && report.metadata_path === jsonPath && report.target === "main_waveform", "paths and target", report);
  const sidecar = JSON.parse(fs.readFileSync(jsonPath, "utf8"));
  expect(sidecar.schema === "quellmar.waveform_screenshot_report.v1", "sidecar schema", sidecar);
  expect(sidecar.image.bytes === fs.statSync(pngPath).size, "sidecar image bytes are the file's size", sidecar.image);
  expect(sidecar.image.path === pngPath && sidecar.target === "main_waveform" && sidecar.source_path === null, "sidecar names the PNG", sidecar);
  expect(report.message === `Captured main_waveform waveform report (${sidecar.image.width} x ${sidecar.image.height}, ${sidecar.image.bytes} bytes).`,
         "status message", report);
  image = sidecar.image;
});

await client.close();
if (image) console.log(`image ${image.width} ${image.height}`);
if (failures > 0) process.exit(1);
console.log("all steps passed");
