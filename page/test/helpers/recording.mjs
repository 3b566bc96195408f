// The recording the tests replay: the host simulator's golden recording of
// the default scenario (extended reports with vendor and product ids, a
// rumble, a pad leaving and another taking its index).
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { relative } from "node:path";

const PAGE_DIR = fileURLToPath(new URL("../../", import.meta.url));
export const RECORDING = fileURLToPath(new URL("../../../hostsim/golden/default.jsonl", import.meta.url));

// The recording's path as the viewer (page/viewer.html) resolves it.
export const RECORDING_FROM_PAGE = relative(PAGE_DIR, RECORDING).split("\\").join("/");

export function readRecording(path = RECORDING) {
  return readFileSync(path, "utf8")
    .split("\n")
    .filter((l) => l.trim() !== "")
    .map((l, i) => {
      try {
        return JSON.parse(l);
      } catch (e) {
        throw new Error(`${path}:${i + 1}: ${e.message}`);
      }
    });
}

const params = (m) => Object.fromEntries(m.params.map((p) => [p.name, p.value]));

// The recording as the page sees it: the reply to "init", then one entry per
// poll holding the events that came with it, the last being its input-update.
export function toScript(lines) {
  const init = lines.find((l) => l.kind === "page-sends" && l.id === "init");
  if (!init) throw new Error("the recording never sends init");
  const reply = lines.find((l) => l.kind === "message" && l.id === "" && l.asyncId === init.asyncId);
  if (!reply) throw new Error("the recording has no reply to init");
  const polls = [];
  let pending = [];
  for (const l of lines) {
    if (l.kind !== "message" || l.id === "") continue;
    const message = { id: l.id, params: params(l), t: l.t };
    pending.push(message);
    if (l.id === "input-update") {
      polls.push({ t: l.t, messages: pending, report: JSON.parse(message.params.data).gamepads });
      pending = [];
    }
  }
  return { initReply: params(reply), polls };
}

const hex4 = (n) => n.toString(16).padStart(4, "0");

// A report entry's kind of controller: a plain report's entries are gamepads.
export const kindOf = (entry) => entry.kind ?? "gamepad";
export const isGamepad = (entry) => kindOf(entry) === "gamepad";

// The pad a game that plays with the first gamepad shown takes from a
// report: its gamepad of the lowest index (undefined when it has none).
export const firstGamepad = (report) => report.filter(isGamepad).sort((a, b) => a.index - b.index)[0];

// The id the page shows for a report entry: with vendor and product as
// Chrome writes them ("STANDARD GAMEPAD" for gamepads only), or the display
// name alone when the report has none.
export const pageId = (entry) =>
  entry.vendorId === undefined
    ? entry.id
    : `${entry.id} (${isGamepad(entry) ? "STANDARD GAMEPAD " : ""}Vendor: ${hex4(entry.vendorId)} Product: ${hex4(entry.productId)})`;

// How many buttons the page shows after those of a report, as Chrome has
// them: for a gamepad the home button when the report has none (16
// buttons), and for Sony's and Nintendo's the 18th unless the report has
// paddles (21 buttons); none for other controllers.
export function addedButtons(entry) {
  const reported = entry.buttons.length;
  if (!isGamepad(entry) || reported >= 21) return 0;
  return (reported === 16 ? 1 : 0) + ([0x054c, 0x057e].includes(entry.vendorId) ? 1 : 0);
}

// The labels the page shows for a report entry: a gamepad's own, "" for
// each button the page adds; "" for every button of a pad without them.
export function pageLabels(entry) {
  const added = Array(addedButtons(entry)).fill("");
  return isGamepad(entry) && entry.labels ? [...entry.labels, ...added] : Array(entry.buttons.length + added.length).fill("");
}

// The family its two lower face buttons' labels name.
export function faceStyleOf(labels) {
  if (labels[0] === "A" && labels[1] === "B") return "xbox";
  if (labels[0] === "Cross") return "playstation";
  if (labels[0] === "B" && labels[1] === "A") return "nintendo";
  return "";
}

