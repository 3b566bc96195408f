// Draws every gamepad that the companion reports, and every other
// controller (racing wheel, flight stick, arcade stick, joystick) as a card
// of its axes and buttons named by its kind's layout.
//
//   viewer.html?replay=<recording>[&speed=<factor>][&at=<ms>]
// plays a host simulator recording at its own timing (speed 1 by default;
// speed 0 holds still until window.viewerReplay.advanceTo is called), after
// first jumping to scenario time `at` when given. Without ?replay the viewer
// uses window.zarvelTransport, which a host page can define before loading
// this script.
//
// Each card also shows its pad's latest presses and releases at the times
// of their input frames, so a tap shorter than a poll shows its press and
// its release, and a pad with motion sensors its turn and its tilt. What
// was drawn last is mirrored in window.viewerState, so tests and
// developers can read it without looking at pixels.

import { connectGamepads } from "./gamepads.js";
import { createReplay, parseRecording } from "./replay.js";

const SVG = "http://www.w3.org/2000/svg";
const LOG_LINES = 8;

const state = {
  status: "loading",
  source: null,
  time: null,
  pads: [],
  events: [],
  inputs: [],
  error: null,
};
// The motors the module last set, by pad index, from the recording's
// "rumble" records; a pad is drawn rumbling while any motor is on.
const rumbles = new Map();
// The latest presses and releases of each pad, by pad index, from the
// companion's gamepadrawinputchanged events: every input frame of a tap,
// each at its own time, also between two polls.
const inputs = new Map();
const INPUTS_SHOWN = 6;
// Buttons by the names the host simulator prints.
const STANDARD_NAMES = ["A", "B", "X", "Y", "LB", "RB", "LT", "RT", "view", "menu", "LS", "RS", "dpad-up", "dpad-down", "dpad-left", "dpad-right", "home", "P1", "P2", "P3", "P4"];
// "1005.000 A down", as the host simulator prints a frame, marked when
// frames were lost before it.
const inputText = (i) => `${i.framesLost ? "(frames lost) " : ""}${i.t.toFixed(3)} ${i.button} ${i.down ? "down" : "up"}`;
const MOTORS = ["low", "high", "leftTrigger", "rightTrigger"];

function setRumble(line) {
  const motors = Object.fromEntries(MOTORS.map((m) => [m, Number(line[m]) || 0]));
  if (MOTORS.some((m) => motors[m] !== 0)) rumbles.set(line.index, motors);
  else rumbles.delete(line.index);
}

// As the host simulator writes it: "low 1.00 high 0.50", the triggers too
// when either is on.
function rumbleText(m) {
  const text = `rumble low ${m.low.toFixed(2)} high ${m.high.toFixed(2)}`;
  return m.leftTrigger || m.rightTrigger ? `${text} left ${m.leftTrigger.toFixed(2)} right ${m.rightTrigger.toFixed(2)}` : text;
}
window.viewerState = state;

const $ = (id) => document.getElementById(id);

function setStatus(status, detail) {
  state.status = status;
  $("status").textContent = detail ? `${status}: ${detail}` : status;
}

const logLines = [];
function addLog(text, cls) {
  logLines.push({ text, cls });
  if (logLines.length > LOG_LINES) logLines.shift();
  const box = $("log");
  box.replaceChildren(
    ...logLines.map(({ text, cls }) => {
      const div = document.createElement("div");
      div.textContent = text;
      if (cls) div.className = cls;
      return div;
    }),
  );
}

const ms = (t) => (t === null || t === undefined ? "" : `${(t / 1000).toFixed(3)} s`);

// The GameInput runtime the module loaded, as the live check prints it.
function runtimeText(line) {
  const shown = `runtime ${line.path ?? "?"}`;
  if (line.standIn === true) return `${shown}, the project's GameInput stand-in`;
  return typeof line.version === "string" ? `${shown}, file version ${line.version}` : `${shown}, without a version resource`;
}

const EFFECT_REQUESTS = new Set(["play-effect", "reset-effects"]);
// A reply's parameters as the host simulator prints them: isOk=true result="complete".
const replyText = (params) => (params ?? []).map((p) => `${p.name}=${JSON.stringify(p.value)}`).join(" ");

// ---- drawing one pad ------------------------------------------------------

function el(name, attrs, parent) {
  const node = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, v);
  if (parent) parent.appendChild(node);
  return node;
}

