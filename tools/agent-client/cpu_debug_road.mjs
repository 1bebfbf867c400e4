// The CPU Debug tools of a running Quellmar Vorn, driven by the official MCP TypeScript SDK, on
// the simulated DE1-SoC (tools/sim/scenarios/de1_soc.json) behind the fake Quartus tools: the
// USB-Blaster II is selected and connected, the chain identified, then the HPS debug port is read
// through the Quartus relay and its registers reported.
//
// Usage: node cpu_debug_road.mjs <endpoint URL> <access code>
// Prints one line per step; exits 1 on the first step that does not hold and prints
// "all steps passed" when every step held.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const [endpoint, code] = process.argv.slice(2);
if (!endpoint || !code) {
  console.error("usage: node cpu_debug_road.mjs <endpoint URL> <access code>");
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
const client = new Client({ name: "quellmar-cpu-debug-road", version: "1.0.0" });
await client.connect(transport);

async function call(name, args = {}) {
  const result = await client.callTool({ name, arguments: args }, undefined, { timeout: 30000 });
  return { isError: result.isError === true, body: result.structuredContent ?? {} };
}

async function waitUntil(until, totalMs) {
  const end = Date.now() + totalMs;
  while (Date.now() < end) {
    const waited = await call("quellmar_wait", { until, timeout_ms: 3000 });
    if (!waited.isError && waited.body.reached === true) return true;
  }
  return false;
}

const tools = (await client.listTools()).tools.map((tool) => tool.name);
check(tools.includes("quellmar_cpu_debug_status") && tools.includes("quellmar_cpu_debug_read"), "the CPU Debug tools are listed", tools);

const before = await call("quellmar_cpu_debug_status");
check(!before.isError && before.body.last_read === null && before.body.cable === null &&
      before.body.blocked === "Scan the JTAG chain on the Device tab first; it must show the DE1-SoC HPS.",
      "before a chain read, the read is blocked", before.body);
const refused = await call("quellmar_cpu_debug_read");
check(refused.isError && refused.body.error === "cpu_debug_read_blocked", "a read is refused without the chain", refused.body);

const adapters = await call("quellmar_adapters");
const blaster = (adapters.body.adapters ?? []).findIndex((adapter) => adapter.kind === "usb_blaster");
check(blaster >= 0, "the USB-Blaster II is listed", adapters.body);
check(!(await call("quellmar_select_adapter", { index: blaster })).isError, "select the USB-Blaster II", blaster);
const connected = await call("quellmar_connect");
check(!connected.isError, "connect", connected.body);
check(await waitUntil("chain_scan_done", 30000), "the chain is identified", null);

const ready = await call("quellmar_cpu_debug_status");
check(ready.body.blocked === null && typeof ready.body.cable === "string", "the DE1-SoC chain allows a read", ready.body);
const started = await call("quellmar_cpu_debug_read");
check(!started.isError && started.body.operation === "cpu_debug_read", "the read starts", started.body);
check(await waitUntil("cpu_debug_read_done", 30000), "the read ends", null);

const after = await call("quellmar_cpu_debug_status");
const last = after.body.last_read ?? {};
check(after.body.last_error === null, "no error", after.body);
check(last.idcode === "0x4BA00477" && last.cable === ready.body.cable && typeof last.ctrl_stat === "string" &&
      last.select === "0x00000000" && last.access_port === 0 && typeof last.debug_powered === "boolean",
      "the debug port's registers", last);
check(after.body.reading === false && after.body.blocked === null, "the cable is free again", after.body);

await client.close();
console.log("all steps passed");
