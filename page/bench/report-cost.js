// In the page: what the companion's handling of one "input-update" costs,
// against JSON.parse of the same text alone. Driven by report-cost.mjs.
import { connectGamepads } from "../gamepads.js";

// A running companion whose transport hands us its event handler.
async function companion() {
  let handler = null;
  const conn = connectGamepads(
    {
      request: async () => ({ isOk: true }),
      post() {},
      listen: (h) => (handler = h),
    },
    { schedule() {}, now: () => 0 },
  );
  await conn.ready;
  return { conn, handle: (data) => handler("input-update", { data }) };
}

// Before anything is timed: after each text, the pads are what the text says.
export async function check(texts) {
  const { conn, handle } = await companion();
  for (const text of texts) {
    handle(text);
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
        (pad.vibrationActuator?.effects.length ?? 0) === raw.vibrationEffects.length;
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
// runs of `count` reports.
export async function measure(texts, count, repetitions) {
  const { conn, handle } = await companion();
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
  return { parse: (median(parse) * 1e6) / count, handle: (median(handled) * 1e6) / count, sink };
}