function label(parent, x, y, text) {
  const t = el("text", { x, y: y + 4 }, parent);
  t.textContent = text;
  return t;
}

// Where a button's label goes: inside it, or above a small one.
function labelPlace(shape, attrs) {
  if (shape === "circle") return attrs.r >= 12 ? [attrs.cx, attrs.cy, false] : [attrs.cx, attrs.cy - attrs.r - 7, true];
  return [attrs.x + attrs.width / 2, attrs.y + attrs.height / 2, false];
}

// Buttons drawn as shapes: [position, shape, attributes, name when the pad
// has no label for it]. The pad's own labels (zarvelLabels) are drawn in
// their place: Sony's icons as their symbols, the d-pad as arrows; a label
// that does not fit in its button goes above it.
const BUTTON_SHAPES = [
  [0, "circle", { cx: 285, cy: 146, r: 12 }, "A"],
  [1, "circle", { cx: 311, cy: 120, r: 12 }, "B"],
  [2, "circle", { cx: 259, cy: 120, r: 12 }, "X"],
  [3, "circle", { cx: 285, cy: 94, r: 12 }, "Y"],
  [4, "rect", { x: 70, y: 30, width: 80, height: 20, rx: 8 }, "LB"],
  [5, "rect", { x: 250, y: 30, width: 80, height: 20, rx: 8 }, "RB"],
  [8, "circle", { cx: 180, cy: 98, r: 8 }, ""],
  [9, "circle", { cx: 220, cy: 98, r: 8 }, ""],
  // Home: pressed while the guide button is down (a module from before
  // that sends none, and the companion's is never pressed).
  [16, "circle", { cx: 200, cy: 134, r: 9 }, ""],
  [12, "rect", { x: 152, y: 139, width: 16, height: 18, rx: 3 }, ""],
  [13, "rect", { x: 152, y: 173, width: 16, height: 18, rx: 3 }, ""],
  [14, "rect", { x: 134, y: 157, width: 18, height: 16, rx: 3 }, ""],
  [15, "rect", { x: 168, y: 157, width: 18, height: 16, rx: 3 }, ""],
];
// An Elite pad's paddles (buttons 17 to 20), under the pad, drawn only for
// a pad that has them.
const PADDLES = [17, 18, 19, 20].map((pos, k) => [pos, "rect", { x: 118 + k * 42, y: 222, width: 38, height: 14, rx: 5 }, `P${k + 1}`]);
const WITH_PADDLES = 21;
// How a label is drawn on its button.
const LABEL_GLYPHS = { Cross: "✕", Circle: "○", Square: "□", Triangle: "△", Up: "▲", Down: "▼", Left: "◀", Right: "▶" };
const labelText = (label, fallback) => LABEL_GLYPHS[label] ?? (label || fallback);
// The triggers have no label field: their name is the family's.
const TRIGGER_NAMES = { playstation: ["L2", "R2"], nintendo: ["ZL", "ZR"] };
const TRIGGERS = [
  [6, 20, "LT"],
  [7, 354, "RT"],
];
const BAR_TOP = 16;
const BAR_HEIGHT = 66;
// Sticks: [button position, x axis, y axis, centre x, centre y, well radius, travel].
const STICKS = [
  [10, 0, 1, 125, 112, 30, 19],
  [11, 2, 3, 240, 165, 28, 17],
];

// The card's frame: its index badge and the pad's id, then what the kind draws.
function buildCard(index, kind) {
  const root = document.createElement("section");
  root.className = kind === "gamepad" ? "pad" : "pad controller";
  root.dataset.index = String(index);
  root.dataset.kind = kind;
  const title = document.createElement("h2");
  const badge = document.createElement("span");
  badge.className = "index";
  badge.textContent = String(index);
  const name = document.createElement("span");
  name.className = "id";
  title.append(badge, name);
  root.appendChild(title);
  return { root, name };
}

// The card's last lines: the pad's latest presses and releases, each at the
// time of its input frame, and its motor levels while the module runs them.
function addFootLines(root) {
  const inputs = document.createElement("div");
  inputs.className = "inputs";
  const line = document.createElement("div");
  line.className = "rumble";
  root.append(inputs, line);
  return line;
}

