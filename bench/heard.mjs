// node bench/heard.mjs [--lines N,...] [--rounds N] [--page FILE]: how soon
// Orca speaks the next run's field after a listing, in Chromium and Firefox
// on X's virtual screen (tests/orca_session.mjs): from Return on Run
// csvroster to the field heard, the roster listed before it of 2,000 and
// 1,000,000 lines unless --lines says (bench/roster.awk, with mawk). Then
// a name is typed at once, and must go into the field: the lister says it
// cannot open it. FILE is the one-file page, build-wasi's by default;
// puppeteer-core comes from the wasi build's packages. Medians of the
// rounds.
import { spawnSync } from "node:child_process";
import { closeSync, openSync } from "node:fs";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { createRequire } from "node:module";
import { cpus, tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { argv } from "node:process";
import { fileURLToPath, pathToFileURL } from "node:url";
import { orca_browsers, orca_session } from "../tests/orca_session.mjs";

const option = (name, fallback) => {
  const at = argv.indexOf(name);
  return at < 0 ? fallback : argv[at + 1];
};
const root = resolve(fileURLToPath(import.meta.url), "../..");
const version = /project\(roster VERSION ([0-9.]+)/.exec(
  await readFile(join(root, "CMakeLists.txt"), "utf8"),
)[1];
const sizes = option("--lines", "2000,1000000").split(",").map(Number);
const rounds = Number(option("--rounds", 3));
const single = resolve(option("--page", join(root, `build-wasi/roster-${version}.html`)));
const puppeteer = createRequire(join(root, "build-wasi/web/npm/node_modules/x.js"))(
  "puppeteer-core",
);
const orca = await orca_session();
if (orca === null) throw new Error("Orca, or what it needs, is missing");
const scratch = await mkdtemp(join(tmpdir(), "roster-heard-"));
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const heard = async (pattern) => {
  if (!(await orca.hears(pattern, 60000))) throw new Error(`never heard ${pattern}`);
};

console.log(`${rounds} rounds, medians; ${cpus().length} cores, ${cpus()[0].model}`);
try {
  for (const lines of sizes) {
    const roster = join(scratch, "roster.csv");
    const file = openSync(roster, "w");
    spawnSync("mawk", ["-v", "sep=,", "-v", `n=${lines}`, "-f", join(root, "bench/roster.awk")],
      { stdio: ["ignore", file, "inherit"] });
    closeSync(file);
    for (const [name, options] of orca_browsers) {
      const times = [];
      for (let i = 0; i < rounds; i++) {
        const browser = await puppeteer.launch({ headless: false, defaultViewport: null,
          userDataDir: await mkdtemp(join(scratch, "profile-")), ...options,
          args: [...(options.args ?? []), pathToFileURL(single).href] });
        try {
          const [page] = await browser.pages();
          await page.waitForSelector("#csvroster:not([disabled])");
          await heard(/Page has/);
          await ((await page.$("#files")) ?? (await page.$("#add"))).uploadFile(roster);
          await page.waitForSelector("#rosters li");
          for (const [typed, end] of [["roster.csv", /ended with status 0/], ["nope", /Error opening file nope/]]) {
            await page.focus("#csvroster");
            await orca.since();
            const start = performance.now();
            await orca.keys("Return");
            await heard(/What you type, sent to the program at Enter entry/);
            if (typed === "nope") times.push(performance.now() - start);
            await orca.keys(`type ${typed}`, "Return");
            await heard(end);
          }
        } finally {
          await browser.close();
        }
      }
      console.log(`${lines} lines, ${name}: the next run's field heard ${median(times).toFixed(0)} ms after Return`);
    }
  }
} finally {
  await orca.close();
  await rm(scratch, { recursive: true, force: true });
}
