// node orca.mjs PAGE MODULES: the one-file page PAGE as a blind
// student hears it, through Orca, in Chromium and Firefox (puppeteer-core,
// in the node_modules folder MODULES): the samples added, one listed,
// its report lines and the run's end each spoken once, the page's own
// headings and landmarks at hand at once after a run, the transcript read
// line by line, a long listing spoken as a count and shown as one block of
// text, the end of Ctrl+C, and of End input with the note on a name of no
// roster, spoken once, each run's field empty, and a roster removed.
// Exits 77 where Orca or a browser is missing.
import { existsSync } from "node:fs";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { argv, exit } from "node:process";
import { pathToFileURL } from "node:url";
import { orca_browsers, orca_session } from "./orca_session.mjs";

const [single, modules] = argv.slice(2);
const puppeteer = createRequire(join(resolve(modules), "x.js"))("puppeteer-core");
const browsers = orca_browsers.filter(([, { executablePath }]) => existsSync(executablePath));
const orca = browsers.length === 0 ? null : await orca_session();
if (orca === null) {
  console.log("skipped: no Orca, or no browser");
  exit(77);
}

const failures = [];
let where = "";
async function hears(pattern, what) {
  if (!(await orca.hears(pattern)))
    failures.push(`${where}: Orca says ${what}\n${await orca.heard()}`);
}
function check(ok, what) {
  if (!ok) failures.push(`${where}: ${what}`);
}
const scratch = await mkdtemp(join(tmpdir(), "roster-heard-"));
const long = join(scratch, "long.csv");
await writeFile(long, Array.from({ length: 2000 }, (_, i) => `R${i},N${i},8.5\n`).join(""));
try {
  for (const [name, options] of browsers) {
    where = name;
    // Opened with the page, as from a link, so that the page has the focus.
    const browser = await puppeteer.launch({
      headless: false,
      defaultViewport: null,
      userDataDir: await mkdtemp(join(scratch, "profile-")),
      ...options,
      args: [...(options.args ?? []), pathToFileURL(single).href],
    });
    try {
      await walk((await browser.pages())[0]);
    } finally {
      await browser.close();
    }
    console.log(`${where}: done`);
  }
} finally {
  await orca.close();
  await rm(scratch, { recursive: true, force: true });
}
for (const failure of failures) console.log(`FAIL ${failure}\n`);
exit(failures.length === 0 ? 0 : 1);

async function walk(page) {
  await page.waitForSelector("#csvroster:not([disabled])");
  await hears(/Page has/, "the page is loaded");
  await orca.since();
  await page.focus("#samples");
  await orca.keys("Return");
  await hears(/Added 2 rosters: roster\.csv, roster\.txt/, "the samples are added");
  await lister(page);
  await orca.keys("type roster.csv", "Return");
  const said = await ended("csvroster ended with status 0");
  for (const number of ["CS21001", "CS21002", "CS21003", "CS21004"])
    check(said.split(`Reg. No. = ${number}, Name`).length === 2, `${number}'s line is spoken once\n${said}`);
  await orca.keys("m");
  await hears(/Terminal transcript/, "the transcript at M");
  await orca.since();
  await orca.keys("Down", "Down");
  await hears(/Enter the input file name: roster\.csv Reg\. No\. = CS21001,/, "it line by line");

  // A long listing is counted, and the transcript is one block of text: as
  // a thousand elements, it kept Orca seconds behind.
  await add(page, long);
  await lister(page);
  await orca.keys("type long.csv", "Return");
  await ended("csvroster ended with status 0");
  await hears(/2,000 lines: the transcript under the terminal has them/, "the count of lines");
  const [elements, first] = await page.evaluate(() => [
    document.querySelectorAll("#transcript *").length,
    document.getElementById("transcript").textContent.split("\n")[0],
  ]);
  check(elements === 1, `the transcript is one block, not ${elements} elements`);
  check(first === "(1,003 lines before: Save output has them.)", `it starts: ${first}`);

  // The end of Stop and of End input, once; each run's field empty, as
  // keys typed while a reader lags would leave it.
  await page.$eval("#line", (line) => {
    line.value = "roster";
  });
  await lister(page);
  await orca.keys("Control_L+c");
  await ended("csvroster was stopped \\(status 130\\)");
  await lister(page);
  await orca.keys("type nope", "Control_L+d", "Control_L+d");
  await ended("csvroster ended with status 1\\. No roster named nope has been added");

  await page.click('button[aria-label="Remove roster.csv"]');
  await hears(/Add rosters/, "where the focus goes");
  await hears(/Removed roster\.csv/, "the roster removed");
}

// Adds the roster at path, which is named.
async function add(page, path) {
  await orca.since();
  await (await page.$("#files")).uploadFile(path);
  const name = path.replace(/.*\//, "");
  await hears(new RegExp(`Added ${name}; type ${name} at the prompt`), `${name} is added`);
}

// Runs csvroster from its button: its field, empty, and its prompt.
async function lister(page) {
  await orca.since();
  await page.focus("#csvroster");
  await orca.keys("Return");
  await hears(/What you type, sent to the program at Enter entry[^]*Enter the input file name/,
    "the field and the prompt");
  check(/at Enter entry\. /.test(await orca.heard()), `the field is empty\n${await orca.heard()}`);
}

// Waits for the run's end, then H at once reaches the terminal's heading
// (Shift+H, the heading before): by then the end is spoken, once, and the
// page's marker never. What was said.
async function ended(end) {
  await hears(new RegExp(end), end);
  await orca.keys("Shift_L+h");
  await hears(/3\. The terminal heading/, "the terminal's heading at H");
  const said = await orca.heard();
  check(said.split(new RegExp(end)).length === 2 && !said.includes("[csvroster"),
    `the end is spoken once\n${said}`);
  return said;
}
