// Gamepads for the web game, read through the zarvel-gameinput module.
//
// The module answers "init", then sends one "input-update" report for every
// "poll-gamepad-state" the page posts, and "gamepad-disconnected" when a pad
// that has reported state leaves; "play-effect" and "reset-effects" rumble a
// pad. This file turns that traffic into objects shaped like the browser's
// Gamepad interface (ids and buttons as Chrome gives them, a
// vibrationActuator), so game code and engines can keep calling
// navigator.getGamepads() and listening for gamepadconnected.
//
// No dependencies, no build step: import it as an ES module.

const COMPONENT = "zarvel-gameinput";
// A report carries the 16 buttons GameInput gives an application; the
// standard mapping has a 17th, the home button, which GameInput keeps to
// itself, so the companion adds it, never pressed.
const REPORTED_BUTTONS = 16;
const AXIS_COUNT = 4;
// Button snapshots are immutable, so the two states nearly every button is
// in are shared, and a button that did not change keeps its object: a
// report then costs little more than its JSON.parse.
const RELEASED = Object.freeze({ pressed: false, touched: false, value: 0 });
const HELD = Object.freeze({ pressed: true, touched: true, value: 1 });
const HOME_BUTTON = RELEASED;
// Chrome gives Sony's pads an 18th button (the touchpad) and Nintendo's one
// (capture), and engines that pick a layout by vendor read the sticks after
// it, so these pads get it too, never pressed: GameInput has neither.
const EXTRA_BUTTON_VENDORS = new Set([0x054c, 0x057e]);
const isEffectType = (e) => e === "dual-rumble" || e === "trigger-rumble";

function defaultSchedule(callback) {
  return requestAnimationFrame(callback);
}

function defaultNow() {
  return performance.now();
}

const isUint16 = (v) => Number.isInteger(v) && v >= 0 && v <= 0xffff;
const hex4 = (v) => v.toString(16).padStart(4, "0");

// The id as Chrome writes it for a standard-mapped pad, so that code which
// picks a layout from vendor and product finds them where it looks.
function browserId(name, vendorId, productId) {
  if (vendorId === undefined) return name;
  return `${name} (STANDARD GAMEPAD Vendor: ${hex4(vendorId)} Product: ${hex4(productId)})`;
}

// Checks one gamepad object of a report, all but its buttons' contents,
// which readButtons checks as it reads them; false when it is not shaped as
// one. The object is fresh from JSON.parse, so its arrays can be kept.
function isPad(raw) {
  if (raw === null || typeof raw !== "object") return false;
  if (!Number.isInteger(raw.index) || raw.index < 0) return false;
  if (typeof raw.id !== "string") return false;
  // Vendor and product come together (extended report) or not at all (plain).
  if (raw.vendorId === undefined) {
    if (raw.productId !== undefined) return false;
  } else if (!isUint16(raw.vendorId) || !isUint16(raw.productId)) {
    return false;
  }
  const { axes, buttons, vibrationEffects } = raw;
  if (!Array.isArray(axes) || axes.length !== AXIS_COUNT) return false;
  for (let i = 0; i < AXIS_COUNT; i++) if (typeof axes[i] !== "number") return false;
  if (!Array.isArray(buttons) || buttons.length !== REPORTED_BUTTONS) return false;
  // Reports from before vibration carry no list at all: the same as none.
  if (vibrationEffects !== undefined) {
    if (!Array.isArray(vibrationEffects)) return false;
    for (let i = 0; i < vibrationEffects.length; i++) if (!isEffectType(vibrationEffects[i])) return false;
  }
  return true;
}

// Object.is for numbers, cheaper where they differ or are not zero.
const same = (a, b) => a === b && (a !== 0 || 1 / a === 1 / b);

function buttonSnapshot(pressed, value, before) {
  if (!pressed && value === 0 && 1 / value > 0) return RELEASED;
  if (pressed && value === 1) return HELD;
  if (before !== undefined && before.pressed === pressed && same(before.value, value)) return before;
  return Object.freeze({ pressed, touched: pressed || value !== 0, value });
}

// The 16 reported buttons as button snapshots, reusing those of `old` that
// did not change, then the home button and the vendor's extra ones; null
// when one is not a button. Filled in order, not preallocated: a packed
// array freezes faster.
function readButtons(raw, old, vendorId) {
  const buttons = [];
  for (let i = 0; i < REPORTED_BUTTONS; i++) {
    const b = raw[i];
    if (b === null || typeof b !== "object") return null;
    const { pressed, value } = b;
    if (typeof pressed !== "boolean" || typeof value !== "number") return null;
    buttons.push(buttonSnapshot(pressed, value, old[i]));
  }
  buttons.push(HOME_BUTTON);
  if (EXTRA_BUTTON_VENDORS.has(vendorId)) buttons.push(RELEASED);
  return buttons;
}

const NO_EFFECTS = Object.freeze([]);
const NO_BUTTONS = Object.freeze([]);

// Parses the "data" text of an input-update. Returns the checked gamepad
// objects with their buttons read (`buttonsBefore(index)` gives a pad's
// current ones), or a reason why the whole report has to be skipped.
function parseReport(text, buttonsBefore) {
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
  const pads = doc.gamepads;
  const buttons = [];
  for (let k = 0; k < pads.length; k++) {
    const raw = pads[k];
    const read = isPad(raw) ? readButtons(raw.buttons, buttonsBefore(raw.index), raw.vendorId) : null;
    if (read === null) return { error: "a gamepad entry is malformed" };
    // Two entries for one index would leave it unclear which one to keep.
    for (let j = 0; j < k; j++) {
      if (pads[j].index === raw.index) return { error: `index ${raw.index} appears twice` };
    }
    buttons.push(read);
  }
  return { pads, buttons };
}

