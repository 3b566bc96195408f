// Gamepads for the web game, read through the zarvel-gameinput module.
//
// The module answers "init", then sends one "input-update" report for every
// "poll-gamepad-state" the page posts, and "gamepad-disconnected" when a pad
// that has reported state leaves; "play-effect" and "reset-effects" rumble a
// pad. This file turns that traffic into objects shaped like the browser's
// Gamepad interface (ids and buttons as Chrome gives them, a
// vibrationActuator), so game code and engines can keep calling
// navigator.getGamepads() and listening for gamepadconnected. Racing wheels,
// flight sticks, arcade sticks and other controllers come as the browser
// gives a controller it has no standard mapping for (mapping "", its own
// axes and buttons), their kind in zarvelKind.
//
// No dependencies, no build step: import it as an ES module.

const COMPONENT = "zarvel-gameinput";
// A report carries the 16 buttons of a GameInput gamepad reading. The
// standard mapping has a 17th, the home button, which GameInput reports only
// through a separate system-button callback that the module does not use,
// so the companion adds it, never pressed.
const REPORTED_BUTTONS = 16;
const AXIS_COUNT = 4;
// The kinds of controller an extended report names, and how many axes and
// buttons a report gives each: fixed layouts, and for any other controller
// (a plain joystick) what it has, up to the module's caps. A pad without a
// kind (a plain report, or a module from before the kinds) is a gamepad.
const GAMEPAD = "gamepad";
// A copy of the module's layouts (gameinput/report_layouts.h), on purpose: the page is JavaScript.
const LAYOUTS = {
  [GAMEPAD]: { axes: AXIS_COUNT, buttons: REPORTED_BUTTONS, exact: true },
  "racing-wheel": { axes: 5, buttons: 14, exact: true },
  "flight-stick": { axes: 5, buttons: 10, exact: true },
  "arcade-stick": { axes: 0, buttons: 14, exact: true },
  controller: { axes: 16, buttons: 32, exact: false },
};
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
const EFFECT_TYPES = ["dual-rumble", "trigger-rumble"];
const isEffectType = (e) => EFFECT_TYPES.includes(e);
const EVENT_TYPES = ["gamepadconnected", "gamepaddisconnected"];
// The browser's getGamepads() has at least this many places.
const MIN_SLOTS = 4;
// What the browser calls a pad that gives no name.
const UNNAMED = "Unknown Gamepad";

function defaultSchedule(callback) {
  return requestAnimationFrame(callback);
}

function defaultNow() {
  return performance.now();
}

const isUint16 = (v) => Number.isInteger(v) && v >= 0 && v <= 0xffff;
const hex4 = (v) => v.toString(16).padStart(4, "0");

// The id as Chrome writes it, so that code which picks a layout from vendor
// and product finds them where it looks: "STANDARD GAMEPAD" only for a pad
// with the standard mapping, as Chrome has it.
function browserId(name, vendorId, productId, standard) {
  const shown = name === "" ? UNNAMED : name;
  if (vendorId === undefined) return shown;
  return `${shown} (${standard ? "STANDARD GAMEPAD " : ""}Vendor: ${hex4(vendorId)} Product: ${hex4(productId)})`;
}

// The kind of a pad object of a report.
const kindOf = (raw) => raw.kind ?? GAMEPAD;

// Checks one pad object of a report, all but its buttons' contents, which
// readButtons checks as it reads them; false when it is not shaped as one.
// The object is fresh from JSON.parse, so its arrays can be kept.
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
  // Kind and mapping come together too, the mapping the one of the kind.
  const { kind, mapping } = raw;
  if (kind === undefined) {
    if (mapping !== undefined) return false;
  } else if (!Object.hasOwn(LAYOUTS, kind) || mapping !== (kind === GAMEPAD ? "standard" : "")) {
    return false;
  }
  const layout = LAYOUTS[kindOf(raw)];
  const { axes, buttons, vibrationEffects } = raw;
  if (!Array.isArray(axes) || !Array.isArray(buttons)) return false;
  if (layout.exact ? axes.length !== layout.axes || buttons.length !== layout.buttons : axes.length > layout.axes || buttons.length > layout.buttons) {
    return false;
  }
  for (let i = 0; i < axes.length; i++) if (typeof axes[i] !== "number") return false;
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

