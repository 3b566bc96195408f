// Gamepads for the web game, read through the zarvel-gameinput module.
//
// The module answers "init", then sends one "input-update" report for every
// "poll-gamepad-state" the page posts, and "gamepad-disconnected" when a pad
// that has reported state leaves. This file turns that traffic into objects
// shaped like the browser's Gamepad interface, so game code can keep calling
// navigator.getGamepads() and listening for gamepadconnected.
//
// No dependencies, no build step: import it as an ES module.

const COMPONENT = "zarvel-gameinput";
const BUTTON_COUNT = 16;
const AXIS_COUNT = 4;

function defaultSchedule(callback) {
  return requestAnimationFrame(callback);
}

function defaultNow() {
  return performance.now();
}

// Reads one button object of a report; null when it is not shaped as one.
function readButton(raw) {
  if (raw === null || typeof raw !== "object") return null;
  if (typeof raw.pressed !== "boolean" || typeof raw.value !== "number") return null;
  return { pressed: raw.pressed, value: raw.value };
}

// Reads one gamepad object of a report; null when it is not shaped as one.
function readPad(raw) {
  if (raw === null || typeof raw !== "object") return null;
  if (!Number.isInteger(raw.index) || raw.index < 0) return null;
  if (typeof raw.id !== "string") return null;
  if (!Array.isArray(raw.axes) || raw.axes.length !== AXIS_COUNT) return null;
  if (!raw.axes.every((a) => typeof a === "number")) return null;
  if (!Array.isArray(raw.buttons) || raw.buttons.length !== BUTTON_COUNT) return null;
  const buttons = raw.buttons.map(readButton);
  if (buttons.includes(null)) return null;
  return { index: raw.index, id: raw.id, axes: raw.axes.slice(), buttons };
}

// Parses the "data" text of an input-update. Returns the list of pads, or a
// reason why the whole report has to be skipped.
function parseReport(text) {
  if (typeof text !== "string") return { error: "data is not text" };
  let doc;
  try {
    doc = JSON.parse(text);
  } catch (e) {
    return { error: `data is not valid JSON (${e.message})` };
  }
  if (doc === null || typeof doc !== "object" || !Array.isArray(doc.gamepads)) {
    return { error: 'data has no "gamepads" array' };
  }
  const pads = [];
  const seen = new Set();
  for (const raw of doc.gamepads) {
    const pad = readPad(raw);
    if (pad === null) return { error: "a gamepad entry is malformed" };
    // Two entries for one index would leave it unclear which one to keep.
    if (seen.has(pad.index)) return { error: `index ${pad.index} appears twice` };
    seen.add(pad.index);
    pads.push(pad);
  }
  return { pads };
}

function sameState(snapshot, pad) {
  if (snapshot.id !== pad.id) return false;
  for (let i = 0; i < AXIS_COUNT; i++) {
    if (!Object.is(snapshot.axes[i], pad.axes[i])) return false;
  }
  for (let i = 0; i < BUTTON_COUNT; i++) {
    const a = snapshot.buttons[i];
    const b = pad.buttons[i];
    if (a.pressed !== b.pressed || !Object.is(a.value, b.value)) return false;
  }
  return true;
}

// A frozen object shaped like the W3C Gamepad. Frozen, so that a reference
// the game keeps always shows the state it was handed.
function makeSnapshot(pad, timestamp, connected) {
  const buttons = pad.buttons.map((b) =>
    Object.freeze({ pressed: b.pressed, touched: b.pressed || b.value !== 0, value: b.value }),
  );
  return Object.freeze({
    id: pad.id,
    index: pad.index,
    connected,
    timestamp,
    mapping: "standard",
    axes: Object.freeze(pad.axes.slice()),
    buttons: Object.freeze(buttons),
    vibrationActuator: null,
  });
}

