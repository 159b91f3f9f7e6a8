// The page: rosters held in its memory alone, the programs run on them at
// the terminal (terminal.js), what is typed in a text field of the
// browser's own, and what a screen reader is told (transcript.js).
//
// The field, not the terminal, takes what is typed: the browser handles
// composition, suggestions, paste and Backspace as on any page, and Enter
// hands the line on and echoes it at the terminal, as a terminal would.
// The page never writes a program's text of its own.
import { File } from "@bjorn3/browser_wasi_shim";
import { finds, run_program } from "./runner.js";
import {
  clear_screen,
  has_selection,
  on_click,
  on_control_key,
  program_streams,
  show,
  styles,
} from "./terminal.js";
import { line_open, say, show_transcript } from "./transcript.js";

const name_limit = 39; // bytes of a name the listers open
const stopped_status = 130; // what a shell says of a program that was stopped
const whitespace = /[ \t\n\v\f\r]+/u; // what a name typed at the prompt ends at
const encoder = new TextEncoder();

const page = {
  status: document.getElementById("status"),
  note: document.getElementById("note"),
  save: document.getElementById("save"),
  add: document.getElementById("add"),
  samples: document.getElementById("samples"),
  files: document.getElementById("files"),
  rosters: document.getElementById("rosters"),
  none: document.getElementById("no-rosters"),
  input: document.getElementById("input"),
  line: document.getElementById("line"),
  end: document.getElementById("end"),
  stop: document.getElementById("stop"),
};

// Each program has its button, which names it: the programs are those.
// Each is compiled once: embedded in the page when it is one file, beside
// it otherwise.
const buttons = [...document.querySelectorAll("[data-program]")];
const modules = Object.fromEntries(
  buttons.map(({ dataset: { program } }) => [program, compile(program)]),
);

async function compile(name) {
  const embedded = document.getElementById(`${name}.wasm`);
  if (embedded === null)
    return WebAssembly.compileStreaming(fetch(`${name}.wasm`));
  return WebAssembly.compile(embedded_bytes(embedded));
}

