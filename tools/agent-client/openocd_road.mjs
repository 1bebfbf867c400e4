// Boundary scan through OpenOCD, driven by the official MCP TypeScript SDK against a running
// Quellmar Vorn whose OpenOCD adapter is a remote_bitbang server (the simulator) serving
// tools/sim/scenarios/single_tap_remote_bitbang.json or de1_soc_remote_bitbang.json. The stage
// says what to do and expect:
//   capture  list the adapters (the FTDI board and the remote_bitbang server, both OpenOCD's),
//            connect the server, read the chain (<taps> devices, an ARM debug port named by its
//            kind), load the Cyclone V BSDL and start a capture that runs (on two TAPs, after
//            ir_lengths the cable denies were refused, with the HPS port's length given); it
//            is left running
//   killed   openocd was killed mid-capture: the capture has ended by itself, the reason names
//            openocd's exit, and the scans read before it are kept in the waveform
//
// Usage: node openocd_road.mjs <endpoint URL> <access code> <BSDL path> <taps> <stage>
// Prints "ok <step>" or "FAILED <step>: <why>" per step; exits 1 when any step failed and prints
// "all steps passed" when none did.
import { expect, expectEqual, road } from "./road_steps.mjs";

const [endpoint, code, bsdlPath, tapsText, stage] = process.argv.slice(2);
if (!endpoint || !code || !bsdlPath || !tapsText || !stage) {
  console.error("usage: node openocd_road.mjs <endpoint URL> <access code> <BSDL path> <taps> <stage>");
  process.exit(2);
}
const taps = Number(tapsText);

const { connect, step, call, succeed, waitUntil, finish } = road({
  endpoint,
  code,
  clientName: "quellmar-openocd-road",
  stopAfterFailure: true,  // each step needs the one before it
});


await connect();

if (stage === "capture") {
  await step("the OpenOCD adapters are listed", async () => {
    const { adapters } = await succeed("quellmar_adapters");
    const remote = adapters.findIndex((a) => a.kind === "openocd" && typeof a.remote_bitbang === "string");
    expect(remote >= 0, "the remote_bitbang server is listed", adapters);
    expect(adapters[remote].name.startsWith("OpenOCD remote_bitbang 127.0.0.1:"), "named by its server", adapters[remote]);
    const board = adapters.find((a) => a.kind === "openocd" && a.vid === 0x0403 && a.remote_bitbang === undefined);
    expect(board !== undefined && board.name.endsWith("RS232-HS") && board.interface_config === undefined,
           "the FTDI board, driven through OpenOCD without FTDI's library, its interface file not chosen yet", adapters);
    await succeed("quellmar_select_adapter", { index: remote });
    await succeed("quellmar_connect");
  });

  await step("read the chain", async () => {
    await waitUntil("chain_scan_done", 30000);
    await succeed("quellmar_scan_chain");
    await waitUntil("chain_scan_done", 30000);
    const now = await succeed("quellmar_status");
    const devices = now.chain?.devices ?? [];
    expectEqual(devices.length, taps, "the chain's TAPs");
    expectEqual(devices.map((d) => d.position), [...Array(taps).keys()].map((i) => i + 1), "positions from the TDI end");
    expectEqual(devices[taps - 1].idcode, "02D120DD", "the Cyclone V nearest TDO");
    if (taps === 2) expectEqual([devices[0].idcode, devices[0].name, devices[0].is_hps], ["4BA00477", "SOCVHPS", true],
                                "the HPS debug port named by its kind");
    expectEqual(now.chain.capture_target, taps - 1, "the FPGA is the target");
  });

  await step("load the BSDL and capture", async () => {
    await succeed("quellmar_load_device_files", { bsdl_path: bsdlPath });
    if (taps === 2) {
      // The agent's lengths reach openocd: one the cable denies is refused in the answer.
      const refused = await call("quellmar_start_capture", { ir_lengths: [3, null] });
      expect(refused.isError, "ir_lengths the cable denies are refused, not accepted", refused.body);
      expectEqual(refused.body.error, "ir_lengths_mismatch", "the refusal's code");
      const after = await succeed("quellmar_status");
      expectEqual(after.operations?.capture_running, false, "no capture runs after the refusal");
    }
    const { isError, body } = await call("quellmar_start_capture", taps === 2 ? { ir_lengths: [4, null] } : {});
    expect(!isError, "capture start accepted", body);
    let now = await succeed("quellmar_status");
    const started = Date.now();
    while (now.operations?.capture_running !== true || !(now.telemetry?.scans_total >= 200)) {
      expect(Date.now() - started < 30000, "200 scans within 30 s", { status: now.status, last_jtag_error: now.last_jtag_error, telemetry: now.telemetry });
      await new Promise((resolve) => setTimeout(resolve, 100));
      now = await succeed("quellmar_status");
    }
  });
} else if (stage === "killed") {
  await step("the capture ended by itself with openocd's exit as its reason", async () => {
    await waitUntil("capture_stopped", 20000);
    const now = await succeed("quellmar_status");
    expectEqual(now.operations?.capture_running, false, "no capture runs");
    expect(typeof now.last_jtag_error === "string" && now.last_jtag_error.startsWith("OpenOCD exited during the capture"),
           "the reason names openocd's exit", now.last_jtag_error);
  });

  await step("the scans read before it are kept", async () => {
    const { signals } = await succeed("quellmar_waveform_signals", { offset: 0, limit: 2000, visible_only: false });
    const clock = signals.find((row) => row.pin_number === "AF14");
    expect(clock !== undefined, "CLOCK_50's pin is listed", signals.slice(0, 3));
    const edges = await succeed("quellmar_waveform_edges", { signals: [clock.pin_index] });
    expect(edges.sample_count >= 100 && edges.signals[0].edge_count >= 50, "CLOCK_50 toggled in the kept scans", edges);
  });
} else {
  console.error(`unknown stage ${stage}`);
  process.exit(2);
}

await finish();
