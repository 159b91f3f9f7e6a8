// node bench/page.mjs [--lines N,...] [--rounds N] [--wasi DIR]: the page in
// headless Chromium, against the native program on the same rosters, the
// ones bench/run lists (bench/roster.awk, with mawk), of 100,000 and
// 1,000,000 lines unless --lines says. After the wasi and default presets
// are built (the wasi build in DIR, build-wasi by default); puppeteer-core
// comes from the wasi build's packages. The page's transcript for screen
// readers is on, as it always is.
//
// - ready: from opening roster-VERSION.html from disk to csvroster's prompt
//   on the terminal, Run clicked as soon as the page allows it;
// - listed: from Enter after the roster's name to the terminal showing the
//   status after the last report line;
// - saved: from Save output to the file on disk, the same bytes as the
//   native program writes;
// - stopped: on the largest roster, from a click on Stop, a fifth of the
//   way into the listing, to the status saying so; what is saved then is
//   the start of the native program's output;
// - native: csvroster of the default build, its output to a file.
// Medians of the rounds, and the ratio of each to native.
import { spawnSync } from "node:child_process";
import { openSync, closeSync } from "node:fs";
import { mkdtemp, readdir, readFile, rm } from "node:fs/promises";
import { createRequire } from "node:module";
import { cpus, tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { argv } from "node:process";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "../tests/chromium.mjs";

const option = (name, fallback) => {
  const at = argv.indexOf(name);
  return at < 0 ? fallback : argv[at + 1];
};
const sizes = option("--lines", "100000,1000000").split(",").map(Number);
const rounds = Number(option("--rounds", 5));
const root = resolve(fileURLToPath(import.meta.url), "../..");
const wasi = resolve(option("--wasi", join(root, "build-wasi")));
const version = /project\(roster VERSION ([0-9.]+)/.exec(
  await readFile(join(root, "CMakeLists.txt"), "utf8"),
)[1];
const single = join(wasi, `roster-${version}.html`);
const puppeteer = createRequire(join(wasi, "web/npm/node_modules/x.js"))(
  "puppeteer-core",
);

const scratch = await mkdtemp(join(tmpdir(), "roster-bench-"));
const downloads = join(scratch, "saved");
const median = (values) =>
  values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const browser = await puppeteer.launch({
  ...chromium,
  headless: true,
  downloadBehavior: { policy: "allow", downloadPath: downloads },
});
const ms = (t) => `${t.toFixed(0)} ms`;
let same = true;
console.log(`${rounds} rounds, medians; ${cpus().length} cores, ${cpus()[0].model}`);
try {
  for (const lines of sizes) {
    const roster = make_roster(lines);
    const native_times = [];
    for (let i = 0; i < rounds; i++) native_times.push(native());
    const native_out = await readFile(join(scratch, "native.out"));
    const ready = [],
      listed = [],
      saved = [];
    for (let i = 0; i < rounds; i++) {
      const page = await open_page(ready, roster);
      let start = performance.now();
      await page.keyboard.press("Enter");
      await ended(page, "ended with status 0]");
      listed.push(performance.now() - start);
      start = performance.now();
      same &&= (await save(page)).equals(native_out);
      saved.push(performance.now() - start);
      await page.close();
    }
    const n = median(native_times),
      l = median(listed),
      s = median(saved);
    console.log(`${lines} lines; native csvroster into a file: ${n.toFixed(1)} ms`);
    console.log(`  ready to type, from opening the file: ${ms(median(ready))}`);
    console.log(
      `  listed at the terminal: ${ms(l)}; saved: ${ms(s)}; both: ${ms(l + s)}, ${((l + s) / n).toFixed(0)} times native`,
    );
    if (lines !== Math.max(...sizes)) continue;
    // Stop, a fifth of the way in: a click, as the page's events get one.
    const stops = [];
    for (let i = 0; i < rounds; i++) {
      const page = await open_page([], roster);
      const { x, y, width, height } = await (await page.$("#stop")).boundingBox();
      await page.evaluate(() => {
        const stop = document.getElementById("stop");
        const status = document.getElementById("status");
        stop.addEventListener(
          "click",
          (event) =>
            new MutationObserver((_, observer) => {
              window.stopped_in = performance.now() - event.timeStamp;
              observer.disconnect();
            }).observe(status, { childList: true }),
          { capture: true },
        );
      });
      await page.keyboard.press("Enter");
      await new Promise((later) => setTimeout(later, l / 5));
      await page.mouse.click(x + width / 2, y + height / 2);
      await ended(page, "");
      const stopped_in = await page.evaluate(() => window.stopped_in);
      if (stopped_in !== undefined) stops.push(stopped_in);
      const part = await save(page);
      same &&= part.equals(native_out.subarray(0, part.length));
      await page.close();
    }
    console.log(
      stops.length === rounds
        ? `  stopped, from the click to the status: ${ms(median(stops))}`
        : `  stopped: ${rounds - stops.length} of ${rounds} listings ended first`,
    );
  }
} finally {
  await browser.close();
  await rm(scratch, { recursive: true, force: true });
}
console.log(
  `saved output ${same ? "is" : "is NOT"} the native program's, byte for byte`,
);
if (!same) process.exitCode = 1;

// The roster that bench/run lists, of the same count.
function make_roster(lines) {
  const roster = join(scratch, "roster.csv");
  const file = openSync(roster, "w");
  const made = spawnSync(
    "mawk",
    ["-v", "sep=,", "-v", `n=${lines}`, "-f", join(root, "bench/roster.awk")],
    { stdio: ["ignore", file, "inherit"] },
  );
  closeSync(file);
  if (made.status !== 0) throw new Error("mawk could not make the roster");
  return roster;
}

// The native program, listing into a file: its time.
function native() {
  const out = openSync(join(scratch, "native.out"), "w");
  const start = performance.now();
  spawnSync(join(root, "build/csvroster"), {
    cwd: scratch,
    input: "roster.csv\n",
    stdio: ["pipe", out, "inherit"],
  });
  closeSync(out);
  return performance.now() - start;
}

// The one file opened, a lister at its prompt (the time to it kept in
// ready), the roster added and its name typed.
async function open_page(ready, roster) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 900 });
  const start = performance.now();
  await page.goto(pathToFileURL(single).href);
  await page.waitForSelector("#csvroster:not([disabled])");
  await page.click("#csvroster");
  await page.waitForFunction(() =>
    document
      .querySelector(".xterm-rows")
      .textContent.includes("Enter the input file name:"),
  );
  ready.push(performance.now() - start);
  await (await page.$("#files")).uploadFile(roster);
  await page.waitForFunction(
    () => document.querySelectorAll("#rosters li").length === 1,
  );
  await page.keyboard.type("roster.csv");
  return page;
}

// The terminal shows how the lister ended, by the start of the words.
function ended(page, how) {
  return page.waitForFunction(
    (want) => document.querySelector(".xterm-rows").textContent.includes(want),
    { timeout: 60000, polling: 10 },
    `[csvroster ${how}`,
  );
}

// Save output: the bytes saved.
async function save(page) {
  await page.click("#save");
  const file = join(downloads, "csvroster-output.txt");
  for (;;) {
    const names = await readdir(downloads).catch(() => []);
    if (
      names.includes("csvroster-output.txt") &&
      !names.some((n) => n.endsWith(".crdownload"))
    )
      break;
    await new Promise((later) => setTimeout(later, 5));
  }
  const bytes = await readFile(file);
  await rm(file);
  return bytes;
}
