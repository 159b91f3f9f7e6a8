// @ts-check
// What a screen reader gets of the terminal, whose rows xterm.js draws for
// the eye alone: a transcript of the session as text, and what is spoken
// of it as it comes.
//
// Each change is one change to the accessibility tree: the transcript is
// one block of text, swapped in whole. As a thousand rows, Firefox took
// Orca five seconds to go through them before it heard the student again.

// The lines the transcript shows, as many as the terminal keeps: a page
// lays out each of them, and Save output has them all.
export const scrollback_lines = 1000;
// Output up to this many lines is spoken as its lines, as a terminal's
// screen reader speaks a reply; a longer listing as a count, to be read in
// the transcript at the student's own pace.
const spoken_lines = 20;
const spoken_every_ms = 1000; // how often output is spoken while it comes
// How long what is spoken stays on the page: once spoken, it would be met
// again beside the transcript.
const spoken_for_ms = 3000;

const box = document.getElementById("transcript");
const heard = document.getElementById("heard"); // the live region: it speaks

const shown = {
  lines: [], // the ended lines, of which the last scrollback_lines are shown
  passed: 0, // lines ended before those
  open: "", // the line not yet ended
};
// The program's own output since it last waited for a line, or began: the
// page's echo of what is typed and its end marker are not spoken.
const turn = {
  lines: [], // ended and not yet spoken, while they are few
  count: 0, // ended
  open: "", // the line not yet ended
  timer: 0,
};

// Text shown at the terminal: the program's is spoken, the page's not.
export function transcribe(text, program) {
  const parts = (shown.open + text).split("\n");
  shown.open = parts.pop();
  for (const part of parts) shown.lines.push(part);
  const over = shown.lines.length - scrollback_lines;
  if (over > scrollback_lines) {
    shown.lines.splice(0, over);
    shown.passed += over;
  }
  if (program) hear(text, parts);
  else if (parts.length !== 0 && turn.open !== "") hear("\n", [""]);
}

// The turn's share of text, which ends the transcript's lines parts: of
// those, only what may be spoken is held.
function hear(text, parts) {
  if (parts.length === 0) turn.open += text;
  else {
    const to_speak = parts.slice(0, Math.max(spoken_lines - turn.count, 0));
    if (to_speak.length !== 0)
      to_speak[0] = turn.open + text.slice(0, text.indexOf("\n"));
    turn.lines.push(...to_speak);
    turn.count += parts.length;
    turn.open = shown.open;
  }
  if (turn.timer === 0)
    turn.timer = setTimeout(speak_turn, spoken_every_ms, false);
}

// Whether the last line shown has not ended.
export const line_open = () => shown.open !== "";

// Shows the transcript as it stands, where the program waits for a line or
// has ended, and speaks the end of its turn.
export function show_transcript() {
  const { lines, open } = shown;
  const rows = [];
  const passed = shown.passed + Math.max(lines.length - scrollback_lines, 0);
  if (passed !== 0)
    rows.push(`(${passed.toLocaleString()} lines before: Save output has them.)`);
  rows.push(...lines.slice(-scrollback_lines));
  if (open !== "") rows.push(open);
  const block = document.createElement("div");
  block.textContent = rows.join("\n");
  box.replaceChildren(block);
  speak_turn(true);
}

// Speaks the turn's new lines while they are few; at its end, the count of
// a long one, and the line it waits on.
function speak_turn(at_end) {
  clearTimeout(turn.timer);
  turn.timer = 0;
  const { count, open } = turn;
  let words = [];
  if (count <= spoken_lines) words = turn.lines;
  else if (at_end)
    words = [
      `${count.toLocaleString()} lines: the transcript under the terminal has them.`,
    ];
  if (at_end && open !== "") words.push(open);
  if (words.length !== 0) say(words.join("\n"));
  turn.lines = [];
  if (at_end) Object.assign(turn, { count: 0, open: "" });
}

// What is said at once is spoken as one text, in the order it was said: a
// browser may tell of two changes made at once in either order.
let saying = "";
let unsay = 0; // clears what was spoken

export function say(text) {
  if (saying === "")
    queueMicrotask(() => {
      heard.textContent = saying;
      saying = "";
      clearTimeout(unsay);
      unsay = setTimeout(() => {
        heard.textContent = "";
      }, spoken_for_ms);
    });
  saying += `${saying === "" ? "" : "\n"}${text}`;
}

// A new run's transcript: empty, and nothing of the last run to speak.
export function clear_transcript() {
  box.replaceChildren();
  Object.assign(shown, { lines: [], passed: 0, open: "" });
  clearTimeout(turn.timer);
  Object.assign(turn, { lines: [], count: 0, open: "", timer: 0 });
}
