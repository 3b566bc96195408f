// The page benchmark: the companion's handling of one report (parsing,
// checking and the new frozen snapshots, everything a game's frame pays)
// against JSON.parse of the same text alone, for 1, 4 and 16 gamepads (an
// Elite pad among them) and for 4 controllers of mixed kinds whose state
// changes every report, and for a frame report of 4 gamepads with 4 input
// frames each, whose handling includes dispatching its
// gamepadrawinputchanged events, alone and with 2 of the gamepads turning
// (their pose and zarvelRotation new every report), in headless Chromium.
// Prints the table, writes it to bench/results/page-results.md and exits 1
// when a target is missed.
//   node page/bench/report-cost.mjs
import { writeFileSync, mkdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { execFileSync } from "node:child_process";
import { launchBrowser } from "../test/helpers/browser.mjs";
import { startServer } from "../test/helpers/server.mjs";
import { d, toText } from "../test/helpers/module-json.mjs";

// Rows: how many pads, whether they are of mixed kinds (a gamepad, a
// racing wheel, a flight stick and a joystick) rather than gamepads, how
// many input frames each pad brings (frame reports, asked for with
// inputFrames), and how many of the last pads have motion sensors.
const ROWS = [
  { count: 1, mixed: false, frames: null, motion: 0 },
  { count: 4, mixed: false, frames: null, motion: 0 },
  { count: 16, mixed: false, frames: null, motion: 0 },
  { count: 4, mixed: true, frames: null, motion: 0 },
  { count: 4, mixed: false, frames: 4, motion: 0 },
  { count: 4, mixed: false, frames: 4, motion: 2 },
];
const STEPS = 64;
const REPETITIONS = 21;
const TARGETS = [
  { row: ROWS[1], limit: 1.3, what: "handling with 4 gamepads / JSON.parse alone" },
  { row: ROWS[4], limit: 1.5, what: "a frame report of 4 gamepads with 4 frames each, its events dispatched / JSON.parse alone" },
  { row: ROWS[5], limit: 1.5, what: "the same with 2 of the gamepads turning, their poses and turns new / JSON.parse alone" },
];
const RESULTS = fileURLToPath(new URL("../../bench/results/page-results.md", import.meta.url));

const rowName = (r) =>
  r.frames !== null
    ? `${r.count} gamepads, ${r.frames} frames each${r.motion ? `, ${r.motion} turning` : ""}`
    : `${r.count} ${r.mixed ? "of mixed kinds" : r.count === 1 ? "gamepad" : "gamepads"}`;

const analog = (v) => Math.fround(Math.round(Math.max(-1, Math.min(1, v)) * 32767) / 32767);

// The hat axis of a switch in position 0 (centred) to 8 (up-left).
const hat = (position) => (position === 0 ? 9 / 7 : -1 + (2 * (position - 1)) / 7);

// A gamepad's labels as the module reports them: an Xbox pad's 17, and an
// Elite pad's paddles after them.
const XBOX_LABELS = ["A", "B", "X", "Y", "LB", "RB", "", "", "View", "Menu", "LS", "RS", "Up", "Down", "Left", "Right", ""];
const ELITE_LABELS = [...XBOX_LABELS, "P1", "P2", "P3", "P4"];
// Which gamepad of a report is an Elite pad, with paddles.
const ELITE = 1;

// Pads of each kind at step s, `p` their place in the report; every one
// changes every step. Gamepads as the module reports them since the home
// button: 17 buttons (21 with paddles) and their labels.
const KINDS = {
  gamepad(s, p, buttons) {
    const a = ((s + 8 * p) / STEPS) * 2 * Math.PI;
    const trigger = analog(s / (STEPS - 1));
    buttons[6] = { pressed: trigger >= 0.5, value: d(trigger) };
    buttons[7] = { pressed: false, value: d(0) };
    const labels = p === ELITE ? ELITE_LABELS : XBOX_LABELS;
    return {
      axes: [d(analog(Math.cos(a))), d(analog(-Math.sin(a))), d(analog(0.5 * Math.sin(a))), d(-0)],
      buttons: labels.map((_, i) => buttons[i % buttons.length]),
      id: `Zarvel Pad ${p}`,
      labels,
      productId: 0x0b12 + p,
      vendorId: 0x045e,
      vibrationEffects: ["dual-rumble", "trigger-rumble"],
    };
  },
  "racing-wheel": (s, p, buttons) => ({
    axes: [d(analog(Math.sin((s / STEPS) * 2 * Math.PI))), d(analog(s / (STEPS - 1))), d(0), d(0), d(0)],
    buttons: buttons.slice(0, 14),
    id: "Zarvel Wheel",
    productId: 0xc262,
    vendorId: 0x046d,
    vibrationEffects: [],
  }),
  "flight-stick": (s, p, buttons) => ({
    axes: [d(analog(Math.cos((s / STEPS) * 2 * Math.PI))), d(analog(-0.5)), d(0), d(analog(1 - s / (STEPS - 1))), d(hat(s % 9))],
    buttons: buttons.slice(0, 10),
    id: "Zarvel Stick",
    productId: 0x0215,
    vendorId: 0x044f,
    vibrationEffects: [],
  }),
  controller: (s, p, buttons) => ({
    axes: [...Array.from({ length: 6 }, (_, i) => d(2 * analog(((s + i) % STEPS) / (STEPS - 1)) - 1)), d(hat(s % 9))],
    buttons: [...buttons, ...buttons.slice(0, 8)],
    id: "Zarvel Joystick",
    productId: 0x0001,
    vendorId: 0x0079,
    vibrationEffects: [],
  }),
};
const MIXED = ["gamepad", "racing-wheel", "flight-stick", "controller"];

// The buttons of a pad at tick t, `p` its place in the report.
const buttonsAt = (t, p) =>
  Array.from({ length: 16 }, (_, i) => {
    const pressed = (t + p + i) % 5 === 0;
    return { pressed, value: d(pressed ? 1 : 0) };
  });

// A turning pad's "motion" at tick t, as the module writes a frame report's
// of a pad with an accelerometer and a gyroscope: every value new.
function motionAt(t, ticks) {
  const a = (t / (STEPS * ticks)) * 2 * Math.PI;
  const f = (v) => d(Math.fround(v));
  return {
    acceleration: [f(0.25 * Math.sin(a)), f(Math.cos(0.5 * a)), f(-0.25 * Math.cos(a))],
    angularVelocity: [f(3 * Math.cos(a)), f(-2 * Math.sin(2 * a)), f(0.5 * Math.sin(a))],
    orientation: null,
    rotation: [d(0.012 * Math.cos(a)), d(-0.008 * Math.sin(2 * a)), d(0.002 * Math.sin(a))],
    rotationLost: false,
    timestamp: t * 4000,
  };
}

// An extended report of `count` pads at step s: gamepads, or the kinds of
// MIXED in turn. A frame report's pads go through `frames` states between
// two reports, a tick each (4 ms apart on the module's clock), every one
// changing something; the last tick is the pad's current state. The last
// `motion` pads turn.
function report({ count, mixed, frames, motion }, s) {
  const ticks = frames === null ? 1 : frames + 1;
  const gamepads = Array.from({ length: count }, (_, p) => {
    const kind = mixed ? MIXED[p % MIXED.length] : "gamepad";
    const at = (t) => KINDS[kind](t / ticks, p, buttonsAt(t, p));
    const current = { ...at(s * ticks + ticks - 1), index: p, kind, mapping: kind === "gamepad" ? "standard" : "" };
    if (p >= count - motion) current.motion = motionAt(s * ticks + ticks - 1, ticks);
    if (frames === null) return current;
    const frameList = Array.from({ length: frames }, (_, f) => {
      const { axes, buttons } = at(s * ticks + f);
      return { axes, buttons, timestamp: (s * ticks + f) * 4000 };
    });
    return { ...current, frames: frameList, framesLost: false, timestamp: (s * ticks + ticks - 1) * 4000 };
  });
  return toText(frames === null ? { gamepads } : { gamepads, now: (s + 1) * ticks * 4000 });
}

const server = await startServer();
const browser = await launchBrowser();
const rows = [];
try {
  const page = await browser.newPage();
  await page.goto(server.url("/page/test/browser/harness.html"));
  await page.evaluate(async () => (window.bench = await import("/page/bench/report-cost.js")));
  const version = await page.evaluate(() => navigator.userAgent.match(/Chrome\/[\d.]+/)?.[0] ?? navigator.userAgent);
  for (const row of ROWS) {
    const texts = Array.from({ length: STEPS }, (_, s) => report(row, s));
    const inputFrames = row.frames !== null;
    await page.evaluate(({ texts, inputFrames, events }) => window.bench.check(texts, inputFrames, events), { texts, inputFrames, events: inputFrames ? row.count * (row.frames + 1) : 0 });
    // About the same amount of text per timed run whatever the pad count.
    const reports = Math.round(40000 / (row.count * (inputFrames ? row.frames + 1 : 1)));
    const got = await page.evaluate(({ texts, reports, reps, inputFrames }) => window.bench.measure(texts, reports, reps, inputFrames), { texts, reports, reps: REPETITIONS, inputFrames });
    rows.push({ ...row, bytes: texts[0].length, ...got });
  }
  if (browser.errors.length) throw new Error(JSON.stringify(browser.errors));

  const cpu = execFileSync("sh", ["-c", "grep -m1 'model name' /proc/cpuinfo | cut -d: -f2"], { encoding: "utf8" }).trim();
  const results = TARGETS.map((target) => {
    const { ratio } = rows[ROWS.indexOf(target.row)];
    return { ...target, ratio, met: ratio <= target.limit };
  });
  const lines = [
    `Headless ${version.replace("Chrome", "Chromium")} (Debian), ${cpu}; time per report, median of ${REPETITIONS} interleaved runs (the ratio the median of theirs), every pad changing every report (and every frame).`,
    "",
    "| pads | companion handles the report (ns) | JSON.parse alone (ns) | handling / parse | bytes of \"data\" |",
    "|---|---:|---:|---:|---:|",
    ...rows.map((r) => `| ${rowName(r)} | ${Math.round(r.handle)} | ${Math.round(r.parse)} | ${r.ratio.toFixed(2)} | ${r.bytes} |`),
    "",
    "| target | measured | limit | |",
    "|---|---:|---:|---|",
    ...results.map((r) => `| ${r.what} | ${r.ratio.toFixed(2)} | at most ${r.limit} | ${r.met ? "met" : "missed"} |`),
    "",
  ];
  const table = lines.join("\n");
  mkdirSync(fileURLToPath(new URL(".", `file://${RESULTS}`)), { recursive: true });
  writeFileSync(RESULTS, table);
  console.log(table);
  process.exitCode = results.every((r) => r.met) ? 0 : 1;
} finally {
  await browser.close();
  await server.close();
}