// What a card of any kind shows of its pad beside its inputs: the id, and
// whether and how the pad rumbles.
function drawCard(view, pad) {
  view.name.textContent = pad.id;
  view.root.dataset.id = pad.id;
  const motors = rumbles.get(pad.index);
  view.root.dataset.rumble = String(motors !== undefined);
  view.rumbleLine.textContent = motors ? rumbleText(motors) : "";
  view.root.querySelector(".inputs").textContent = (inputs.get(pad.index) ?? []).map(inputText).join("  ·  ");
}

function buildPad(index, pad) {
  const { root, name } = buildCard(index, "gamepad");

  const svg = el("svg", { viewBox: "0 0 400 240", role: "img" });
  root.appendChild(svg);
  el("rect", { class: "body", x: 60, y: 58, width: 280, height: 160, rx: 70 }, svg);

  const paddles = pad.buttons.length >= WITH_PADDLES;
  const shapes = paddles ? [...BUTTON_SHAPES, ...PADDLES] : BUTTON_SHAPES;
  const buttons = [];
  const texts = [];
  for (const [pos, shape, attrs, fallback] of shapes) {
    buttons[pos] = el(shape, { ...attrs, class: `btn face-${pos}`, "data-button": pos }, svg);
    const [x, y, above] = labelPlace(shape, attrs);
    texts[pos] = label(svg, x, y, "");
    if (above) texts[pos].classList.add("above");
    texts[pos].dataset.labelFor = String(pos);
    texts[pos].dataset.fallback = fallback;
  }
  const bars = {};
  for (const [pos, x, text] of TRIGGERS) {
    el("rect", { class: "well", x, y: BAR_TOP - 2, width: 26, height: BAR_HEIGHT + 4, rx: 4 }, svg);
    bars[pos] = el("rect", { class: "bar", x: x + 2, y: BAR_TOP + BAR_HEIGHT, width: 22, height: 0, "data-button": pos }, svg);
    texts[pos] = label(svg, x + 13, BAR_TOP + BAR_HEIGHT + 14, text);
    texts[pos].dataset.labelFor = String(pos);
    texts[pos].dataset.fallback = text;
  }
  const dots = {};
  for (const [pos, , , cx, cy, r] of STICKS) {
    el("circle", { class: "well", cx, cy, r }, svg);
    dots[pos] = el("circle", { class: "dot", cx, cy, r: Math.round(r * 0.37), "data-button": pos }, svg);
  }
  const axesText = document.createElement("div");
  axesText.className = "axes";
  axesText.style.cssText = "color: var(--dim); font: 12px ui-monospace, monospace";
  root.appendChild(axesText);
  const motion = buildMotion(root);
  const rumbleLine = addFootLines(root);
  return { kind: "gamepad", root, name, buttons, texts, paddles, bars, dots, axesText, motion, rumbleLine, labels: null };
}

// Writes the pad's labels on its buttons, once for each set of labels.
function drawLabels(view, pad) {
  if (view.labels === pad.zarvelLabels) return;
  view.labels = pad.zarvelLabels;
  const triggers = TRIGGER_NAMES[pad.zarvelFaceStyle];
  view.texts.forEach((text, pos) => {
    const fallback = triggers && (pos === 6 || pos === 7) ? triggers[pos - 6] : text.dataset.fallback;
    text.textContent = labelText(pad.zarvelLabels[pos] ?? "", fallback);
  });
}

// A pad's motion, from its pose: which way it points (the sum of its turns
// about Y, out of its face, seen from above) on a dial, how it tilts (the
// pull of gravity along X, to its right, and Z, toward the player) as the
// bubble of a level, which goes to the high side, and the numbers.
const DIAL = { cx: 24, cy: 24, r: 20 };
const LEVEL = { cx: 72, cy: 24, r: 20 };
const STILL = 0.05; // rad/s: a pad held still turns by less
function buildMotion(root) {
  const row = document.createElement("div");
  row.className = "motion";
  row.hidden = true;
  const svg = el("svg", { viewBox: "0 0 96 48", role: "img" });
  el("circle", { class: "well", ...DIAL }, svg);
  const arrow = el("path", { class: "heading", d: `M${DIAL.cx} ${DIAL.cy - 16} l6 22 l-6 -5 l-6 5 z` }, svg);
  el("circle", { class: "well", ...LEVEL }, svg);
  const bubble = el("circle", { class: "dot", cx: LEVEL.cx, cy: LEVEL.cy, r: 5 }, svg);
  const text = document.createElement("span");
  row.append(svg, text);
  root.appendChild(row);
  return { row, arrow, bubble, text };
}

