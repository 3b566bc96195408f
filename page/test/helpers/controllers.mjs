// Report entries for pads of every kind, written as the module writes
// extended reports (keys sorted, doubles with a fraction), and the scripts
// the harness plays from them.
import { d, toText } from "./module-json.mjs";

// How many axes and buttons the module reports for each kind with a fixed
// layout; a "controller" has what it has.
export const LAYOUT_SIZES = {
  gamepad: { axes: 4, buttons: 16 },
  "racing-wheel": { axes: 5, buttons: 14 },
  "flight-stick": { axes: 5, buttons: 10 },
  "arcade-stick": { axes: 0, buttons: 14 },
};

// A hat switch as one axis, the browser's way: up -1, clockwise in steps of
// 2/7 to up-left 1, centred 9/7.
export const HAT = Object.fromEntries(
  ["up", "up-right", "right", "down-right", "down", "down-left", "left", "up-left"].map((name, k) => [name, -1.0 + (2.0 * k) / 7.0]),
);
HAT.centred = 9.0 / 7.0;

// One pad object of an extended report. `held` lists the buttons that are
// down (value 1); the others are up. Axes default to rest (0), the counts
// to the kind's layout; `labels`, when given, go into the entry as given.
export function entry({ kind, index, id = "Zarvel Controller", vendorId = 0x046d, productId = 0xc262, axes, buttons, held = [], effects = [], labels }) {
  const size = LAYOUT_SIZES[kind] ?? {};
  const axisValues = axes ?? Array(size.axes ?? 0).fill(0);
  const count = buttons ?? size.buttons ?? 0;
  return {
    axes: axisValues,
    buttons: Array.from({ length: count }, (_, i) => ({ pressed: held.includes(i), value: held.includes(i) ? 1 : 0 })),
    id,
    index,
    kind,
    ...(labels === undefined ? {} : { labels }),
    mapping: kind === "gamepad" ? "standard" : "",
    productId,
    vendorId,
    vibrationEffects: effects,
  };
}

// The labels of gamepads of each family as the module reports them (one per
// reported button, "" where GameInput has no label field: the triggers and
// the home button), written out by hand: 17 buttons, and an Elite pad's 21.
export const LABELS = {
  xbox: ["A", "B", "X", "Y", "LB", "RB", "", "", "View", "Menu", "LS", "RS", "Up", "Down", "Left", "Right", ""],
  playstation: ["Cross", "Circle", "Square", "Triangle", "L1", "R1", "", "", "Share", "Options", "L3", "R3", "Up", "Down", "Left", "Right", ""],
  nintendo: ["B", "A", "Y", "X", "L", "R", "", "", "Select", "Start", "LS", "RS", "Up", "Down", "Left", "Right", ""],
  elite: ["A", "B", "X", "Y", "LB", "RB", "", "", "View", "Menu", "LS", "RS", "Up", "Down", "Left", "Right", "", "P1", "P2", "P3", "P4"],
};

// The JSON text of a report of these entries, numbers of axes and button
// values as doubles.
export function reportOf(entries) {
  const asModule = (e) => ({ ...e, axes: e.axes.map(d), buttons: e.buttons.map((b) => ({ pressed: b.pressed, value: d(b.value) })) });
  return toText({ gamepads: entries.map(asModule) });
}

// A harness script: "init" answered true, then per poll its departures
// ("gamepad-disconnected" for each index in `left`) and its report.
export function scriptOf(polls) {
  return {
    initReply: { isOk: true },
    polls: polls.map(({ left = [], report }, k) => ({
      t: 100 * (k + 1),
      messages: [
        ...left.map((index) => ({ id: "gamepad-disconnected", params: { index } })),
        { id: "input-update", params: { data: reportOf(report) } },
      ],
      report,
    })),
  };
}

// The text of a recording (as hostsim --json writes one) of these polls:
// "init" sent and answered, then per poll its departures and its report.
export function recordingOf(polls) {
  const lines = [
    { asyncId: 1.0, id: "init", kind: "page-sends", params: [true], t: 0 },
    { asyncId: 1.0, id: "", kind: "message", params: [{ name: "isOk", type: "Boolean", value: true }], t: 0 },
  ];
  for (const poll of scriptOf(polls).polls) {
    for (const m of poll.messages) {
      const [name, type] = m.id === "input-update" ? ["data", "String"] : ["index", "Number"];
      lines.push({ asyncId: -1.0, id: m.id, kind: "message", params: [{ name, type, value: m.params[name] }], t: poll.t });
    }
  }
  return lines.map((l) => JSON.stringify(l)).join("\n") + "\n";
}
