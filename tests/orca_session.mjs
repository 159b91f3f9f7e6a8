// Orca, a real screen reader, on an X virtual screen of its own, for the
// page's walk (orca.mjs) and bench/heard.mjs. Browsers started after it
// share its D-Bus session and screen. Keys go through X (XTest), so Orca
// takes them as a keyboard's; what it speaks is caught from
// speech-dispatcher by a module that writes each utterance to a file.
import { spawn, spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { env, kill } from "node:process";
import { chromium } from "./chromium.mjs";

export const orca_needs = ["/usr/bin/orca", "/usr/bin/Xvfb", "/usr/bin/dbus-daemon",
  "/usr/libexec/at-spi-bus-launcher", "/usr/bin/speech-dispatcher"];

// The browsers Orca listens to, as puppeteer launches them: Chromium
// shows its pages to assistive technology only when told to.
export const orca_browsers = [
  ["Chromium", { ...chromium, args: [...chromium.args, "--force-renderer-accessibility"] }],
  ["Firefox", { browser: "firefox", executablePath: "/usr/bin/firefox-esr" }],
];

// Keys, a line each: "type TEXT", or X's names of keys joined by "+", the
// last pressed while the others are held.
const keyboard = `
import ctypes, sys, gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XStringToKeysym.restype = ctypes.c_ulong
display = ctypes.c_void_p(x.XOpenDisplay(None))
code = lambda name: x.XKeysymToKeycode(display, x.XStringToKeysym(name.encode()))
T = Atspi.KeySynthType
for line in sys.stdin:
    how, _, text = line.rstrip("\\n").partition(" ")
    if how == "type":
        Atspi.generate_keyboard_event(0, text, T.STRING)
    else:
        *held, key = how.split("+")
        for name in held: Atspi.generate_keyboard_event(code(name), None, T.PRESS)
        Atspi.generate_keyboard_event(code(key), None, T.PRESSRELEASE)
        for name in held[::-1]: Atspi.generate_keyboard_event(code(name), None, T.RELEASE)
    print(flush=True)
`;

// Null where something it needs is missing.
export async function orca_session() {
  if (orca_needs.some((file) => !existsSync(file))) return null;
  const home = await mkdtemp(join(tmpdir(), "roster-orca-"));
  const heard_file = join(home, "heard");
  Object.assign(env, { HOME: home, XDG_CONFIG_HOME: join(home, "config"),
    XDG_RUNTIME_DIR: join(home, "run") });
  await mkdir(env.XDG_RUNTIME_DIR, { mode: 0o700 });
  // Speech is written, never played: libao's null driver takes the sound.
  const speechd = join(env.XDG_CONFIG_HOME, "speech-dispatcher");
  await mkdir(join(speechd, "modules"), { recursive: true });
  await writeFile(join(home, ".libao"), "default_driver=null\n");
  await writeFile(join(speechd, "speechd.conf"),
    'AddModule "file" "sd_generic" "file.conf"\nDefaultModule file\nAudioOutputMethod "libao"\n');
  await writeFile(join(speechd, "modules/file.conf"),
    `GenericExecuteSynth "printf '%s\\\\n' \\'$DATA\\' >>'${heard_file}'"\n` +
      'AddVoice "en" "MALE1" "file"\nGenericLanguage "en" "en" "utf-8"\n');
  // Orca as it comes, but for reading a page whole once it loads: the file
  // module never says that speech has ended, so that reading never would.
  await mkdir(join(home, "orca"));
  await writeFile(join(home, "orca/user-settings.conf"), JSON.stringify({
    general: { sayAllOnLoad: false }, pronunciations: {}, keybindings: {},
    profiles: { default: { profile: ["Default", "default"] } } }));
  await writeFile(heard_file, "");

  const started = [];
  const start = async (command, args, stdio = "ignore", told = null) => {
    const child = spawn(command, args, { stdio, detached: true });
    started.push(child);
    if (told !== null)
      env[told] = await new Promise((found) =>
        child.stdio[3].once("data", (data) => found(String(data).trim())));
    return child;
  };
  const told = ["ignore", "ignore", "inherit", "pipe"];
  await start("Xvfb", ["-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
    told, "DISPLAY");
  env.DISPLAY = `:${env.DISPLAY}`;
  await start("dbus-daemon", ["--session", "--nofork", "--print-address=3"], told,
    "DBUS_SESSION_BUS_ADDRESS");
  await start("/usr/libexec/at-spi-bus-launcher", ["--launch-immediately"]);
  const keys = await start("/usr/bin/python3", ["-u", "-c", keyboard],
    ["pipe", "pipe", "inherit"]);
  await start("/usr/bin/orca", ["-u", join(home, "orca")]);

  let mark = 0; // what was heard before since()
  const session = {
    // What Orca has said since since(), its lines run together.
    heard: async () =>
      (await readFile(heard_file, "utf8")).slice(mark).replace(/\s+/g, " "),
    since: async () => {
      mark = (await readFile(heard_file, "utf8")).length;
    },
    // Whether Orca says what matches pattern within ms.
    hears: async (pattern, ms = 20000) => {
      for (const end = Date.now() + ms; Date.now() < end; )
        if (pattern.test(await session.heard())) return true;
        else await new Promise((later) => setTimeout(later, 10));
      return pattern.test(await session.heard());
    },
    keys: async (...lines) => {
      for (const line of lines) {
        keys.stdin.write(`${line}\n`);
        await new Promise((done) => keys.stdout.once("data", done));
        await new Promise((later) => setTimeout(later, 100));
      }
    },
    close: async () => {
      for (const { pid } of started.reverse()) kill(-pid); // and what each started
      spawnSync("pkill", ["-f", home]); // the accessibility bus, which leaves the group
      await rm(home, { recursive: true, force: true });
    },
  };
  if (!(await session.hears(/Screen reader on/))) throw new Error("Orca never spoke");
  return session;
}
