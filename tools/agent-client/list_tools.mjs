// Lists the tools a running Quellmar Vorn offers an agent, through the official MCP TypeScript
// SDK: one tool name a line. Usage: node list_tools.mjs <endpoint URL> <access code>
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const [endpoint, code] = process.argv.slice(2);
if (!endpoint || !code) {
  console.error("usage: node list_tools.mjs <endpoint URL> <access code>");
  process.exit(2);
}

const transport = new StreamableHTTPClientTransport(new URL(endpoint), {
  requestInit: { headers: { Authorization: `Bearer ${code}` } },
});
const client = new Client({ name: "quellmar-list-tools", version: "1.0.0" });
await client.connect(transport);
const { tools } = await client.listTools();
for (const tool of tools) console.log(tool.name);
await client.close();
