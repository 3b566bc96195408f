// In the page: what the companion's handling of one "input-update" costs,
// against JSON.parse of the same text alone. Driven by report-cost.mjs.
import { connectGamepads } from "../gamepads.js";

// A running companion whose transport hands us its event handler; with
// `inputFrames` a game's listener counts its gamepadrawinputchanged events.
async function companion(inputFrames) {
  let handler = null;
  const conn = connectGamepads(
    {
      request: async () => ({ isOk: true }),
      post() {},
      listen: (h) => (handler = h),
    },
    { schedule() {}, now: () => 0, inputFrames },
  );
  await conn.ready;
  const seen = { events: 0, read: 0 };
  // What a game's listener reads: which pad, when, and what went down.
  if (inputFrames) conn.addEventListener("gamepadrawinputchanged", (e) => (seen.events++, (seen.read += e.gamepad.timestamp + e.buttonsPressed.length)));
  return { conn, seen, handle: (data) => handler("input-update", { data }) };
}

// Before anything is timed: after each text, the pads are what the text
// says, and from the second on a frame report has dispatched `events`.
export async function check(texts, inputFrames, events) {
  const { conn, seen, handle } = await companion(inputFrames);
  for (const [k, text] of texts.entries()) {
    seen.events = 0;
    handle(text);
    if (k > 0 && seen.events !== events) throw new Error(`report ${k} dispatched ${seen.events} events, not ${events}`);
    const pads = conn.getGamepads();
    for (const raw of JSON.parse(text).gamepads) {
      const pad = pads[raw.index];
      const same =
        pad &&
        pad.axes.length === raw.axes.length &&
        pad.axes.every((a, i) => Object.is(a, raw.axes[i])) &&
        raw.buttons.every((b, i) => pad.buttons[i].pressed === b.pressed && pad.buttons[i].value === b.value) &&
        pad.buttons.length === raw.buttons.length &&
        (raw.labels ?? []).every((l, i) => pad.zarvelLabels[i] === l) &&
        pad.zarvelKind === raw.kind &&
        (pad.vibrationActuator?.effects.length ?? 0) === raw.vibrationEffects.length &&
        (raw.motion === undefined ? pad.pose === null : raw.motion.angularVelocity.every((w, i) => pad.pose.angularVelocity[i] === Math.fround(w)));
      if (!same) throw new Error(`pad ${raw.index} does not show its report`);
    }
  }
  conn.close();
}

let sink = 0;

function timeParse(texts, count) {
  const start = performance.now();
  for (let i = 0; i < count; i++) sink += JSON.parse(texts[i % texts.length]).gamepads.length;
  return performance.now() - start;
}

function timeHandle(handle, texts, count) {
  const start = performance.now();
  for (let i = 0; i < count; i++) handle(texts[i % texts.length]);
  return performance.now() - start;
}

// Median nanoseconds per report of each, over `repetitions` interleaved
// runs of `count` reports, and the median of each run's handling / parse
// (which a machine busy with other work skews less than the two medians).
export async function measure(texts, count, repetitions, inputFrames) {
  const { conn, handle } = await companion(inputFrames);
  timeParse(texts, count);
  timeHandle(handle, texts, count);
  const parse = [];
  const handled = [];
  for (let r = 0; r < repetitions; r++) {
    parse.push(timeParse(texts, count));
    handled.push(timeHandle(handle, texts, count));
  }
  conn.close();
  const median = (xs) => xs.sort((a, b) => a - b)[xs.length >> 1];
  const ratio = median(handled.map((h, r) => h / parse[r]));
  return { parse: (median(parse) * 1e6) / count, handle: (median(handled) * 1e6) / count, ratio, sink };
}
