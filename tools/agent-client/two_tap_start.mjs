// capture/start on a chain the cable cannot capture, driven by the official MCP TypeScript SDK
// against a running Quellmar Vorn over tools/sim/scenarios/de1_soc.json read through its
// FT2232H: the HPS debug port and the Cyclone V make two TAPs, which the FTDI cable refuses to
// capture. The refusal must be the tool's answer (an error with its code and text), never an
// accepted start, and the status must show no capture.
//
// Usage: node two_tap_start.mjs <endpoint URL> <access code> <BSDL path>
// Prints "ok <step>" or "FAILED <step>: <why>" per step; exits 1 when any step failed and prints
// "all steps passed" when none did.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const [endpoint, code, bsdlPath] = process.argv.slice(2);
if (!endpoint || !code || !bsdlPath) {
  console.error("usage: node two_tap_start.mjs <endpoint URL> <access code> <BSDL path>");
  process.exit(2);
}

class StepFailure extends Error {
  constructor(message, detail) {
    super(message);
    this.detail = detail;
  }
}

function expect(condition, what, detail) {
  if (!condition) throw new StepFailure(what, detail);
}

function expectEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new StepFailure(`${what}: expected ${e}`, actual);
}

const results = [];
async function step(name, body) {
  try {
    await body();
    results.push({ name, ok: true });
    console.log(`ok ${name}`);
  } catch (error) {
    results.push({ name, ok: false });
    const detail = error instanceof StepFailure ? JSON.stringify(error.detail)?.slice(0, 1500) : String(error.stack ?? error);
    console.log(`FAILED ${name}: ${error.message}${detail === undefined ? "" : ` -- ${detail}`}`);
  }
}

const transport = new StreamableHTTPClientTransport(new URL(endpoint), {
  requestInit: { headers: { Authorization: `Bearer ${code}` } },
});
const client = new Client({ name: "quellmar-two-tap-start", version: "1.0.0" });

async function call(name, args = {}) {
  const result = await client.callTool({ name, arguments: args }, undefined, { timeout: 30000 });
  const body = result.structuredContent;
  expect(body !== undefined && body !== null && typeof body === "object", `${name} answers a JSON object`, result);
  return { isError: result.isError === true, body };
}

async function succeed(name, args = {}) {
  const { isError, body } = await call(name, args);
  expect(!isError && body.ok === true, `${name} succeeds`, body);
  return body;
}

await client.connect(transport);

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

await step("start capture is refused in its answer", async () => {
  const { isError, body } = await call("quellmar_start_capture");
  expect(isError, "the start is refused, not accepted", body);
  expectEqual(body, { error: "chain_not_single_tap", message: "FTDI capture supports a one-TAP chain only; Start Scan blocked", ok: false },
              "the refusal's code and text");
});

await step("the status shows no capture and says why", async () => {
  const now = await succeed("quellmar_status");
  expectEqual(now.operations?.capture_running, false, "no capture runs");
  expectEqual(now.chain?.devices?.length, 2, "the chain read found both TAPs");
  expect(typeof now.last_jtag_error === "string" && now.last_jtag_error.includes("returned 2 IDCODEs"),
         "the last JTAG error gives the reason", now.last_jtag_error);
});

await client.close();

const failed = results.filter((r) => !r.ok);
console.log(`${results.length - failed.length} of ${results.length} steps passed`);
if (failed.length > 0) {
  console.log(`failed: ${failed.map((r) => r.name).join("; ")}`);
  process.exit(1);
}
console.log("all steps passed");