// Each to two decimals, a sign's place kept; what rounds to zero is 0.00, not -0.00.
const three = (v) =>
  [...v]
    .map((x) => {
      const shown = x.toFixed(2);
      return Number(shown) === 0 ? " 0.00" : (x < 0 ? "" : " ") + shown;
    })
    .join(" ");

function drawMotion(view, pad) {
  const pose = pad.pose ?? null;
  view.row.hidden = pose === null;
  if (pose === null) return;
  const w = pose.angularVelocity;
  view.row.dataset.turning = String(w !== null && [...w].some((x) => Math.abs(x) > STILL));
  // Turning clockwise seen from above is negative about Y, and clockwise on screen.
  const yaw = pad.zarvelRotation ? pad.zarvelRotation[1] : 0;
  view.arrow.setAttribute("transform", `rotate(${((-yaw * 180) / Math.PI).toFixed(1)} ${DIAL.cx} ${DIAL.cy})`);
  const a = pose.linearAcceleration;
  const g = a ? Math.hypot(a[0], a[1], a[2]) : 0;
  view.bubble.setAttribute("cx", (LEVEL.cx + (g > 0 ? clamp(a[0] / g, -1, 1) : 0) * (LEVEL.r - 6)).toFixed(1));
  view.bubble.setAttribute("cy", (LEVEL.cy + (g > 0 ? clamp(a[2] / g, -1, 1) : 0) * (LEVEL.r - 6)).toFixed(1));
  const parts = [];
  if (w) parts.push(`turning ${three(w)} rad/s`);
  if (pad.zarvelRotation) parts.push(`turned ${three(pad.zarvelRotation)} rad`);
  if (a) parts.push(`tilt ${three(a)} m/s²`);
  view.text.textContent = parts.join("  ·  ");
}

// ---- drawing a controller that is no gamepad ------------------------------

// Each kind's axes ([name, how it moves]) and buttons, in report order, as
// docs/reference.md names them: the page's own copy of the module's layouts
// (gameinput/report_layouts.h), on purpose, as the page is JavaScript. A
// "controller" has its own: its axes and buttons are numbered, and an axis
// is drawn as a hat once it has read centred (9/7), which only a hat reads.
const CENTRED = "centred"; // -1..1 from the middle
const PEDAL = "pedal"; // 0..1 from the left
const LEVER = "lever"; // -1..1 from the left
const HAT = "hat";
const CONTROLLER_LAYOUTS = {
  "racing-wheel": {
    title: "racing wheel",
    axes: [["wheel", CENTRED], ["throttle", PEDAL], ["brake", PEDAL], ["clutch", PEDAL], ["handbrake", PEDAL]],
    buttons: ["A", "B", "X", "Y", "previous gear", "next gear", "view", "menu", "left thumbstick", "right thumbstick", "d-pad up", "d-pad down", "d-pad left", "d-pad right"],
  },
  "flight-stick": {
    title: "flight stick",
    axes: [["roll", CENTRED], ["pitch", CENTRED], ["yaw", CENTRED], ["throttle", LEVER], ["hat", HAT]],
    buttons: ["primary fire", "secondary fire", "A", "B", "X", "Y", "left shoulder", "right shoulder", "view", "menu"],
  },
  "arcade-stick": {
    title: "arcade stick",
    axes: [],
    buttons: ["action 1", "action 2", "action 3", "action 4", "action 5", "action 6", "special 1", "special 2", "view", "menu", "up", "down", "left", "right"],
  },
  controller: { title: "controller", axes: null, buttons: null },
};

// A hat switch as one axis: up -1, clockwise in steps of 2/7 to up-left 1;
// anything else (9/7) is centred. Drawn as a 3 x 3 compass: each direction's
// cell, row by row from the top left.
const HAT_CENTRE = 9 / 7;
const HAT_DIRECTIONS = [
  ["up", 1],
  ["up-right", 2],
  ["right", 5],
  ["down-right", 8],
  ["down", 7],
  ["down-left", 6],
  ["left", 3],
  ["up-left", 0],
];
function hatDirection(v) {
  const k = Math.round(((v + 1) * 7) / 2);
  return v >= -1 && v <= 1 && Math.abs(-1 + (2 * k) / 7 - v) < 1e-6 ? HAT_DIRECTIONS[k] : ["centred", 4];
}