function sameList(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

// Whether a snapshot already shows these axes and buttons (read by
// readButtons, so an unchanged button is the very same object).
function sameInputs(snapshot, axes, buttons) {
  for (let i = 0; i < AXIS_COUNT; i++) {
    if (!same(snapshot.axes[i], axes[i])) return false;
  }
  // The buttons after the reported ones depend on the vendor, which
  // applyPad compares itself.
  for (let i = 0; i < REPORTED_BUTTONS; i++) {
    if (snapshot.buttons[i] !== buttons[i]) return false;
  }
  return true;
}

// A frozen object shaped like the W3C Gamepad. Frozen, so that a reference
// the game keeps always shows the state it was handed.
function makeSnapshot(index, id, axes, buttons, actuator, timestamp) {
  return Object.freeze({
    id,
    index,
    connected: true,
    timestamp,
    mapping: "standard",
    axes: Object.freeze(axes),
    buttons: Object.freeze(buttons),
    vibrationActuator: actuator,
  });
}

// What the module answered to "play-effect" or "reset-effects": the promise
// resolves with "complete" or "preempted" and rejects for anything else.
function effectResult(id, reply) {
  const result = reply ? reply.result : undefined;
  if (reply && reply.isOk === true && (result === "complete" || result === "preempted")) return result;
  if (reply && reply.isOk === false && result === "invalid-parameter") {
    throw new TypeError(`${COMPONENT}: "${id}" answered invalid-parameter: the pad cannot play this effect`);
  }
  throw new Error(`${COMPONENT}: "${id}" answered ${JSON.stringify(reply ?? null)}`);
}

// The W3C GamepadHapticActuator of one connected pad. It is shared by every
// snapshot of that pad and stops working once the pad has left, so an old
// reference never rumbles a pad that later takes the same index.
function makeActuator(transport, index, effects, link) {
  const send = (id, params) => {
    if (!link.live) {
      return Promise.reject(new DOMException(`${COMPONENT}: gamepad ${index} is no longer connected`, "InvalidStateError"));
    }
    return new Promise((resolve) => resolve(transport.request(id, params))).then((reply) => effectResult(id, reply));
  };
  return Object.freeze({
    effects: Object.freeze(effects.slice()),
    type: "dual-rumble",
    playEffect(type, params) {
      const p = params ?? {};
      // Left out counts as 0, as in the browser's GamepadEffectParameters.
      const args = [p.duration, p.startDelay, p.strongMagnitude, p.weakMagnitude, p.leftTrigger, p.rightTrigger];
      return send("play-effect", [index, type, ...args.map((v) => v ?? 0)]);
    },
    reset() {
      return send("reset-effects", [index]);
    },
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
  // Beside each snapshot, what it was made from and the pad's actuator.
  const entries = [];
  const events = new EventTarget();
  // "starting" until init answers, then "running" or "failed"; "closed" ends all.
  let state = "starting";
  let installed = null;

  function emit(type, gamepad) {
    events.dispatchEvent(makeGamepadEvent(type, gamepad));
    if (installed) installed.target.dispatchEvent(makeGamepadEvent(type, gamepad));
  }

  // Takes one checked report entry in, with its buttons read; returns the
  // pad's snapshot when the pad is new to the page.
  function applyPad(raw, buttons, timestamp) {
    const index = raw.index;
    const effects = raw.vibrationEffects ?? NO_EFFECTS;
    let entry = entries[index] ?? null;
    const arrived = entry === null;
    let changed = arrived;
    if (arrived) {
      entry = { name: null, vendorId: undefined, productId: undefined, id: "", effects: null, actuator: null, link: { live: true }, snapshot: null };
      entries[index] = entry;
    }
    if (arrived || entry.name !== raw.id || entry.vendorId !== raw.vendorId || entry.productId !== raw.productId) {
      entry.name = raw.id;
      entry.vendorId = raw.vendorId;
      entry.productId = raw.productId;
      entry.id = browserId(raw.id, raw.vendorId, raw.productId);
      changed = true;
    }
    if (arrived || !sameList(entry.effects, effects)) {
      entry.effects = effects;
      entry.actuator = effects.length === 0 ? null : makeActuator(transport, index, effects, entry.link);
      changed = true;
    }
    if (!changed && sameInputs(entry.snapshot, raw.axes, buttons)) return null;
    entry.snapshot = makeSnapshot(index, entry.id, raw.axes, buttons, entry.actuator, timestamp);
    while (slots.length < index) slots.push(null);
    slots[index] = entry.snapshot;
    return arrived ? entry.snapshot : null;
  }

  const buttonsBefore = (index) => entries[index]?.snapshot.buttons ?? NO_BUTTONS;

  function applyReport(params) {
    const result = parseReport(params ? params.data : undefined, buttonsBefore);
    if (result.error) {
      console.warn(`[${COMPONENT}] skipped an input-update: ${result.error}`);
      return;
    }
    const timestamp = now();
    const arrived = [];
    const { pads, buttons } = result;
    for (let k = 0; k < pads.length; k++) {
      const newcomer = applyPad(pads[k], buttons[k], timestamp);
      if (newcomer) arrived.push(newcomer);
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
    const known = entries[index] ?? null;
    // A pad this page never saw in a report has nothing to take away.
    if (known === null) return;
    known.link.live = false;
    entries[index] = null;
    slots[index] = null;
    emit("gamepaddisconnected", Object.freeze({ ...known.snapshot, connected: false }));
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
  // [true] asks for extended reports (vendor, product, effects); a module
  // that does not know the parameter sends plain ones, which work as well.
  const ready = new Promise((resolve) => resolve(transport.request("init", [true]))).then((reply) => {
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
    for (const entry of entries) if (entry) entry.link.live = false;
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