// What the build put in a script element, in base64.
function embedded_bytes(element) {
  const text = atob(element.textContent.trim());
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// The rosters, by the name to type at the prompt, as the programs find
// them: one added while a program waits at its prompt is found there too.
const rosters = new Map();
const added_as = new Map(); // the name of the file each came from

// The name a file is listed under: one word (a blank would end it at the
// prompt) of at most name_limit bytes, its extension kept, cut between
// characters.
function typed_name(file_name) {
  const name = file_name.normalize("NFC").replace(/\s+/gu, "_");
  if (encoder.encode(name).length <= name_limit) return name;
  const dot = name.lastIndexOf(".");
  const extension = dot > 0 && name.length - dot <= 8 ? name.slice(dot) : "";
  let stem = name.slice(0, name.length - extension.length);
  while (encoder.encode(stem + extension).length > name_limit)
    stem = Array.from(stem).slice(0, -1).join("");
  return stem + extension;
}

// Adds rosters, each { name, bytes }, and says under which names.
function add_rosters(added) {
  const names = [];
  for (const { name: file_name, bytes } of added) {
    const name = typed_name(file_name);
    rosters.set(name, new File(bytes, { readonly: true }));
    added_as.set(name, file_name);
    names.push(name);
  }
  show_rosters();
  if (names.length === 1)
    say(`Added ${names[0]}; type ${names[0]} at the prompt.`);
  else if (names.length !== 0)
    say(`Added ${names.length} rosters: ${names.join(", ")}.`);
}

async function add_files(files) {
  const added = [];
  for (const file of files)
    added.push({ name: file.name, bytes: await file.arrayBuffer() });
  add_rosters(added);
}

function show_rosters() {
  page.rosters.replaceChildren();
  for (const [name, { data }] of rosters) {
    const original = added_as.get(name);
    const item = document.createElement("li");
    const code = document.createElement("code");
    code.textContent = name;
    item.append(code);
    const about = document.createElement("span");
    about.textContent =
      (original !== name ? ` from “${original}”, ` : " ") +
      `${data.length.toLocaleString()} bytes `;
    item.append(about);
    const remove = document.createElement("button");
    remove.type = "button";
    remove.textContent = "Remove";
    remove.setAttribute("aria-label", `Remove ${name}`);
    remove.addEventListener("click", () => {
      rosters.delete(name);
      added_as.delete(name);
      show_rosters();
      page.add.focus();
      say(`Removed ${name}.`);
    });
    item.append(remove);
    page.rosters.append(item);
  }
  page.none.hidden = rosters.size !== 0;
}

// A button of the page's own opens the file picker: a screen reader would
// speak the picker's label twice, then "No file chosen".
page.add.addEventListener("click", () => page.files.click());
page.files.addEventListener("change", async () => {
  await add_files(page.files.files);
  page.files.value = "";
});
// The sample rosters, which the build embeds in the page.
page.samples.addEventListener("click", () => {
  add_rosters(
    [...document.querySelectorAll("script[data-sample]")].map((sample) => ({
      name: sample.dataset.sample,
      bytes: embedded_bytes(sample),
    })),
  );
});
document.addEventListener("dragover", (event) => {
  event.preventDefault();
  document.body.classList.add("dropping");
});
document.addEventListener("dragleave", (event) => {
  if (event.relatedTarget === null) document.body.classList.remove("dropping");
});
document.addEventListener("drop", (event) => {
  event.preventDefault();
  document.body.classList.remove("dropping");
  add_files(event.dataTransfer.files);
});

// The keys of End input (Ctrl+D) and Stop (Ctrl+C, where nothing is
// selected to copy): true where the key was one of them.
function control_key(event) {
  const ctrl = event.ctrlKey && !event.altKey && !event.metaKey;
  if (!ctrl || run === null) return false;
  const selected =
    has_selection() ||
    page.line.selectionStart !== page.line.selectionEnd ||
    String(window.getSelection()) !== "";
  if (event.key === "d") end_input();
  else if (event.key === "c" && !selected) stop();
  else return false;
  event.preventDefault();
  return true;
}

on_control_key(control_key);
on_click(() => {
  if (run !== null) page.line.focus();
});
page.line.addEventListener("keydown", (event) => control_key(event));
page.input.addEventListener("submit", (event) => {
  event.preventDefault();
  hand_on(`${page.line.value}\n`);
});
page.end.addEventListener("click", end_input);
page.stop.addEventListener("click", stop);

// Enter hands on the line with its line end, End input the line without
// one, or the end of input where the line is empty.
function end_input() {
  hand_on(page.line.value);
}

function hand_on(text) {
  if (run === null) return;
  page.line.value = "";
  run.typed += text;
  show(text);
  run.program.hand_on(encoder.encode(text));
}

function stop() {
  if (run === null) return;
  run.program.stop();
  page.line.value = "";
  show("^C\n");
}

let run = null; // the program running: { name, program, typed, done }
let output = { name: "", chunks: [] }; // the last run's standard output

// Starts a program at the terminal, as a shell would, ending the one that
// runs there first; typing, the field takes the focus.
async function start(name, args, typing) {
  if (run !== null) {
    const previous = run;
    previous.program.stop();
    await previous.done;
    if (run !== null) return; // another start came first
  }
  clear_screen();
  show(`$ ${[name, ...args.map(quoted)].join(" ")}\n`, styles.dim);
  page.save.disabled = true;
  page.note.hidden = true;
  take_input(true);
  // In the tap itself: Safari opens a touch keyboard for no later focus.
  if (typing) page.line.focus();
  page.status.textContent = `${name} is running.`;
  const stdout_chunks = [];
  const program = program_streams(stdout_chunks);
  run = { name, program, typed: "", done: null };
  const started = run;
  run.done = run_program(modules[name], [name, ...args], rosters, program.streams)
    .then((outcome) => {
      end(started, outcome, stdout_chunks); // what remains of it waits for no one
    });
  await run.done;
}

// Shows a run's end, at once for the eye, and a new run may start. For a
// screen reader, each step is told before the next: the field's changes
// while it has the focus, then the focus moving on, then the transcript
// and what is spoken. It would otherwise follow the field's caret back
// into it, or drop what waited to be spoken.
async function end({ name, typed }, outcome, stdout_chunks) {
  output = { name, chunks: stdout_chunks };
  if (outcome.kind === "failed") show(`\n${outcome.error}\n`);
  const ended = {
    exited: () => `${name} ended with status ${outcome.status}`,
    stopped: () => `${name} was stopped (status ${stopped_status})`,
    failed: () => `${name} failed`,
  }[outcome.kind]();
  page.status.textContent = `${ended}.`;
  const unknown = unknown_name(typed, outcome);
  page.note.textContent = unknown;
  page.note.hidden = unknown === "";
  show(`${line_open() ? "\n" : ""}[${ended}]\n`, styles.dim);
  page.save.disabled = false;
  const focused = page.input.contains(document.activeElement);
  take_input(false);
  run = null;
  await told();
  if (run !== null) return; // the next run has the focus and the words
  if (focused) page.save.focus();
  await told();
  if (run !== null) return;
  show_transcript();
  say(`${ended}.${unknown === "" ? "" : ` ${unknown}`}`);
}

// Where a lister could not open the name typed because no roster of that
// name was added, the page says so, and how to add one.
function unknown_name(typed, outcome) {
  const name = typed.split(whitespace).find((word) => word !== "");
  if (outcome.kind !== "exited" || outcome.status !== 1 || name === undefined)
    return "";
  if (finds(rosters, name)) return "";
  return (
    `No roster named ${name} has been added to this page: add one with ` +
    "Add rosters…, or the samples, roster.csv and roster.txt, with Add " +
    "the samples."
  );
}

// Resolves once the browser has told assistive technology of the changes
// made before: Chromium does as it draws the next frame, Firefox later.
function told() {
  return new Promise((resolve) => setTimeout(resolve, 150));
}

// The field and its buttons, for a run or between runs, the field empty.
// It is never disabled: Firefox would then send its caret to a screen
// reader after the focus had moved on.
function take_input(taking) {
  page.line.value = "";
  page.line.readOnly = !taking;
  page.line.setAttribute("aria-disabled", String(!taking));
  for (const control of page.input.elements)
    if (control !== page.line) control.disabled = !taking;
}

// An argument as a shell would take it back: quoted where it needs to be.
function quoted(arg) {
  return /^[\w@%+=:,./-]+$/u.test(arg)
    ? arg
    : `'${arg.replaceAll("'", "'\\''")}'`;
}

// A program's button starts it: a lister at its prompt, a program in a form
// with the form's fields as its arguments.
for (const button of buttons) {
  const name = button.dataset.program;
  if (button.form === null)
    button.addEventListener("click", () => start(name, [], true));
  else
    button.form.addEventListener("submit", (event) => {
      event.preventDefault();
      const fields = button.form.querySelectorAll("input");
      start(name, [...fields].map((field) => field.value), false);
    });
  // It can run once it is compiled.
  modules[name].then(
    () => {
      button.disabled = false;
    },
    (error) => {
      page.status.textContent = `The programs could not be loaded: ${error}`;
      say(page.status.textContent);
    },
  );
}

page.save.addEventListener("click", () => {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(
    new Blob(output.chunks, { type: "application/octet-stream" }),
  );
  link.download = `${output.name}-output.txt`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
});

// A site keeps itself for offline use; the one file needs nothing.
if (document.querySelector("link[rel=manifest]") && navigator.serviceWorker)
  navigator.serviceWorker.register("sw.js").catch(() => {});
