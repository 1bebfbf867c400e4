// A terminal workflow through a running Quellmar Vorn, driven by the official MCP TypeScript SDK:
// choose the board's serial port, connect, run send/delay/expect steps, wait for the terminal to
// go idle and read the board's reply from the output tail. The terminal stays connected, so the
// caller can go on with the board (pull its cable, say).
//
// Usage: node terminal_workflow.mjs <endpoint URL> <access code> <serial port path> <command> <expect> <reply>
// The board answers <command> with a line that the screen shows as <reply>; the workflow waits
// for <expect> in the received bytes (which hold any colour sequences the board sends). Prints one line per step; exits 1 on
// the first step that does not hold and prints "all steps passed" when every step held.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const [endpoint, code, portPath, command, expected, reply] = process.argv.slice(2);
if (!endpoint || !code || !portPath || !command || !expected || !reply) {
  console.error("usage: node terminal_workflow.mjs <endpoint URL> <access code> <serial port path> <command> <expect> <reply>");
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
const client = new Client({ name: "quellmar-terminal-workflow", version: "1.0.0" });
await client.connect(transport);

async function call(name, args = {}) {
  const result = await client.callTool({ name, arguments: args }, undefined, { timeout: 30000 });
  return { isError: result.isError === true, body: result.structuredContent ?? {} };
}

// The port list is read from the terminal document; the board's port is among the injected ones.
const first = await call("quellmar_terminal_status", { limit: 10 });
const portIndex = (first.body.ports ?? []).indexOf(portPath);
check(!first.isError && portIndex >= 0, "the board's port is listed", first.body);

const configured = await call("quellmar_configure_terminal", { port_index: portIndex, baud_rate: 115200 });
check(!configured.isError && configured.body.ok === true, "configure port and baud rate", configured.body);

const connected = await call("quellmar_connect_terminal");
check(!connected.isError && connected.body.connected === true, "connect", connected.body);

// The delay keeps the run busy for a while, so the wait below really waits for it to end.
const started = await call("quellmar_run_terminal_workflow", {
  steps: [
    { type: "delay", milliseconds: 300 },
    { type: "send", text: command },
    { type: "expect", text: expected, timeout_ms: 3000 },
  ],
  timeout_ms: 10000,
});
check(!started.isError && started.body.ok === true && started.body.operation === "terminal_workflow", "workflow started", started.body);

const waited = await call("quellmar_wait", { until: "terminal_idle", timeout_ms: 9000 });
check(!waited.isError && waited.body.reached === true && waited.body.until === "terminal_idle", "wait returns on terminal idle", waited.body);
check(waited.body.waited_ms >= 100, "the wait waited for the run", waited.body.waited_ms);
check(waited.body.state?.operations?.terminal_macro_running === false, "the wait's state shows the terminal idle", waited.body.state);

const status = await call("quellmar_terminal_status", { limit: 20 });
check(!status.isError && status.body.macro_status === "completed" && status.body.macro_error === null, "workflow completed", status.body);
check(typeof status.body.output_tail === "string" && status.body.output_tail.includes(reply), "output tail holds the board's reply", status.body.output_tail);

await client.close();
console.log("all steps passed");