// The reported buttons as button snapshots, reusing those of `old` that did
// not change; for a gamepad then the home button and the vendor's extra
// ones, where other controllers have only what they report, as in Chrome.
// Null when one is not a button. Filled in order, not preallocated: a
// packed array freezes faster.
function readButtons(raw, old, standard, vendorId) {
  const buttons = [];
  for (let i = 0; i < raw.length; i++) {
    const b = raw[i];
    if (b === null || typeof b !== "object") return null;
    const { pressed, value } = b;
    if (typeof pressed !== "boolean" || typeof value !== "number") return null;
    buttons.push(buttonSnapshot(pressed, value, old[i]));
  }
  if (standard) {
    buttons.push(HOME_BUTTON);
    if (EXTRA_BUTTON_VENDORS.has(vendorId)) buttons.push(RELEASED);
  }
  return buttons;
}

const NO_EFFECTS = Object.freeze([]);
const NO_BUTTONS = Object.freeze([]);

// Parses the "data" text of an input-update. Returns the checked pad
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
    const read = isPad(raw) ? readButtons(raw.buttons, buttonsBefore(raw.index), kindOf(raw) === GAMEPAD, raw.vendorId) : null;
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

// Whether a snapshot already shows these axes and the `reported` buttons
// (read by readButtons, so an unchanged button is the very same object).
// The buttons a gamepad has after them depend on the vendor, which applyPad
// compares itself.
function sameInputs(snapshot, axes, buttons, reported) {
  if (snapshot.axes.length !== axes.length || snapshot.buttons.length !== buttons.length) return false;
  for (let i = 0; i < axes.length; i++) {
    if (!same(snapshot.axes[i], axes[i])) return false;
  }
  for (let i = 0; i < reported; i++) {
    if (snapshot.buttons[i] !== buttons[i]) return false;
  }
  return true;
}

// A frozen object shaped like the W3C Gamepad, with the kind of controller
// under a name of our own (zarvelKind), which no browser's Gamepad has.
// Frozen, so that a reference the game keeps always shows the state it was
// handed.
function makeSnapshot(index, id, kind, axes, buttons, actuator, timestamp) {
  return Object.freeze({
    id,
    index,
    connected: true,
    timestamp,
    mapping: kind === GAMEPAD ? "standard" : "",
    axes: Object.freeze(axes),
    buttons: Object.freeze(buttons),
    vibrationActuator: actuator,
    zarvelKind: kind,
  });
}

// What the module answered to "play-effect" or "reset-effects": the promise
// resolves with "complete" or "preempted" and rejects for anything else.
function effectResult(id, reply) {
  const result = reply ? reply.result : undefined;
  if (reply && reply.isOk === true && (result === "complete" || result === "preempted")) return result;
  if (reply && reply.isOk === false && result === "invalid-parameter") {
    throw new TypeError(`${COMPONENT}: "${id}" answered invalid-parameter`);
  }
  throw new Error(`${COMPONENT}: "${id}" answered ${JSON.stringify(reply ?? null)}`);
}

// The members of the W3C GamepadEffectParameters in the order the browser
// reads them (a WebIDL dictionary's, alphabetical), and the magnitudes each
// effect type uses, which must lie in 0..1.
const EFFECT_MEMBERS = ["duration", "leftTrigger", "rightTrigger", "startDelay", "strongMagnitude", "weakMagnitude"];
const TIMES = new Set(["duration", "startDelay"]);
const MAGNITUDES = {
  "dual-rumble": ["strongMagnitude", "weakMagnitude"],
  "trigger-rumble": ["strongMagnitude", "weakMagnitude", "leftTrigger", "rightTrigger"],
};

// A WebIDL number: what Number() makes of it, but no BigInt or Symbol.
const toNumber = (v) => (typeof v === "bigint" || typeof v === "symbol" ? NaN : Number(v));

