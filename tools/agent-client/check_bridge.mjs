// Drives a running Quellmar Vorn's Agent Bridge with the official MCP TypeScript SDK:
// initialize, ping, tools/list, one tool call that succeeds, one that is refused, and a
// wrong access code answered 401. Usage: node check_bridge.mjs <endpoint URL> <access code>
// Prints one line per step; exits 1 on the first step that does not hold.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const [endpoint, code] = process.argv.slice(2);
if (!endpoint || !code) {
  console.error("usage: node check_bridge.mjs <endpoint URL> <access code>");
  process.exit(2);
}

function check(condition, step, detail) {
  if (!condition) {
    console.error(`FAILED ${step}: ${JSON.stringify(detail)}`);
    process.exit(1);
  }
  console.log(`ok ${step}`);
}

function connectWith(token) {
  const transport = new StreamableHTTPClientTransport(new URL(endpoint), {
    requestInit: { headers: { Authorization: `Bearer ${token}` } },
  });
  const client = new Client({ name: "quellmar-bridge-check", version: "1.0.0" });
  return { client, transport };
}

const { client, transport } = connectWith(code);
await client.connect(transport);
check(client.getServerVersion()?.name === "quellmar-vorn-agent-mcp", "initialize", client.getServerVersion());
check(typeof client.getInstructions() === "string" && client.getInstructions().length === 2057, "instructions", client.getInstructions()?.length);

await client.ping();
check(true, "ping");

const { tools } = await client.listTools();
const names = tools.map((tool) => tool.name);
check(names.includes("quellmar_status") && names.includes("quellmar_wait") && names[0] === "quellmar_de1_control", "tools/list", names);
check(!names.includes("quellmar_cpu_read_id"), "tools/list leaves out unavailable tools", names);

const status = await client.callTool({ name: "quellmar_status", arguments: {} });
check(status.isError === false && status.structuredContent?.ok === true, "quellmar_status", status);

const waited = await client.callTool({ name: "quellmar_wait", arguments: { until: "capture_stopped", timeout_ms: 500 } });
check(waited.isError === false && waited.structuredContent?.reached === true, "quellmar_wait", waited);

const refused = await client.callTool({ name: "quellmar_select_adapter", arguments: { index: -1 } });
check(refused.isError === true && refused.structuredContent?.error === "adapter_index_invalid", "refused call", refused);

const unavailable = await client.callTool({ name: "quellmar_cpu_read_id", arguments: {} });
check(unavailable.isError === true && unavailable.structuredContent?.error === "mcp_tool_unavailable", "unavailable tool", unavailable);

await client.close();

// A wrong code: the SDK's connect fails, and the server's answer is 401 with its fixed body.
const wrong = connectWith("x".repeat(43));
let refusedConnect = null;
try {
  await wrong.client.connect(wrong.transport);
} catch (error) {
  refusedConnect = error;
}
check(refusedConnect !== null, "wrong code refuses initialize", String(refusedConnect));
const raw = await fetch(endpoint, {
  method: "POST",
  headers: { Authorization: `Bearer ${"x".repeat(43)}`, "Content-Type": "application/json" },
  body: JSON.stringify({ jsonrpc: "2.0", id: 1, method: "ping" }),
});
const body = await raw.json();
check(raw.status === 401 && body.error === "mcp_verification_failed" &&
      raw.headers.get("www-authenticate") === 'Bearer realm="Quellmar Agent MCP"', "wrong code is 401", { status: raw.status, body });
console.log("all steps passed");