// GamepadEvent's constructor only takes the browser's own Gamepad objects, so
// the events carry .gamepad on a plain Event.
function makeGamepadEvent(type, gamepad) {
  const event = new Event(type);
  Object.defineProperty(event, "gamepad", { value: gamepad, enumerable: true });
  return event;
}

export function connectGamepads(transport, options = {}) {
  const schedule = options.schedule ?? defaultSchedule;
  const now = options.now ?? defaultNow;

  // Indexed by the pads' "index"; null where no pad is connected.
  const slots = [];
  const events = new EventTarget();
  // "starting" until init answers, then "running" or "failed"; "closed" ends all.
  let state = "starting";
  let installed = null;

  function emit(type, gamepad) {
    events.dispatchEvent(makeGamepadEvent(type, gamepad));
    if (installed) installed.target.dispatchEvent(makeGamepadEvent(type, gamepad));
  }

  function applyReport(params) {
    const result = parseReport(params ? params.data : undefined);
    if (result.error) {
      console.warn(`[${COMPONENT}] skipped an input-update: ${result.error}`);
      return;
    }
    const timestamp = now();
    const arrived = [];
    for (const pad of result.pads) {
      const current = slots[pad.index] ?? null;
      if (current !== null && sameState(current, pad)) continue;
      const snapshot = makeSnapshot(pad, timestamp, true);
      while (slots.length < pad.index) slots.push(null);
      slots[pad.index] = snapshot;
      if (current === null) arrived.push(snapshot);
    }
    // Listeners run once the whole report is in, so getGamepads() inside
    // them already shows every pad of this poll.
    for (const snapshot of arrived) emit("gamepadconnected", snapshot);
  }

  function applyDisconnect(params) {
    const index = params ? params.index : undefined;
    if (!Number.isInteger(index) || index < 0) {
      console.warn(`[${COMPONENT}] skipped a gamepad-disconnected without a valid index`);
      return;
    }
    const current = slots[index] ?? null;
    // A pad this page never saw in a report has nothing to take away.
    if (current === null) return;
    slots[index] = null;
    emit("gamepaddisconnected", Object.freeze({ ...current, connected: false }));
  }

  const unlisten = transport.listen((id, params) => {
    if (state !== "running") return;
    if (id === "input-update") applyReport(params);
    else if (id === "gamepad-disconnected") applyDisconnect(params);
  });

  function frame() {
    if (state !== "running") return;
    transport.post("poll-gamepad-state");
    schedule(frame);
  }

  // The executor runs at once, so "init" leaves before connectGamepads returns.
  const ready = new Promise((resolve) => resolve(transport.request("init"))).then((reply) => {
    if (!reply || reply.isOk !== true) {
      if (state !== "closed") state = "failed";
      throw new Error(
        `${COMPONENT}: "init" answered isOk ${reply ? String(reply.isOk) : "(no reply)"}; ` +
          "GameInput could not be started, so no gamepads will be reported",
      );
    }
    if (state === "closed") return;
    state = "running";
    schedule(frame);
  });

  function getGamepads() {
    return slots.slice();
  }

  function install() {
    if (installed || state === "closed") return;
    const target = globalThis;
    const nav = target.navigator;
    installed = {
      target,
      nav,
      own: Object.getOwnPropertyDescriptor(nav, "getGamepads"),
    };
    Object.defineProperty(nav, "getGamepads", {
      value: getGamepads,
      configurable: true,
      writable: true,
    });
  }

  function uninstall() {
    if (!installed) return;
    const { nav, own } = installed;
    if (own) Object.defineProperty(nav, "getGamepads", own);
    else delete nav.getGamepads;
    installed = null;
  }

  function close() {
    state = "closed";
    uninstall();
    if (typeof unlisten === "function") unlisten();
  }

  return {
    ready,
    getGamepads,
    addEventListener: (type, listener, opts) => events.addEventListener(type, listener, opts),
    removeEventListener: (type, listener, opts) => events.removeEventListener(type, listener, opts),
    install,
    close,
  };
}