// Checks a playEffect() call as the browser does before it plays anything
// and returns the effect's parameters in the order "play-effect" sends them;
// throws a TypeError naming what is wrong. Only what passes reaches the
// module, so its "invalid-parameter" means what it says.
function effectParameters(type, params) {
  if (typeof type === "symbol" || !isEffectType(String(type))) {
    const what = typeof type === "symbol" ? "a symbol" : JSON.stringify(String(type));
    throw new TypeError(`${COMPONENT}: playEffect: ${what} is not an effect type (${EFFECT_TYPES.map((e) => `"${e}"`).join(" or ")})`);
  }
  const name = String(type);
  if (params !== undefined && params !== null && typeof params !== "object" && typeof params !== "function") {
    throw new TypeError(`${COMPONENT}: playEffect: the effect parameters are not an object`);
  }
  const v = {};
  for (const member of EFFECT_MEMBERS) {
    const given = params === undefined || params === null ? undefined : params[member];
    // Left out counts as 0, as in the browser.
    v[member] = given === undefined ? 0 : toNumber(given);
    if (!Number.isFinite(v[member])) {
      const what = TIMES.has(member) ? "a finite number of milliseconds" : "a finite number from 0 to 1";
      throw new TypeError(`${COMPONENT}: playEffect: ${member} must be ${what}, not ${String(v[member])}`);
    }
  }
  for (const member of MAGNITUDES[name]) {
    if (v[member] < 0 || v[member] > 1) {
      throw new TypeError(`${COMPONENT}: playEffect: ${member} must be from 0 to 1, not ${v[member]}`);
    }
  }
  // A "dual-rumble" has no trigger motors: their members, which the browser
  // ignores for it, go as 0, so they cannot make the module refuse it.
  const triggers = name === "trigger-rumble" ? [v.leftTrigger, v.rightTrigger] : [0, 0];
  return [name, v.duration, v.startDelay, v.strongMagnitude, v.weakMagnitude, ...triggers];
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
  const list = Object.freeze(effects.slice());
  return Object.freeze({
    effects: list,
    type: "dual-rumble",
    playEffect(type, params) {
      let checked;
      try {
        checked = effectParameters(type, params);
      } catch (e) {
        return Promise.reject(e);
      }
      // As in the browser: the parameters first, then whether the pad is
      // still there, then whether its motors play this type.
      if (link.live && !list.includes(checked[0])) {
        return Promise.reject(
          new DOMException(`${COMPONENT}: gamepad ${index} cannot play "${checked[0]}" (it plays ${list.map((e) => `"${e}"`).join(", ")})`, "NotSupportedError"),
        );
      }
      return send("play-effect", [index, ...checked]);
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

// What the browser's own navigator.getGamepads() answers now; [] when it
// has none or refuses (a page not allowed to use gamepads).
function browserGamepads(nav) {
  try {
    const pads = typeof nav?.getGamepads === "function" ? nav.getGamepads() : null;
    return pads && typeof pads.length === "number" ? pads : [];
  } catch {
    return [];
  }
}

// While a connection is installed, the browser's own gamepad events are held
// back: they would name pads that navigator.getGamepads() no longer shows.
// Listeners on window run in the order they were added, whatever their
// phase, so the one that holds them back is added as this file loads,
// before the game's own. It lets through the events the companion sends.
const holding = new Set();
const ownEvents = new WeakSet();
function holdBrowserEvent(event) {
  if (holding.size === 0 || ownEvents.has(event)) return;
  event.stopImmediatePropagation();
  for (const hold of holding) hold(event);
}
if (typeof globalThis.addEventListener === "function") {
  for (const type of EVENT_TYPES) globalThis.addEventListener(type, holdBrowserEvent, true);
}

// An event for a pad of the browser's own, as the browser would send it.
function browserGamepadEvent(type, gamepad) {
  try {
    return new GamepadEvent(type, { gamepad });
  } catch {
    return makeGamepadEvent(type, gamepad);
  }
}

export function connectGamepads(transport, options = {}) {
  const schedule = options.schedule ?? defaultSchedule;
  const now = options.now ?? defaultNow;

  // Indexed by the pads' "index"; null where no pad is connected. As many
  // places as the browser's own getGamepads() has, and at least four, so
  // code that tests pads[3] === null finds what it expects.
  const slots = new Array(Math.max(MIN_SLOTS, browserGamepads(globalThis.navigator).length)).fill(null);
  // Beside each snapshot, what it was made from and the pad's actuator.
  const entries = [];
  const events = new EventTarget();
  // "starting" until init answers, then "running" or "failed"; "closed" ends all.
  let state = "starting";
  let installed = null;

  function emit(type, gamepad) {
    events.dispatchEvent(makeGamepadEvent(type, gamepad));
    if (installed) {
      const event = makeGamepadEvent(type, gamepad);
      ownEvents.add(event);
      installed.target.dispatchEvent(event);
    }
  }

  // Takes one checked report entry in, with its buttons read; returns the
  // pad's snapshot when the pad is new to the page.
  function applyPad(raw, buttons, timestamp) {
    const index = raw.index;
    const kind = kindOf(raw);
    const effects = raw.vibrationEffects ?? NO_EFFECTS;
    let entry = entries[index] ?? null;
    const arrived = entry === null;
    let changed = arrived;
    if (arrived) {
      entry = { name: null, vendorId: undefined, productId: undefined, kind: null, id: "", effects: null, actuator: null, link: { live: true }, snapshot: null };
      entries[index] = entry;
    }
    if (arrived || entry.name !== raw.id || entry.vendorId !== raw.vendorId || entry.productId !== raw.productId || entry.kind !== kind) {
      entry.name = raw.id;
      entry.vendorId = raw.vendorId;
      entry.productId = raw.productId;
      entry.kind = kind;
      entry.id = browserId(raw.id, raw.vendorId, raw.productId, kind === GAMEPAD);
      changed = true;
    }
    if (arrived || !sameList(entry.effects, effects)) {
      entry.effects = effects;
      entry.actuator = effects.length === 0 ? null : makeActuator(transport, index, effects, entry.link);
      changed = true;
    }
    if (!changed && sameInputs(entry.snapshot, raw.axes, buttons, raw.buttons.length)) return null;
    entry.snapshot = makeSnapshot(index, entry.id, kind, raw.axes, buttons, entry.actuator, timestamp);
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

  let unlisten = transport.listen((id, params) => {
    if (state !== "running") return;
    if (id === "input-update") applyReport(params);
    else if (id === "gamepad-disconnected") applyDisconnect(params);
  });
  function stopListening() {
    if (typeof unlisten === "function") unlisten();
    unlisten = null;
  }

  function frame() {
    if (state !== "running") return;
    transport.post("poll-gamepad-state");
    schedule(frame);
  }

  // GameInput could not be started: the page gets back what the browser
  // gave it, its own getGamepads() and events, and nothing more is sent.
  function giveBack() {
    if (state === "closed") return;
    state = "failed";
    const wasInstalled = installed !== null;
    uninstall();
    stopListening();
    console.warn(
      `[${COMPONENT}] GameInput could not be started; ` +
        (wasInstalled ? "navigator.getGamepads() and the gamepad events are the browser's own again" : "no gamepads come from the module"),
    );
  }

  // The executor runs at once, so "init" leaves before connectGamepads returns.
  // [true] asks for extended reports (vendor, product, effects, and every
  // kind of controller beside the gamepads); a module
  // that does not know the parameter sends plain ones, which work as well.
  const ready = new Promise((resolve) => resolve(transport.request("init", [true])))
    .then((reply) => {
      if (!reply || reply.isOk !== true) {
        throw new Error(
          `${COMPONENT}: "init" answered isOk ${reply ? String(reply.isOk) : "(no reply)"}; ` +
            "GameInput could not be started, so no gamepads will be reported",
        );
      }
      if (state !== "starting") return;
      state = "running";
      schedule(frame);
    })
    .catch((e) => {
      giveBack();
      throw e;
    });

  function getGamepads() {
    return slots.slice();
  }

  function install() {
    if (installed || state === "closed" || state === "failed") return;
    const target = globalThis;
    const nav = target.navigator;
    // The indices the browser announced while held back, to be announced
    // again when its pads come back.
    const held = new Set();
    const hold = (event) => {
      const index = event.gamepad?.index;
      if (event.type === "gamepadconnected") held.add(index);
      else held.delete(index);
    };
    holding.add(hold);
    installed = {
      target,
      nav,
      own: Object.getOwnPropertyDescriptor(nav, "getGamepads"),
      held,
      hold,
    };
    Object.defineProperty(nav, "getGamepads", {
      value: getGamepads,
      configurable: true,
      writable: true,
    });
  }

  function uninstall() {
    if (!installed) return;
    const { target, nav, own, held, hold } = installed;
    installed = null;
    if (own) Object.defineProperty(nav, "getGamepads", own);
    else delete nav.getGamepads;
    holding.delete(hold);
    // The browser's pads that arrived meanwhile are announced now, as the
    // browser would have, with the browser's own Gamepad objects.
    const pads = held.size ? browserGamepads(nav) : [];
    for (const index of held) {
      const pad = pads[index];
      if (pad) target.dispatchEvent(browserGamepadEvent("gamepadconnected", pad));
    }
  }

  function close() {
    state = "closed";
    for (const entry of entries) if (entry) entry.link.live = false;
    uninstall();
    stopListening();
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
