// capture/start on a two-TAP chain, driven by the official MCP TypeScript SDK against a running
// Quellmar Vorn over tools/sim/scenarios/de1_soc.json read through its FT2232H: the HPS debug
// port and the Cyclone V make two TAPs. With only the FPGA's BSDL loaded, wrong ir_lengths are
// refused in the tool's answer (an error with its code and text, never an accepted start) with no
// capture running; without them the HPS port's length comes from its kind and the FPGA is
// captured with the HPS port in BYPASS.
//
// Usage: node two_tap_start.mjs <endpoint URL> <access code> <BSDL path>
// Prints "ok <step>" or "FAILED <step>: <why>" per step; exits 1 when any step failed and prints
// "all steps passed" when none did.
import { expect, expectEqual, road } from "./road_steps.mjs";

const [endpoint, code, bsdlPath] = process.argv.slice(2);
if (!endpoint || !code || !bsdlPath) {
  console.error("usage: node two_tap_start.mjs <endpoint URL> <access code> <BSDL path>");
  process.exit(2);
}

const { connect, step, call, succeed, finish } = road({
  endpoint,
  code,
  clientName: "quellmar-two-tap-start",
});

await connect();

await step("connect the FT2232H", async () => {
  const adapters = await succeed("quellmar_adapters");
  const index = adapters.adapters.findIndex((adapter) => adapter.kind === "ftdi_mpsse");
  expect(index >= 0, "the simulated FT2232H is listed", adapters.adapters);
  await succeed("quellmar_select_adapter", { index });
  await succeed("quellmar_connect");
});

await step("load the Cyclone V BSDL", async () => {
  const body = await succeed("quellmar_load_device_files", { bsdl_path: bsdlPath });
  expectEqual(body.current_device, "CYCLONE_V_5CSEMA5F31", "current device");
});

const mismatch = "The instruction-register lengths do not match the JTAG chain on the cable: correct them on the Device " +
  "page or load the right BSDL. Start Scan blocked";

await step("wrong ir_lengths are refused in the answer", async () => {
  const { isError, body } = await call("quellmar_start_capture", { ir_lengths: [3, null] });
  expect(isError, "the start is refused, not accepted", body);
  expectEqual(body, { error: "ir_lengths_mismatch", message: mismatch, ok: false }, "the refusal's code and text");
});

await step("the status shows no capture and says why", async () => {
  const now = await succeed("quellmar_status");
  expectEqual(now.operations?.capture_running, false, "no capture runs");
  expectEqual(now.chain?.devices?.map((d) => [d.position, d.idcode, d.name, d.is_hps]),
              [[1, "4BA00477", "SOCVHPS", true], [2, "02D120DD", "Unknown FTDI JTAG device", false]],
              "both TAPs in the Quartus listing's order, the HPS port named");
  expect(typeof now.last_jtag_error === "string" && now.last_jtag_error.includes("measure 14 bits in all"),
         "the last JTAG error gives what the cable measured", now.last_jtag_error);
});

await step("ir_lengths that are not lengths are a bad request", async () => {
  const { isError, body } = await call("quellmar_start_capture", { ir_lengths: [4, 1] });
  expect(isError, "refused", body);
  expectEqual(body.error, "capture_ir_lengths_invalid", "the input's code");
});

await step("the FPGA is captured with only its BSDL loaded", async () => {
  // Every scan kept: CLOCK_50 toggles from one capture to the next.
  await succeed("quellmar_configure_capture", { sample_interval_us: 10 });
  const started = await succeed("quellmar_start_capture");
  expectEqual(started.message, "IDCODE verification and boundary-scan capture started.", "the start's text");
  const begun = Date.now();
  let now = await succeed("quellmar_status");
  while (!(now.operations?.capture_running === true && now.telemetry?.scans_total >= 50)) {
    expect(Date.now() - begun < 20000, "50 scans within 20 s", { operations: now.operations, telemetry: now.telemetry,
                                                                 last_jtag_error: now.last_jtag_error });
    await new Promise((resolve) => setTimeout(resolve, 100));
    now = await succeed("quellmar_status");
  }
  const stopped = await succeed("quellmar_stop_capture");
  expectEqual(stopped.status?.operations?.capture_running, false, "the capture stopped");
  const signals = await succeed("quellmar_waveform_signals", { offset: 0, limit: 1000, visible_only: false });
  const clock = signals.signals.find((row) => row.pin_number === "AF14");
  expect(clock !== undefined, "CLOCK_50's ball AF14 is listed", signals.signals.slice(0, 3));
  const edges = await succeed("quellmar_waveform_edges", { signals: [clock.pin_index] });
  expect(edges.sample_count >= 2, "samples were kept", edges);
  expect(edges.signals?.[0]?.edge_count > 0, "CLOCK_50 toggles in the captured samples", edges.signals?.[0]);
});

await finish();