function compass(track) {
  const grid = document.createElement("span");
  grid.className = "compass";
  const cells = Array.from({ length: 9 }, () => grid.appendChild(document.createElement("span")));
  track.replaceChildren(grid);
  return cells;
}

function buildController(index, kind, pad) {
  const layout = CONTROLLER_LAYOUTS[kind] ?? CONTROLLER_LAYOUTS.controller;
  const { root, name } = buildCard(index, kind);
  const kindLine = document.createElement("div");
  kindLine.className = "kind";
  kindLine.textContent = `${layout.title}, ${pad.axes.length} axes, ${pad.buttons.length} buttons`;
  root.appendChild(kindLine);

  const axisList = document.createElement("div");
  axisList.className = "axis-list";
  const axes = pad.axes.map((_, i) => {
    const [label, motion] = layout.axes?.[i] ?? [`axis ${i}`, CENTRED];
    const row = document.createElement("div");
    row.className = "axis";
    row.dataset.axis = String(i);
    const nameCell = document.createElement("span");
    nameCell.className = "name";
    nameCell.textContent = label;
    const track = document.createElement("span");
    track.className = "track";
    const fill = document.createElement("span");
    fill.className = "fill";
    track.appendChild(fill);
    const valueCell = document.createElement("span");
    valueCell.className = "value";
    row.append(nameCell, track, valueCell);
    axisList.appendChild(row);
    return { row, nameCell, track, fill, valueCell, motion, numbered: layout.axes === null, cells: null };
  });
  root.appendChild(axisList);

  const buttonList = document.createElement("div");
  buttonList.className = "button-list";
  const buttons = pad.buttons.map((_, i) => {
    const chip = document.createElement("span");
    chip.className = "chip";
    chip.dataset.button = String(i);
    chip.textContent = layout.buttons?.[i] ?? String(i);
    buttonList.appendChild(chip);
    return chip;
  });
  root.appendChild(buttonList);

  const rumbleLine = addFootLines(root);
  return { kind, root, name, axes, buttons, rumbleLine };
}

const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v));

function drawController(view, pad) {
  drawCard(view, pad);
  view.axes.forEach((axis, i) => {
    const v = pad.axes[i];
    if (axis.numbered && v === HAT_CENTRE && axis.motion !== HAT) {
      axis.motion = HAT;
      axis.nameCell.textContent = `axis ${i} (hat)`;
    }
    axis.row.dataset.motion = axis.motion;
    axis.row.dataset.value = String(v);
    if (axis.motion === HAT) {
      const [direction, cell] = hatDirection(v);
      axis.cells ??= compass(axis.track);
      axis.cells.forEach((c, k) => (c.dataset.lit = String(k === cell)));
      axis.valueCell.textContent = direction;
    } else if (axis.motion === PEDAL || axis.motion === LEVER) {
      const full = axis.motion === PEDAL ? clamp(v, 0, 1) : (clamp(v, -1, 1) + 1) / 2;
      axis.fill.style.cssText = `left: 0; width: ${(full * 100).toFixed(1)}%`;
      axis.valueCell.textContent = v.toFixed(2);
    } else {
      const x = clamp(v, -1, 1);
      axis.fill.style.cssText = `left: ${(50 + Math.min(0, x) * 50).toFixed(1)}%; width: ${(Math.abs(x) * 50).toFixed(1)}%`;
      axis.valueCell.textContent = v.toFixed(2);
    }
  });
  view.buttons.forEach((chip, i) => chip.setAttribute("data-pressed", String(pad.buttons[i].pressed)));
}

function drawPad(view, pad) {
  drawCard(view, pad);
  drawLabels(view, pad);
  view.buttons.forEach((button, pos) => button.setAttribute("data-pressed", String(pad.buttons[pos].pressed)));
  for (const [pos] of TRIGGERS) {
    const v = Math.max(0, Math.min(1, pad.buttons[pos].value));
    const bar = view.bars[pos];
    bar.setAttribute("height", (v * BAR_HEIGHT).toFixed(1));
    bar.setAttribute("y", (BAR_TOP + BAR_HEIGHT - v * BAR_HEIGHT).toFixed(1));
    bar.setAttribute("data-pressed", String(pad.buttons[pos].pressed));
    bar.setAttribute("data-value", String(pad.buttons[pos].value));
  }
  for (const [pos, ax, ay, cx, cy, , travel] of STICKS) {
    const dot = view.dots[pos];
    const x = Math.max(-1, Math.min(1, pad.axes[ax]));
    const y = Math.max(-1, Math.min(1, pad.axes[ay]));
    dot.setAttribute("cx", (cx + x * travel).toFixed(1));
    dot.setAttribute("cy", (cy + y * travel).toFixed(1));
    dot.setAttribute("data-pressed", String(pad.buttons[pos].pressed));
  }
  view.axesText.textContent = `axes ${pad.axes.map((a) => (a < 0 ? "" : " ") + a.toFixed(2)).join(" ")}`;
  drawMotion(view.motion, pad);
}

