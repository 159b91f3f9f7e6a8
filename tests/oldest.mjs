// node oldest.mjs PAGE SOURCE: the one-file page PAGE in the oldest
// Chromium it runs in, 85, which lists the sample roster of the source
// tree SOURCE, and in 84, where it says that the browser is too old. The
// two come from ROSTER_OLD_CHROMIUM, a folder holding 85/chromium and
// 84/chromium (.ci/run fetches them); exits 77 without it. They are driven
// over the DevTools protocol on a pipe, which they already spoke.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { argv, env, exit } from "node:process";
import { pathToFileURL } from "node:url";
import { chromium } from "./chromium.mjs";

const [single, source] = argv.slice(2);
const old = (version) => join(env.ROSTER_OLD_CHROMIUM ?? "", version, "chromium");
if (!existsSync(old("85")) || !existsSync(old("84"))) {
  console.log("skipped: no ROSTER_OLD_CHROMIUM with 85/chromium and 84/chromium");
  exit(77);
}
const roster = await readFile(join(source, "examples/roster.csv"), "utf8");
const last = "Reg. No. = CS21004, Name = Dara O'Neill, CGPA = 6.400000";
const too_old = "This browser is too old for this page: use Chrome or Edge 85, Firefox 79 or Safari 15, or later.";
let failed = false;
for (const [version, want] of [["85", `csvroster ended with status 0.${last}`], ["84", too_old]]) {
  const said = await listed(old(version));
  console.log(`Chromium ${version}: ${said}`);
  failed ||= said !== want;
}
exit(failed ? 1 : 0);

// What the page's status says once the sample is listed, and the last line
// listed; or its status where it cannot run.
async function listed(executable) {
  const browser = spawn(executable, ["--headless", ...chromium.args, "--remote-debugging-pipe"],
    { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"] });
  const replies = new Map();
  let id = 0;
  let read = "";
  browser.stdio[4].on("data", (data) => {
    read += data;
    for (let end; (end = read.indexOf("\0")) >= 0; read = read.slice(end + 1)) {
      const reply = JSON.parse(read.slice(0, end));
      replies.get(reply.id)?.(reply.result);
    }
  });
  const send = (method, params, sessionId) =>
    new Promise((done) => {
      replies.set(++id, done);
      browser.stdio[3].write(`${JSON.stringify({ id, method, params, sessionId })}\0`);
    });
  const { targetId } = await send("Target.createTarget", { url: pathToFileURL(single).href });
  const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
  const evaluate = async (fn, ...args) =>
    (await send("Runtime.evaluate", { expression: `(${fn})(...${JSON.stringify(args)})`,
      awaitPromise: true, returnByValue: true }, sessionId)).result.value;
  while (!(await evaluate(() => document.readyState === "complete" && location.protocol === "file:")))
    await new Promise((later) => setTimeout(later, 50));
  const said = await evaluate(async (roster) => {
    const until = async (done) => {
      for (let i = 0; i < 200 && !done(); i++) await new Promise((later) => setTimeout(later, 50));
    };
    const status = () => document.getElementById("status").textContent;
    const run = document.getElementById("csvroster");
    await until(() => status() !== "" || !run.disabled);
    if (run.disabled) return status();
    // Dropped on the page, as from a file manager.
    const files = new DataTransfer();
    files.items.add(new File([roster], "roster.csv"));
    document.dispatchEvent(new DragEvent("drop", { dataTransfer: files }));
    await until(() => document.querySelector("#rosters code") !== null);
    run.click();
    await until(() => document.getElementById("transcript").textContent.includes("file name: "));
    document.getElementById("line").value = "roster.csv";
    document.getElementById("input").requestSubmit();
    await until(() => /ended/.test(document.getElementById("transcript").textContent));
    const lines = document.getElementById("transcript").textContent.split("\n");
    return status() + lines[lines.length - 2];
  }, roster);
  browser.kill();
  return said;
}
