// One turn of the AI Debug conversation from the agent's side, through the official MCP
// TypeScript SDK: "hello" only calls quellmar_status (an agent that reached /mcp shows as
// connected); "reply" reads the messages, finds the user's text and answers it.
//
// Usage: node ai_debug_round.mjs <endpoint URL> <access code> hello
//        node ai_debug_round.mjs <endpoint URL> <access code> reply <expected user text> <answer>
// Prints "all steps passed" on success; otherwise "FAILED: <why>" and exits 1.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const [endpoint, code, phase, expected, answer] = process.argv.slice(2);
const transport = new StreamableHTTPClientTransport(new URL(endpoint), {
  requestInit: { headers: { Authorization: `Bearer ${code}` } },
});
const client = new Client({ name: "quellmar-ai-debug-round", version: "1.0.0" });

async function call(name, args = {}) {
  const result = await client.callTool({ name, arguments: args }, undefined, { timeout: 30000 });
  if (result.isError === true) throw new Error(`${name}: ${JSON.stringify(result.structuredContent)}`);
  return result.structuredContent;
}

try {
  await client.connect(transport);
  if (phase === "hello") {
    await call("quellmar_status");
  } else if (phase === "reply") {
    const document = await call("quellmar_ai_debug_messages", { after_id: 0, limit: 10 });
    const mine = (document.messages ?? []).find((m) => m.role === "user" && m.text === expected);
    if (!mine) throw new Error(`no user message "${expected}" in ${JSON.stringify(document)}`);
    if (mine.reply_to !== null) throw new Error(`a user message answers nothing: ${JSON.stringify(mine)}`);
    const stored = await call("quellmar_ai_debug_reply", { reply_to: mine.id, text: answer });
    if (stored.reply_to !== mine.id) throw new Error(`reply stored for the wrong message: ${JSON.stringify(stored)}`);
    const after = await call("quellmar_ai_debug_messages", { after_id: mine.id, limit: 10 });
    const reply = (after.messages ?? []).find((m) => m.role === "assistant" && m.text === answer && m.reply_to === mine.id);
    if (!reply) throw new Error(`the reply is not listed: ${JSON.stringify(after)}`);
  } else {
    throw new Error(`unknown phase ${phase}`);
  }
  await client.close();
  console.log("all steps passed");
} catch (error) {
  console.log(`FAILED: ${error.message}`);
  process.exit(1);
}