// ---- the companion and the frame loop -------------------------------------

const views = new Map();
// Whether a card drawn for one pad can draw this one.
const fits = (view, pad) =>
  view.kind === pad.zarvelKind &&
  (view.kind === "gamepad" ? view.paddles === pad.buttons.length >= WITH_PADDLES : view.axes.length === pad.axes.length && view.buttons.length === pad.buttons.length);
let gamepads = null;
let replay = null;

function render() {
  const pads = gamepads ? gamepads.getGamepads().filter((p) => p !== null) : [];
  const box = $("pads");
  for (const [index, view] of views) {
    if (!pads.some((p) => p.index === index)) {
      view.root.remove();
      views.delete(index);
    }
  }
  for (const pad of pads) {
    let view = views.get(pad.index);
    const kind = pad.zarvelKind;
    // A pad that left and a pad of another kind (or layout) that took its
    // index between two frames get a card of their own.
    if (view && !fits(view, pad)) {
      view.root.remove();
      view = undefined;
    }
    if (!view) {
      view = kind === "gamepad" ? buildPad(pad.index, pad) : buildController(pad.index, kind, pad);
      views.set(pad.index, view);
    }
    if (kind === "gamepad") drawPad(view, pad);
    else drawController(view, pad);
    // Keep the cards in index order whatever order the pads arrived in.
    box.appendChild(view.root);
  }
  state.pads = pads.map((p) => ({
    index: p.index,
    id: p.id,
    kind: p.zarvelKind,
    timestamp: p.timestamp,
    axes: [...p.axes],
    pressed: p.buttons.map((b) => b.pressed),
    values: p.buttons.map((b) => b.value),
    labels: [...p.zarvelLabels],
    faceStyle: p.zarvelFaceStyle,
    effects: p.vibrationActuator ? [...p.vibrationActuator.effects] : [],
    rumble: rumbles.get(p.index) ?? null,
    motion: p.pose
      ? {
          angularVelocity: p.pose.angularVelocity && [...p.pose.angularVelocity],
          linearAcceleration: p.pose.linearAcceleration && [...p.pose.linearAcceleration],
          orientation: p.pose.orientation && [...p.pose.orientation],
          rotation: p.zarvelRotation && [...p.zarvelRotation],
        }
      : null,
  }));
  if (replay) {
    state.time = replay.time;
    $("clock").textContent = `t = ${ms(replay.time)} / ${ms(replay.end)}`;
  }
}

function loop() {
  render();
  requestAnimationFrame(loop);
}

function buttonName(pad, i) {
  if (pad.zarvelKind === "gamepad") return STANDARD_NAMES[i] ?? `button ${i}`;
  return CONTROLLER_LAYOUTS[pad.zarvelKind]?.buttons?.[i] ?? `button ${i}`;
}

function noteInputs(event) {
  const pad = event.gamepad;
  const list = inputs.get(pad.index) ?? [];
  const changed = [...event.buttonsPressed.map((i) => [i, true]), ...event.buttonsReleased.map((i) => [i, false])];
  changed.forEach(([i, down], k) => {
    const input = { index: pad.index, t: pad.timestamp, button: buttonName(pad, i), down, framesLost: event.zarvelFramesLost && k === 0 };
    list.push(input);
    state.inputs.push(input);
  });
  inputs.set(pad.index, list.slice(-INPUTS_SHOWN));
}

function watch(connection) {
  connection.addEventListener("gamepadrawinputchanged", noteInputs);
  for (const type of ["gamepadconnected", "gamepaddisconnected"]) {
    connection.addEventListener(type, (event) => {
      const { index, id } = event.gamepad;
      // The module stops a pad's motors before it lets the pad go.
      if (type === "gamepaddisconnected") {
        rumbles.delete(index);
        inputs.delete(index);
      }
      state.events.push({ type, index, id, time: replay ? replay.time : null });
      addLog(`${replay ? ms(replay.time).padStart(9) + "  " : ""}${type} ${index} '${id}'`, "event");
    });
  }
}

