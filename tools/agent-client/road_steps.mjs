// What the agent-road scripts share: the MCP SDK client for one run, named steps that print
// "ok <step>" or "FAILED <step>: <why>", tool calls that must answer a JSON object, and the end
// of the run ("all steps passed", or exit status 1 naming the failed steps), and the wait for a
// condition through quellmar_wait.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

export class StepFailure extends Error {
  constructor(message, detail) {
    super(message);
    this.detail = detail;
  }
}

export function expect(condition, what, detail) {
  if (!condition) throw new StepFailure(what, detail);
}

export function expectEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new StepFailure(`${what}: expected ${e}`, actual);
}

// One run against the endpoint. `checkBody(name, body)` may add checks every reply must pass;
// with `stopAfterFailure`, the steps after a failed one are skipped (each needs the one before).
export function road({ endpoint, code, clientName, checkBody = () => {}, stopAfterFailure = false }) {
  const client = new Client({ name: clientName, version: "1.0.0" });
  const results = [];

  async function connect() {
    const transport = new StreamableHTTPClientTransport(new URL(endpoint), {
      requestInit: { headers: { Authorization: `Bearer ${code}` } },
    });
    await client.connect(transport);
  }

  async function step(name, body) {
    if (stopAfterFailure && results.some((r) => !r.ok)) return;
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

  // One tool call: its reply body, with whether it was an error.
  async function call(name, args = {}) {
    const result = await client.callTool({ name, arguments: args }, undefined, { timeout: 30000 });
    const body = result.structuredContent;
    expect(body !== undefined && body !== null && typeof body === "object", `${name} answers a JSON object`, result);
    checkBody(name, body);
    return { isError: result.isError === true, body };
  }

  // A call that must succeed: its body, or the reply's code and message as the failure.
  async function succeed(name, args = {}) {
    const { isError, body } = await call(name, args);
    expect(!isError && body.ok === true, `${name} succeeds`, body);
    return body;
  }

  // quellmar_wait until `until` is reached, a few seconds a call, failing after `totalMs`.
  async function waitUntil(until, totalMs) {
    const deadline = Date.now() + totalMs;
    for (;;) {
      const body = await succeed("quellmar_wait", { until, timeout_ms: 3000 });
      expectEqual(body.until, until, "wait names its condition");
      if (body.reached === true) return body;
      expect(Date.now() < deadline, `${until} within ${totalMs} ms`, body.state);
    }
  }

  async function finish() {
    await client.close();
    const failed = results.filter((r) => !r.ok);
    console.log(`${results.length - failed.length} of ${results.length} steps passed`);
    if (failed.length > 0) {
      console.log(`failed: ${failed.map((r) => r.name).join("; ")}`);
      process.exit(1);
    }
    console.log("all steps passed");
  }

  return { client, connect, step, call, succeed, waitUntil, finish };
}
