// The MCU tools of a running Quellmar Vorn, driven by the official MCP TypeScript SDK, against the
// simulated STM32F4 (tools/sim/scenarios/stm32f4_remote_bitbang.json) that the operator connects
// in the MCU tab. The stage says what to expect:
//   before-connect  the probe is listed, there is no session, and a read is refused
//   connected       core 0 runs; words read match the scenario, the counter counts, bad
//                   addresses and lengths are refused with their codes
//   openocd-killed  the session has ended with openocd's exit as its reason; a read is refused
//
// Usage: node mcu_road.mjs <endpoint URL> <access code> <stage>
// Prints one line per step; exits 1 on the first step that does not hold and prints
// "all steps passed" when every step held.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const [endpoint, code, stage] = process.argv.slice(2);
if (!endpoint || !code || !stage) {
  console.error("usage: node mcu_road.mjs <endpoint URL> <access code> <stage>");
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
const client = new Client({ name: "quellmar-mcu-road", version: "1.0.0" });
await client.connect(transport);

async function call(name, args = {}) {
  const result = await client.callTool({ name, arguments: args }, undefined, { timeout: 30000 });
  return { isError: result.isError === true, body: result.structuredContent ?? {} };
}

const tools = (await client.listTools()).tools.map((tool) => tool.name);
check(tools.includes("quellmar_mcu_status") && tools.includes("quellmar_mcu_read_memory"), "the MCU tools are listed", tools);

const status = await call("quellmar_mcu_status");
check(!status.isError && status.body.ok === true, "status answers", status.body);
const probe = (status.body.probes ?? [])[0] ?? {};
check(probe.identifier === "STM32 STLink" && probe.vendor_id === 0x0483 && probe.product_id === 0x374b &&
      probe.serial_number === "066DFF495057717867", "the simulated ST-Link is listed", status.body.probes);

if (stage === "before-connect") {
  check(status.body.session === null && status.body.core0_state === null, "no session yet", status.body);
  const refused = await call("quellmar_mcu_read_memory", { address: "0x20000000", words: 4 });
  check(refused.isError && refused.body.error === "mcu_not_connected", "a read needs the operator's session", refused.body);
} else if (stage === "connected") {
  check(status.body.session?.state === "connected" && status.body.session?.cores === 1 &&
        status.body.session?.chip === "stm32f4x", "the operator's session", status.body.session);
  check(status.body.core0_state === "running", "core 0 runs", status.body);

  const first = await call("quellmar_mcu_read_memory", { address: 0x20000000, words: 8 });
  check(!first.isError && first.body.address === "0x20000000", "eight words at 0x20000000", first.body);
  check(first.body.words[0] === "0xC0FFEE00" && first.body.words[1] === "0x12345678", "the scenario's words", first.body.words);
  const again = await call("quellmar_mcu_read_memory", { address: "0x2000_0000", words: 4 });
  check(!again.isError && again.body.words.length === 4, "a second read of four words", again.body);
  check(again.body.words[0] === "0xC0FFEE00", "the constant word stays", again.body.words);
  const counterBefore = parseInt(first.body.words[4], 16);
  const counterAfter = parseInt((await call("quellmar_mcu_read_memory", { address: "0x20000010", words: 1 })).body.words[0], 16);
  check(counterAfter !== counterBefore, "the counter word counts", { counterBefore, counterAfter });
  // The tab's grid shows the agent's last read: four words.
  await call("quellmar_mcu_read_memory", { address: "0x20000000", words: 4 });

  const refusals = [
    [{ address: "0x20000002", words: 1 }, "mcu_read_invalid", "Address 0x20000002 is not word aligned."],
    [{ address: "0x20000000", words: 257 }, "mcu_read_invalid", "words must be an integer from 1 through 256"],
    [{ address: "0x20000000", words: -1 }, "mcu_read_invalid", "words must be an integer from 1 through 256"],
    [{ address: "0xFFFFFFFC", words: 2 }, "mcu_read_invalid", "The range goes past the 32-bit address space."],
    [{ address: "twelve" }, "mcu_address_invalid", "Not an address: twelve"],
    [{ address: -4 }, "mcu_address_required", null],
    [{ words: 4 }, "mcu_address_required", null],
  ];
  for (const [args, error, message] of refusals) {
    const refused = await call("quellmar_mcu_read_memory", args);
    check(refused.isError && refused.body.error === error && (message === null || refused.body.message === message),
          `refused ${JSON.stringify(args)}`, refused.body);
  }
} else if (stage === "openocd-killed") {
  check(status.body.session?.state === "ended" && /^openocd exited \((status|signal) \d+\)$/.test(status.body.session.reason),
        "the session ended with openocd's exit as its reason", status.body.session);
  check(status.body.core0_state === null && status.body.core0_state_error === null,
        "no core state is claimed for an ended session", status.body);
  const failed = await call("quellmar_mcu_read_memory", { address: "0x20000000", words: 1 });
  check(failed.isError && failed.body.error === "mcu_not_connected",
        "a later read is refused for its own cause", failed.body);
} else {
  check(false, "a known stage", stage);
}

await client.close();
console.log("all steps passed");
