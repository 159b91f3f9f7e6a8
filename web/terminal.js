// @ts-check
// The terminal: xterm.js draws what a program and the page show, as a
// terminal's jump scroll does when too much comes at once, and a program's
// standard streams are served from it: the lines the field hands on, and
// what the program writes, shown and kept.
import { FitAddon } from "@xterm/addon-fit";
import { Terminal } from "@xterm/xterm";
import {
  clear_transcript,
  scrollback_lines,
  show_transcript,
  transcribe,
} from "./transcript.js";

const batch_bytes = 1 << 17; // handed to xterm.js at a time
const chunk_bytes = 1 << 13; // what xterm.js draws before the page's events
const behind_bytes = 1 << 23; // output waiting before a program waits too

// The page's own text is shown in a style of its own, never a program's:
// each turns on before the text and off after it (SGR's codes).
export const styles = {
  plain: { on: "", off: "" },
  dim: { on: "\x1b[2m", off: "\x1b[22m" },
};

const box = document.getElementById("terminal");
const term = new Terminal({
  convertEol: true, // a line end starts a line, as a Unix terminal's output does
  cursorBlink: true,
  disableStdin: true, // the field takes what is typed
  fontFamily: "ui-monospace, Menlo, Consolas, 'DejaVu Sans Mono', monospace",
  fontSize: 15,
  scrollback: scrollback_lines,
});
const fit = new FitAddon();
term.loadAddon(fit);
term.open(box);
term.textarea.tabIndex = -1; // Tab goes by: the field is the way in
fit.fit();
new ResizeObserver(() => fit.fit()).observe(box);

// Tab moves on through the page, and Ctrl+C copies what is selected, as in
// a terminal's window; handle_key(event) takes the keys that the page has
// for the program, at the terminal as in the field: true where it took it.
export function on_control_key(handle_key) {
  term.attachCustomKeyEventHandler(
    (event) =>
      event.key !== "Tab" && (event.type !== "keydown" || !handle_key(event)),
  );
}

export const has_selection = () => term.hasSelection();

// A click that selects nothing.
export function on_click(act) {
  box.addEventListener("click", () => {
    if (!term.hasSelection()) act();
  });
}

// What is shown waits here, in order, to be drawn: a program waits while
// too much does. Lines that would scroll out of the terminal's memory
// before they could be drawn are passed over, where nothing in them
// changes the terminal's state.
const screen = {
  waiting: [], // { data, plain, line_ends }
  waiting_bytes: 0,
  drawing: 0, // bytes xterm.js has yet to draw
  resets: 0, // which screen a drawing belongs to
  caught_up: () => {}, // lets the program at the terminal go on
};
const changes_state = /[\0-\x08\v-\x1f\x7f-\x9f]/u;

function draw() {
  const { waiting } = screen;
  // A batch at a time, once the last is drawn: what comes meanwhile may be
  // passed over.
  let room = screen.drawing === 0 ? batch_bytes : 0;
  while (waiting.length !== 0 && room > 0) {
    const { data, plain } = waiting.shift();
    screen.waiting_bytes -= data.length;
    let after = 0; // line ends that scroll it out
    for (let i = 0; i < waiting.length && waiting[i].plain; i++)
      after += waiting[i].line_ends;
    if (plain && after > scrollback_lines + term.rows) continue;
    const resets = screen.resets;
    room -= data.length;
    screen.drawing += data.length;
    for (let at = 0; at < data.length; at += chunk_bytes)
      term.write(data.slice(at, at + chunk_bytes));
    // An empty write's callback comes once all before it is drawn.
    term.write("", () => {
      if (resets !== screen.resets) return; // another screen's
      screen.drawing -= data.length;
      draw();
    });
  }
  if (!behind()) screen.caught_up();
}

function behind() {
  return screen.waiting_bytes + screen.drawing > behind_bytes;
}

// data, bytes or text, as it goes to xterm.js; text, what it shows.
function queue(data, text, plain) {
  screen.waiting.push({
    data,
    plain: plain && !changes_state.test(text),
    line_ends: text.split("\n").length - 1,
  });
  screen.waiting_bytes += data.length;
  draw();
}

// Shows the page's own text, at the terminal and in the transcript.
export function show(text, style = styles.plain) {
  transcribe(text, false);
  queue(`${style.on}${text}${style.off}`, text, style === styles.plain);
}

// A new screen, and transcript, for a new run, brought into view.
export function clear_screen() {
  box.scrollIntoView({ block: "nearest" });
  term.reset();
  Object.assign(screen, { waiting: [], waiting_bytes: 0, drawing: 0 });
  screen.resets++;
  clear_transcript();
}

// The program at the terminal: its standard streams, which the runner
// serves it (lines handed on from the field, and its output, shown and
// kept in stdout_chunks), and the page's hold on them. Each run decodes
// its output with a decoder of its own: a character that a stopped
// program left unfinished never runs into the next program's output.
/** @param {Uint8Array[]} stdout_chunks */
export function program_streams(stdout_chunks) {
  const decoder = new TextDecoder();
  /** @type {Uint8Array[]} */
  const typed_lines = []; // handed on, as bytes, not yet read
  let input_ended = false; // End input on an empty line, not yet read
  let resume = null; // resolves the program's wait
  let waits_for_input = false;
  let stopping = false;
  const wake = (go_on) => {
    const waiting = resume;
    resume = null;
    waiting?.(go_on);
  };
  /** @type {import("./runner.js").Streams} */
  const streams = {
    typed: () => typed_lines.length !== 0 || input_ended,
    read(size) {
      if (typed_lines.length === 0) {
        input_ended = false;
        return new Uint8Array();
      }
      const data = typed_lines[0].subarray(0, size);
      typed_lines[0] = typed_lines[0].subarray(data.length);
      if (typed_lines[0].length === 0) typed_lines.shift();
      return data;
    },
    write(fd, data) {
      if (fd === 1) stdout_chunks.push(data);
      const text = decoder.decode(data, { stream: true });
      transcribe(text, true);
      queue(data, text, true);
    },
    behind,
    wait(for_input) {
      waits_for_input = for_input;
      if (for_input) show_transcript();
      return new Promise((go_on) => {
        resume = go_on;
        if (stopping) wake(false);
        else if (!for_input && !behind()) setTimeout(() => wake(true));
      });
    },
  };
  screen.caught_up = () => {
    if (!waits_for_input) wake(true);
  };
  return {
    streams,
    // A line, or the end of input where it is empty, from the field.
    hand_on(bytes) {
      if (bytes.length !== 0) typed_lines.push(bytes);
      else input_ended = true;
      wake(true);
    },
    stop() {
      stopping = true;
      wake(false);
    },
  };
}
