// The waveform screenshot report while a window lies over the waveform panel, driven by the
// official MCP TypeScript SDK in two runs around the test's own clicks:
//   request <recording> <PNG> <window title>: fills the main waveform, asks for the report and
//     waits until the program says it waits for that window to close; no PNG is written meanwhile;
//   finish <PNG>: waits for the report to end and checks that it is complete and written.
// Usage: node covered_report.mjs <endpoint URL> <access code> request|finish ...
import { expect, expectEqual, road } from "./road_steps.mjs";
import fs from "node:fs";

const [endpoint, code, mode, ...rest] = process.argv.slice(2);
const { connect, step, succeed, waitUntil, finish } = road({ endpoint, code, clientName: "quellmar-covered-report", stopAfterFailure: true });


await connect();
if (mode === "request") {
  const [recordingPath, pngPath, title] = rest;
  await step("a recording fills the main waveform", async () => {
    await succeed("quellmar_load_waveform", { target: "main_waveform", path: recordingPath });
    await waitUntil("waveform_load_done", 60000);
  });
  await step("the report is accepted", async () => {
    await succeed("quellmar_capture_waveform_report", { target: "main_waveform", output_path: pngPath });
  });
  await step("the report waits for the window over the panel", async () => {
    const wanted = `Waiting for the ${title} window over the waveform panel to close.`;
    const deadline = Date.now() + 5000;
    for (;;) {
      const status = await succeed("quellmar_status");
      const report = status.waveform_report;
      if (report?.message === wanted) {
        expectEqual(report.state, "pending", "the report is still pending");
        break;
      }
      expect(Date.now() < deadline, "the status names the covering window", report);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    expect(!fs.existsSync(pngPath), "no PNG is written while the panel is covered");
  });
} else if (mode === "finish") {
  const [pngPath] = rest;
  await step("the report completes once the window is closed", async () => {
    const done = await waitUntil("waveform_report_done", 30000);
    expectEqual(done.state.waveform_report?.state, "complete", "the report completed");
    expect(fs.existsSync(pngPath), "the PNG is written");
  });
} else {
  console.error("usage: node covered_report.mjs <endpoint URL> <access code> request <recording> <PNG> <title> | finish <PNG>");
  process.exit(2);
}
await finish();