// Every input frame, on the replay's clock when it plays a recording, so
// that each press shows at its scenario time.
function startCompanion(transport, clock) {
  gamepads = connectGamepads(transport, clock ? { inputFrames: true, now: clock } : { inputFrames: true });
  watch(gamepads);
  gamepads.ready.catch((e) => {
    state.error = e.message;
    setStatus("error", e.message);
  });
  window.viewerGamepads = gamepads;
}

async function startReplay(params) {
  const url = params.get("replay");
  const speed = params.has("speed") ? Number(params.get("speed")) : 1;
  const at = params.has("at") ? Number(params.get("at")) : 0;
  if (!Number.isFinite(speed) || speed < 0) throw new Error(`speed must be a number >= 0, not "${params.get("speed")}"`);
  if (!Number.isFinite(at)) throw new Error(`at must be a time in milliseconds, not "${params.get("at")}"`);
  state.source = url;
  $("source").textContent = url;

  // The path is the page's to resolve, which surprises when it is typed
  // relative to the repository: say what it became.
  const where = `the replay path is relative to this page, ${location.pathname}, so it is ${new URL(url, location.href).href}`;
  let response;
  try {
    response = await fetch(url);
  } catch (e) {
    throw new Error(`could not load ${url} (${e.message}); ${where}`);
  }
  if (!response.ok) throw new Error(`could not load ${url} (${response.status}); ${where}`);
  const lines = parseRecording(await response.text());
  // The async ids of the effect requests in the recording, so their replies
  // show beside them in the log.
  const effectRequests = new Set();
  replay = createReplay(lines, {
    onLine(line) {
      const at = ms(line.t).padStart(9);
      if (line.kind === "log") addLog(`${at}  ${line.text}`, line.level >= 2 ? "error" : "");
      if (line.kind === "runtime") addLog(`${at}  ${runtimeText(line)}`);
      if (line.kind === "rumble") setRumble(line);
      if (line.kind === "page-sends" && EFFECT_REQUESTS.has(line.id)) {
        effectRequests.add(line.asyncId);
        addLog(`${at}  page -> ${line.id} ${JSON.stringify(line.params ?? [])} (async ${line.asyncId})`, "effect");
      }
      if (line.kind === "message" && line.id === "" && effectRequests.delete(line.asyncId)) {
        addLog(`${at}  page <- reply (async ${line.asyncId}) ${replyText(line.params)}`, "effect");
      }
    },
  });
  startCompanion(replay.transport, () => replay.time);

  let playing = false;
  let speedNow = speed;
  let origin = 0;
  let wallStart = 0;
  const settle = () => {
    if (state.status === "error") return;
    if (replay.done) setStatus("ended");
    else setStatus(playing ? "playing" : "paused");
  };
  const tick = () => {
    if (!playing) return;
    const t = origin + (performance.now() - wallStart) * speedNow;
    replay.advanceTo(t).then(() => {
      render();
      if (replay.done) playing = false;
      settle();
    });
    if (!replay.done) requestAnimationFrame(tick);
  };
  const play = (factor = speed) => {
    speedNow = factor;
    if (factor <= 0 || replay.done) return settle();
    origin = Math.max(replay.time, 0);
    wallStart = performance.now();
    playing = true;
    settle();
    requestAnimationFrame(tick);
  };

  window.viewerReplay = {
    get time() {
      return replay.time;
    },
    end: replay.end,
    // Plays the recording up to scenario time t and draws the result.
    async advanceTo(t) {
      playing = false;
      await replay.advanceTo(t);
      render();
      settle();
      return state;
    },
    play,
    pause() {
      playing = false;
      settle();
    },
  };

  await replay.advanceTo(at);
  render();
  play(speed);
}

async function main() {
  requestAnimationFrame(loop);
  const params = new URLSearchParams(location.search);
  try {
    if (params.has("replay")) {
      await startReplay(params);
    } else if (window.zarvelTransport) {
      state.source = "host";
      $("source").textContent = "host";
      startCompanion(window.zarvelTransport);
      setStatus("live");
    } else {
      setStatus("no source", "open with ?replay=<recording.jsonl>");
    }
  } catch (e) {
    state.error = e.message;
    setStatus("error", e.message);
  }
}

main();