// The pose the page gives a report entry's "motion", written out from the
// W3C GamepadPose: acceleration from g to m/s², the orientation with w
// last, each a Float32Array; null for a sensor the pad lacks.
export function poseOf(motion) {
  const f32 = (values) => (values === null ? null : Float32Array.from(values));
  const { acceleration: a, angularVelocity: w, orientation: q } = motion;
  return {
    hasOrientation: q !== null,
    hasPosition: false,
    position: null,
    linearVelocity: null,
    linearAcceleration: f32(a === null ? null : a.map((v) => v * 9.80665)),
    angularVelocity: f32(w),
    angularAcceleration: null,
    orientation: f32(q === null ? null : [q[1], q[2], q[3], q[0]]),
  };
}

// JSON text of a report, keeping -0 as the module writes it.
export function reportText(report) {
  const text = (v) => {
    if (typeof v === "number") return Object.is(v, -0) ? "-0.0" : String(v);
    if (v === null || typeof v !== "object") return JSON.stringify(v);
    if (Array.isArray(v)) return `[${v.map(text).join(",")}]`;
    return `{${Object.keys(v).sort().map((k) => `${JSON.stringify(k)}:${text(v[k])}`).join(",")}}`;
  };
  return text({ gamepads: report });
}

// A copy of the script with every report entry passed through `change`;
// an entry it turns into null is left out.
export function mapReports(script, change) {
  const copy = structuredClone(script);
  for (const poll of copy.polls) {
    poll.report = poll.report.map(change).filter((entry) => entry !== null);
    poll.messages.find((m) => m.id === "input-update").params.data = reportText(poll.report);
  }
  return copy;
}

// A copy of the script whose poll number `at` reports `report` instead.
export function withReport(script, at, report) {
  const copy = structuredClone(script);
  const poll = copy.polls[at];
  poll.report = report;
  poll.messages.find((m) => m.id === "input-update").params.data = reportText(report);
  return copy;
}

// The pads present after each poll, in index order: a pad is there from the
// report that first lists it until the gamepad-disconnected for its index.
export function presentAfterEachPoll(script) {
  const present = new Map();
  return script.polls.map((poll) => {
    for (const m of poll.messages) if (m.id === "gamepad-disconnected") present.delete(m.params.index);
    for (const entry of poll.report) present.set(entry.index, entry);
    return [...present.values()].sort((a, b) => a.index - b.index);
  });
}

// Landmarks of the default scenario, found in the recording rather than
// assumed, so the tests hold for any recording of the same story.
export function landmarks(script) {
  const { polls } = script;
  const left = polls.findIndex((p) => p.messages.some((m) => m.id === "gamepad-disconnected"));
  if (left < 0) throw new Error("the recording has no gamepad-disconnected");
  const goneIndex = polls[left].messages.find((m) => m.id === "gamepad-disconnected").params.index;
  const goneId = polls[left - 1].report.find((p) => p.index === goneIndex)?.id;
  const reused = polls.findIndex((p, i) => i > left && p.report.some((g) => g.index === goneIndex));
  if (reused < 0) throw new Error(`no pad takes index ${goneIndex} again after it is freed`);
  const both = polls.findIndex((p) => p.report.length >= 2);
  return { left, goneIndex, goneId, reused, both };
}

// Every press the companion dispatches as gamepadrawinputchanged with
// inputFrames, in order: for each report, each pad the page already had
// goes from the state before through its frames to its current state, and a
// button that goes down is a press. A pad's first state (its arrival, or the
// first report after "init") is where its presses start from. `t` is the
// press's scenario time: the report's less how long before the module's
// "now" the frame was; `betweenPolls` says that no report's current state
// shows it (pressed and released again between two polls).
export function pressesOf(script) {
  const presses = [];
  const before = new Map();
  let first = true;
  for (const poll of script.polls) {
    for (const m of poll.messages) if (m.id === "gamepad-disconnected") before.delete(m.params.index);
    const { now } = JSON.parse(poll.messages.find((m) => m.id === "input-update").params.data);
    for (const pad of poll.report) {
      let last = first ? undefined : before.get(pad.index);
      const states = [...(pad.frames ?? []), { ...pad, timestamp: pad.timestamp ?? now }];
      for (const state of last ? states : []) {
        const t = poll.t - (now - state.timestamp) / 1000;
        state.buttons.forEach((b, button) => {
          if (b.pressed && !last.buttons[button]?.pressed) presses.push({ t, index: pad.index, button, betweenPolls: !pad.buttons[button].pressed });
        });
        last = state;
      }
      before.set(pad.index, pad);
    }
    first = false;
  }
  return presses;
}
