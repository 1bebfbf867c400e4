// Asks a running Quellmar Vorn to export its main waveform, through the official MCP TypeScript
// SDK, and prints the tool's structured reply as one JSON line.
// Usage: node export_waveform.mjs <endpoint URL> <access code> <csv|vcd> <absolute path>
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const [endpoint, code, format, path] = process.argv.slice(2);
if (!endpoint || !code || !format || !path) {
  console.error("usage: node export_waveform.mjs <endpoint URL> <access code> <csv|vcd> <absolute path>");
  process.exit(2);
}

const transport = new StreamableHTTPClientTransport(new URL(endpoint), {
  requestInit: { headers: { Authorization: `Bearer ${code}` } },
});
const client = new Client({ name: "quellmar-export-waveform", version: "1.0.0" });
await client.connect(transport);
const reply = await client.callTool({ name: "quellmar_export_waveform", arguments: { format, path } });
console.log(JSON.stringify({ isError: reply.isError === true, ...reply.structuredContent }));
await client.close();
