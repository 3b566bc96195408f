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
// axes and buttons), their kind in zarvelKind; a gamepad's button labels
// come in zarvelLabels. A pad with motion sensors has `pose`, shaped as the
// W3C gamepad extension's GamepadPose, and in frame reports zarvelRotation,
// every turn since it connected.
//
// No dependencies, no build step: import it as an ES module. One file, so
// that it drops into a page as it is; its sections, each using only those
// above it: reading reports, snapshots, effects, events and listeners, the
// browser's navigator, the connection.

const COMPONENT = "zarvel-gameinput";

// ---- Reading reports ----

// A report's gamepad carries the 16 buttons of a GameInput gamepad reading;
// a module that reads the guide button adds the standard mapping's 17th,
// the home button, and a pad with paddles has them after it, as buttons 17
// to 20 (the browser's order for an Elite pad). A module from before the
// home button sends 16, and the companion adds the home button, never
// pressed.
const REPORTED_BUTTONS = 16;
const WITH_HOME = 17;
const WITH_PADDLES = 21;
const AXIS_COUNT = 4;
// The kinds of controller an extended report names, and how many axes and
// buttons a report gives each: fixed layouts, and for any other controller
// (a plain joystick) what it has, up to the module's caps. A pad without a
// kind (a plain report, or a module from before the kinds) is a gamepad.
const GAMEPAD = "gamepad";
// A copy of the module's layouts (gameinput/report_layouts.h), on purpose: the page is JavaScript.
const LAYOUTS = {
  [GAMEPAD]: { axes: AXIS_COUNT, buttons: [REPORTED_BUTTONS, WITH_HOME, WITH_PADDLES], exact: true },
  "racing-wheel": { axes: 5, buttons: [14], exact: true },
  "flight-stick": { axes: 5, buttons: [10], exact: true },
  "arcade-stick": { axes: 0, buttons: [14], exact: true },
  controller: { axes: 16, buttons: [32], exact: false },
};

// Button snapshots are immutable, so the two states nearly every button is
// in are shared, and a button that did not change keeps its object: a
// report then costs little more than its JSON.parse.
const RELEASED = Object.freeze({ pressed: false, touched: false, value: 0 });
const HELD = Object.freeze({ pressed: true, touched: true, value: 1 });

// Chrome gives Sony's pads an 18th button (the touchpad) and Nintendo's one
// (capture), and engines that pick a layout by vendor read the sticks after
// it, so these pads get it too, never pressed: GameInput has neither. A pad
// with paddles has its own buttons there, so it gets none.
const EXTRA_BUTTON_VENDORS = new Set([0x054c, 0x057e]);
const HOME_ONLY = Object.freeze([RELEASED]);
const HOME_AND_EXTRA = Object.freeze([RELEASED, RELEASED]);
const EXTRA_ONLY = HOME_ONLY;
const NO_BUTTONS = Object.freeze([]);
// The effects a report may list for a pad's motors.
const EFFECT_TYPES = ["dual-rumble", "trigger-rumble"];
const isEffectType = (e) => EFFECT_TYPES.includes(e);

const isUint16 = (v) => Number.isInteger(v) && v >= 0 && v <= 0xffff;
// The highest index a report may give a pad. The module gives each pad the
// lowest free index, so this is far above any real one, and it keeps a
// report from making getGamepads() an array of millions.
const MAX_INDEX = 1023;
const isTime = (v) => typeof v === "number" && Number.isFinite(v);

// The kind of a pad object of a report.
const kindOf = (raw) => raw.kind ?? GAMEPAD;

// The module writes a NaN or an infinite value as null: that control (or
// value of a motion sensor) shows 0 and the rest of the report stands, so
// one pad's faulty sensor freezes no pad. readValue gives a button's value
// so, undefined for what is no value; readNumbers puts the 0 in place in
// an array (fresh from JSON.parse, the companion's own) of axes or of a
// sensor's values and says whether every item is a number. Numbers are
// tested first: they are what reports hold.
const readValue = (v) => (typeof v === "number" ? v : v === null ? 0 : undefined);
function readNumbers(list) {
  for (let i = 0; i < list.length; i++) {
    if (typeof list[i] === "number") continue;
    if (list[i] !== null) return false;
    list[i] = 0;
  }
  return true;
}

// A sensor's values in a report's "motion": `count` numbers, or null for a
// sensor the pad lacks.
const isSensor = (v, count) => v === null || (Array.isArray(v) && v.length === count && readNumbers(v));

// A pad's "motion": null for a poll whose sensors could not be read, else
// its sensors' values in GameInput's units and axes, and in frame reports
// the radians turned since the last report and whether some were lost.
function isMotion(m) {
  if (m === null) return true;
  if (typeof m !== "object" || Array.isArray(m)) return false;
  if (!isSensor(m.acceleration, 3) || !isSensor(m.angularVelocity, 3) || !isSensor(m.orientation, 4)) return false;
  if (m.rotation !== undefined && !isSensor(m.rotation, 3)) return false;
  return m.rotationLost === undefined || typeof m.rotationLost === "boolean";
}

// Checks one pad object of a report, all but its buttons' contents, which
// readButtons checks as it reads them; false when it is not shaped as one.
// The object is fresh from JSON.parse, so its arrays can be kept.
function isPad(raw) {
  if (raw === null || typeof raw !== "object") return false;
  if (!Number.isInteger(raw.index) || raw.index < 0 || raw.index > MAX_INDEX) return false;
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
  if (layout.exact ? axes.length !== layout.axes || !layout.buttons.includes(buttons.length) : axes.length > layout.axes || buttons.length > layout.buttons[0]) {
    return false;
  }
  if (!readNumbers(axes)) return false;
  // A gamepad's labels, one text per reported button; a module from before
  // them sends none. Other kinds have none: what they might carry is not read.
  if (raw.labels !== undefined && layout === LAYOUTS[GAMEPAD]) {
    const { labels } = raw;
    if (!Array.isArray(labels) || labels.length !== buttons.length) return false;
    for (let i = 0; i < labels.length; i++) if (typeof labels[i] !== "string") return false;
  }
  // Reports from before vibration carry no list at all: the same as none.
  if (vibrationEffects !== undefined) {
    if (!Array.isArray(vibrationEffects)) return false;
    for (let i = 0; i < vibrationEffects.length; i++) if (!isEffectType(vibrationEffects[i])) return false;
  }
  // Only a pad with motion sensors has "motion".
  return raw.motion === undefined || isMotion(raw.motion);
}

// Object.is for numbers, cheaper where they differ or are not zero.
const same = (a, b) => a === b && (a !== 0 || 1 / a === 1 / b);

function buttonSnapshot(pressed, value, before) {
  if (!pressed && value === 0 && 1 / value > 0) return RELEASED;
  if (pressed && value === 1) return HELD;
  if (before !== undefined && before.pressed === pressed && same(before.value, value)) return before;
  return Object.freeze({ pressed, touched: pressed || value !== 0, value });
}

// The buttons a pad shows after the `reported` ones. The one place that
// decides it: a gamepad has the standard mapping's home button (added when
// the report has none) and Sony's and Nintendo's pads the 18th Chrome gives
// them (unless paddles take its place); every other kind shows only its
// own, as Chrome shows a controller it has no mapping for.
function addedButtons(kind, vendorId, reported) {
  if (kind !== GAMEPAD || reported >= WITH_PADDLES) return NO_BUTTONS;
  const extra = EXTRA_BUTTON_VENDORS.has(vendorId);
  if (reported >= WITH_HOME) return extra ? EXTRA_ONLY : NO_BUTTONS;
  return extra ? HOME_AND_EXTRA : HOME_ONLY;
}

// What changed from one state of a pad to the next, gathered while the
// next is read: the indices of the axes whose value changed, of the buttons
// whose value changed (a digital press too) and of those pressed and
// released. One gatherer serves every state in turn; done() hands out its
// lists, or null when nothing changed. An index one state lacks counts as at
// rest there. No pad has more than 32 buttons or axes, so each list is
// gathered as the bits of a number, and the frozen list of each set of
// indices is made once and shared by every event that has it.
const NO_INDICES = Object.freeze([]);
const indexLists = new Map([[0, NO_INDICES]]);
const MAX_INDEX_LISTS = 4096;
function indexList(bits) {
  let list = indexLists.get(bits);
  if (list === undefined) {
    const indices = [];
    for (let i = 0; i < 32; i++) if (bits & (1 << i)) indices.push(i);
    list = Object.freeze(indices);
    if (indexLists.size < MAX_INDEX_LISTS) indexLists.set(bits, list);
  }
  return list;
}
const gathered = {
  axes: 0,
  values: 0,
  pressed: 0,
  released: 0,
  axis(i, after, before) {
    if (after !== before) this.axes |= 1 << i;
  },
  button(i, after, before) {
    if (after.value !== before.value) this.values |= 1 << i;
    if (after.pressed !== before.pressed) {
      if (after.pressed) this.pressed |= 1 << i;
      else this.released |= 1 << i;
    }
  },
  done() {
    const { axes, values, pressed, released } = this;
    this.axes = this.values = this.pressed = this.released = 0;
    if ((axes | values | pressed | released) === 0) return null;
    return {
      axesChanged: indexList(axes),
      buttonsValueChanged: indexList(values),
      buttonsPressed: indexList(pressed),
      buttonsReleased: indexList(released),
      // Set when the change is dispatched.
      gamepad: null,
      framesLost: false,
    };
  },
};

// The reported buttons as button snapshots, reusing those of `old` that did
// not change, then the `added` ones. Null when one is not a button. Filled
// in order, not preallocated: a packed array freezes faster. With `changes`
// (the gatherer), what differs from `old` is noted.
function readButtons(raw, old, added, changes = null) {
  const buttons = [];
  for (let i = 0; i < raw.length; i++) {
    const b = raw[i];
    if (b === null || typeof b !== "object") return null;
    const { pressed } = b;
    const value = readValue(b.value);
    if (typeof pressed !== "boolean" || value === undefined) return null;
    const before = i < old.length ? old[i] : RELEASED;
    const button = buttonSnapshot(pressed, value, before);
    buttons.push(button);
    if (changes !== null && button !== before) changes.button(i, button, before);
  }
  for (let i = 0; i < added.length; i++) buttons.push(added[i]);
  if (changes !== null) {
    for (let i = raw.length; i < Math.max(buttons.length, old.length); i++) {
      const button = buttons[i] ?? RELEASED;
      const before = old[i] ?? RELEASED;
      if (button !== before) changes.button(i, button, before);
    }
  }
  return buttons;
}

// Notes which of `axes` differ from `old` (one of them checked already).
function compareAxes(axes, old, changes) {
  for (let i = 0; i < Math.max(axes.length, old.length); i++) changes.axis(i, i < axes.length ? axes[i] : 0, i < old.length ? old[i] : 0);
}

// The input frames of one checked pad object of a frame report, oldest
// first, each {axes, buttons, timestamp, changes} with its buttons read as
// the pad's are (the same number, shared where unchanged, the same added
// ones after them) and what it changed from the state before it (`before`,
// then each frame); null when they are not shaped so.
function readFrames(raw, before, added) {
  const { frames, timestamp, framesLost } = raw;
  if (!Array.isArray(frames) || !isTime(timestamp) || typeof framesLost !== "boolean") return null;
  let last = before;
  for (let f = 0; f < frames.length; f++) {
    const frame = frames[f];
    if (frame === null || typeof frame !== "object" || !isTime(frame.timestamp)) return null;
    const { axes, buttons } = frame;
    if (!Array.isArray(axes) || axes.length !== raw.axes.length || !Array.isArray(buttons) || buttons.length !== raw.buttons.length) return null;
    if (!readNumbers(axes)) return null;
    compareAxes(axes, last.axes, gathered);
    const b = readButtons(buttons, last.buttons, added, gathered);
    const changes = gathered.done();
    if (b === null) return null;
    // The parsed object is the companion's own: it takes what was read.
    frame.buttons = b;
    frame.changes = changes;
    last = frame;
  }
  return frames;
}

// Where a pad new in a report starts from.
const NO_AXES = Object.freeze([]);
const NOTHING_BEFORE = Object.freeze({ axes: NO_AXES, buttons: NO_BUTTONS });

// The number of the last report that gave each index, so that an index
// given twice is found with one look per pad.
const indexSeen = new Array(MAX_INDEX + 1).fill(0);
let reportNumber = 0;

// Parses the "data" text of an input-update. Returns the checked pad
// objects with their buttons read (`before(index)` gives a pad's current
// snapshot, or null), or a reason why the whole report has to be skipped.
// With `withFrames` it also gives what each pad's current state changed
// from the state before it; a report that has "now" (a frame report) then
// gives each pad's frames too, and that clock; one without (a module from
// before frames) gives none.
function parseReport(text, before, withFrames) {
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
  const clock = withFrames ? doc.now : undefined;
  if (clock !== undefined && !isTime(clock)) return { error: '"now" is not a time' };
  const pads = doc.gamepads;
  const buttons = [];
  const frames = clock === undefined ? null : [];
  const changes = withFrames ? [] : null;
  const number = ++reportNumber;
  for (let k = 0; k < pads.length; k++) {
    const raw = pads[k];
    let read = null;
    if (isPad(raw)) {
      const added = addedButtons(kindOf(raw), raw.vendorId, raw.buttons.length);
      let last = before(raw.index) ?? NOTHING_BEFORE;
      if (frames !== null) {
        const padFrames = readFrames(raw, last, added);
        if (padFrames === null) return { error: `the frames of gamepad ${raw.index} are malformed` };
        frames.push(padFrames);
        if (padFrames.length > 0) last = padFrames[padFrames.length - 1];
      }
      if (changes === null) {
        read = readButtons(raw.buttons, last.buttons, added);
      } else {
        compareAxes(raw.axes, last.axes, gathered);
        read = readButtons(raw.buttons, last.buttons, added, gathered);
        changes.push(gathered.done());
      }
    }
    if (read === null) return { error: "a gamepad entry is malformed" };
    // Two entries for one index would leave it unclear which one to keep.
    if (indexSeen[raw.index] === number) return { error: `index ${raw.index} appears twice` };
    indexSeen[raw.index] = number;
    buttons.push(read);
  }
  return { pads, buttons, frames, changes, clock };
}

// ---- Snapshots ----

// What the browser calls a pad that gives no name.
const UNNAMED = "Unknown Gamepad";
const hex4 = (v) => v.toString(16).padStart(4, "0");

// The id as Chrome writes it, so that code which picks a layout from vendor
// and product finds them where it looks: "STANDARD GAMEPAD" only for a pad
// with the standard mapping, as Chrome has it.
function browserId(name, vendorId, productId, standard) {
  const shown = name === "" ? UNNAMED : name;
  if (vendorId === undefined) return shown;
  return `${shown} (${standard ? "STANDARD GAMEPAD " : ""}Vendor: ${hex4(vendorId)} Product: ${hex4(productId)})`;
}

// What the labels of a gamepad's two lower face buttons (0, the bottom one,
// and 1, the right one) say about the pad's family, so that a game can pick
// its set of prompt icons.
const FACE_STYLES = [
  ["A", "B", "xbox"],
  ["Cross", undefined, "playstation"],
  ["B", "A", "nintendo"],
];

// Labels of as many buttons, all unknown: shared, one frozen array a length.
const blankLabels = [];
function noLabels(count) {
  return (blankLabels[count] ??= Object.freeze(Array(count).fill("")));
}

// A gamepad's labels as the pad shows them: the report's, then "" for each
// button the companion adds.
function padLabels(reported, count) {
  if (reported === undefined) return noLabels(count);
  const labels = reported.slice();
  while (labels.length < count) labels.push("");
  return Object.freeze(labels);
}

function faceStyle(labels) {
  for (const [bottom, right, style] of FACE_STYLES) {
    if (labels[0] === bottom && (right === undefined || labels[1] === right)) return style;
  }
  return "";
}

const NO_LABELS = noLabels(0);

// Lists of effects or labels compared item by item.
function sameList(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

const sameLabels = (a, b) => a === b || (a !== undefined && b !== undefined && sameList(a, b));

// Whether a snapshot already shows these axes and the `reported` buttons
// (read by readButtons, so an unchanged button is the very same object).
// The buttons a gamepad has after them depend on the vendor, which takePad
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

// A frozen copy of a report's axes. JSON.parse gives an array of doubles,
// which freezing turns into one of boxed numbers in place, at about twice
// the cost of a copy made as an array of any values from the start.
function frozenAxes(axes) {
  const copy = [undefined];
  copy.pop();
  for (let i = 0; i < axes.length; i++) copy.push(axes[i]);
  return Object.freeze(copy);
}

// Standard gravity: GameInput gives acceleration in g, the W3C pose in m/s².
const STANDARD_GRAVITY = 9.80665;

// A pad's motion as the W3C gamepad extension's GamepadPose: its angular
// velocity (rad/s), its acceleration (m/s², gravity included, as GameInput
// measures it) and its orientation (x, y, z, w), each a Float32Array in
// GameInput's axes (X to the pad's right, Y out of its face, Z out of its
// bottom edge, toward the player), or null for a sensor it lacks; no
// position. Frozen; its arrays, which no one can freeze, are its own.
function makePose(motion) {
  const a = motion.acceleration;
  const w = motion.angularVelocity;
  const q = motion.orientation;
  return Object.freeze({
    hasOrientation: q !== null,
    hasPosition: false,
    position: null,
    linearVelocity: null,
    linearAcceleration: a === null ? null : Float32Array.of(a[0] * STANDARD_GRAVITY, a[1] * STANDARD_GRAVITY, a[2] * STANDARD_GRAVITY),
    angularVelocity: w === null ? null : Float32Array.of(w[0], w[1], w[2]),
    angularAcceleration: null,
    orientation: q === null ? null : Float32Array.of(q[1], q[2], q[3], q[0]),
  });
}

// Whether two reports' sensors say the same, so the pose stays.
function sameSensor(a, b) {
  if (a === null || b === null) return a === b;
  for (let i = 0; i < a.length; i++) if (!same(a[i], b[i])) return false;
  return true;
}
const sameSensors = (a, b) =>
  sameSensor(a.acceleration, b.acceleration) && sameSensor(a.angularVelocity, b.angularVelocity) && sameSensor(a.orientation, b.orientation);

// The sum of a pad's turns, frozen: `turned` (null before any) plus this
// report's rotation, or the very same when it turned by nothing.
function addRotation(turned, rotation) {
  if (turned !== null && rotation[0] === 0 && rotation[1] === 0 && rotation[2] === 0) return turned;
  const [x, y, z] = turned ?? [0, 0, 0];
  return Object.freeze([x + rotation[0], y + rotation[1], z + rotation[2]]);
}

// A frozen object shaped like the W3C Gamepad, with what no browser's
// Gamepad has under names of our own (zarvel...): the kind of controller and
// the buttons' labels, from the pad's entry, and its motion as given. Frozen,
// so that a reference the game keeps always shows the state it was handed.
function makeSnapshot(index, entry, axes, buttons, timestamp, pose, rotation, rotationLost) {
  return Object.freeze({
    id: entry.id,
    index,
    connected: true,
    timestamp,
    mapping: entry.kind === GAMEPAD ? "standard" : "",
    axes: frozenAxes(axes),
    buttons: Object.freeze(buttons),
    vibrationActuator: entry.effects.length === 0 ? null : entry.actuator,
    pose,
    zarvelKind: entry.kind,
    zarvelLabels: entry.labels,
    zarvelFaceStyle: entry.faceStyle,
    zarvelRotation: rotation,
    zarvelRotationLost: rotationLost,
  });
}

const departed = (snapshot) => Object.freeze({ ...snapshot, connected: false });

// ---- Effects ----

// The effects of a pad whose report lists none (or, from before vibration, no list).
const NO_EFFECTS = Object.freeze([]);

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
    // WebIDL converts a member to a double as Number() does, but refuses a
    // BigInt or a symbol, which Number() would take or throw for.
    if (typeof given === "bigint" || typeof given === "symbol") {
      throw new TypeError(`${COMPONENT}: playEffect: ${member} must be a number, not a ${typeof given === "bigint" ? "BigInt" : "symbol"}`);
    }
    // Left out counts as 0, as in the browser.
    v[member] = given === undefined ? 0 : Number(given);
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
// snapshot of that pad, plays what the pad's latest report lists (`link`
// holds that list, frozen) and stops working once the pad has left, so an
// old reference never rumbles a pad that later takes the same index.
function makeActuator(transport, index, link) {
  const gone = () => Promise.reject(new DOMException(`${COMPONENT}: gamepad ${index} is no longer connected`, "InvalidStateError"));
  const send = (id, params) => new Promise((resolve) => resolve(transport.request(id, params))).then((reply) => effectResult(id, reply));
  return Object.freeze({
    get effects() {
      return link.effects;
    },
    type: "dual-rumble",
    // The browser's order, whatever else is wrong as well: the type and the
    // parameters first, then whether the pad is still there, then whether
    // its motors play the type.
    playEffect(type, params) {
      let checked;
      try {
        checked = effectParameters(type, params);
      } catch (e) {
        return Promise.reject(e);
      }
      if (!link.live) return gone();
      const list = link.effects;
      if (!list.includes(checked[0])) {
        const plays = list.length === 0 ? "none now" : list.map((e) => `"${e}"`).join(", ");
        return Promise.reject(new DOMException(`${COMPONENT}: gamepad ${index} cannot play "${checked[0]}" (it plays ${plays})`, "NotSupportedError"));
      }
      return send("play-effect", [index, ...checked]);
    },
    reset() {
      return link.live ? send("reset-effects", [index]) : gone();
    },
  });
}

// ---- Events and listeners ----

// Every input frame of a pad, in order, when the page asks for frame
// reports: the name of the browser's own event for it, which Chromium has
// behind its GamepadRawInputChangeEvent feature.
const RAW_INPUT = "gamepadrawinputchanged";
const NativeRawInputEvent = typeof GamepadRawInputChangeEvent === "function" ? GamepadRawInputChangeEvent : null;
const EVENT_TYPES = ["gamepadconnected", "gamepaddisconnected", RAW_INPUT];

// The companion's events carry its snapshots, which the browser's
// GamepadEvent constructor refuses (it takes only its own Gamepad objects),
// so they are subclasses of it that carry the snapshot themselves; outside
// a browser, of Event. A listener that calls stopImmediatePropagation on one
// stops the connection's later listeners too (below).
const EventBase = typeof GamepadEvent === "function" ? GamepadEvent : Event;
const stopped = new WeakSet();

class SnapshotEvent extends EventBase {
  #gamepad;
  constructor(type, gamepad) {
    super(type);
    this.#gamepad = gamepad;
  }
  get gamepad() {
    return this.#gamepad;
  }
  stopImmediatePropagation() {
    stopped.add(this);
    super.stopImmediatePropagation();
  }
}

// gamepadrawinputchanged: the browser's own GamepadRawInputChangeEvent where
// it has one (so instanceof finds it), otherwise a GamepadEvent, with the
// same members either way; the lists frozen, and whether frames were lost
// before it.
const RawInputEvent = class extends (NativeRawInputEvent ?? EventBase) {
  // One field, the change (its lists, the pad's snapshot and whether frames
  // were lost): each field a DOM event gains costs about as much as another.
  #change;
  constructor(change) {
    super(RAW_INPUT);
    this.#change = change;
  }
  get gamepad() {
    return this.#change.gamepad;
  }
  get axesChanged() {
    return this.#change.axesChanged;
  }
  get buttonsValueChanged() {
    return this.#change.buttonsValueChanged;
  }
  get buttonsPressed() {
    return this.#change.buttonsPressed;
  }
  get buttonsReleased() {
    return this.#change.buttonsReleased;
  }
  get touchesChanged() {
    return NO_INDICES;
  }
  get zarvelFramesLost() {
    return this.#change.framesLost;
  }
  stopImmediatePropagation() {
    stopped.add(this);
    super.stopImmediatePropagation();
  }
};

const rawInputEvent = (change) => new RawInputEvent(change);
const connectedEvent = (snapshot) => new SnapshotEvent("gamepadconnected", snapshot);
const disconnectedEvent = (snapshot) => new SnapshotEvent("gamepaddisconnected", snapshot);

// An exception of a listener goes where the browser reports one thrown in
// an event listener (window's "error" event and the console), and the next
// listener runs.
function reportListenerError(e) {
  if (typeof globalThis.reportError === "function") globalThis.reportError(e);
  else setTimeout(() => {
    throw e;
  });
}

// The listeners of one connection, called as an EventTarget calls them: in
// the order they were added, each once however often it was added with the
// same capture flag, `once` and `signal` honoured, one that throws reported
// and the next one called, none after stopImmediatePropagation, `this` the
// connection. The events are not dispatched, so their `target` stays null:
// a report may bring dozens of them, and the browser's dispatch of each
// would cost more than all the rest the report does.
function listenerList(target) {
  const byType = new Map();
  const captureOf = (options) => (typeof options === "boolean" ? options : options !== null && typeof options === "object" && Boolean(options.capture));
  function remove(type, callback, capture) {
    const list = byType.get(type);
    const k = list === undefined ? -1 : list.findIndex((l) => l.callback === callback && l.capture === capture);
    if (k < 0) return;
    list[k].removed = true;
    // A new array, so that a call in progress keeps going through the one
    // it started with, as a dispatch does.
    byType.set(type, list.filter((_, j) => j !== k));
  }
  return {
    add(type, callback, options) {
      if (callback === null || callback === undefined) return;
      if (typeof callback !== "function" && typeof callback !== "object") {
        throw new TypeError(`${COMPONENT}: addEventListener: the listener is not a function or an object`);
      }
      const key = String(type);
      const capture = captureOf(options);
      const asObject = options !== null && typeof options === "object";
      const signal = asObject ? options.signal : undefined;
      if (signal?.aborted) return;
      const list = byType.get(key) ?? [];
      if (list.some((l) => l.callback === callback && l.capture === capture)) return;
      byType.set(key, [...list, { callback, capture, once: asObject && Boolean(options.once), removed: false }]);
      signal?.addEventListener("abort", () => remove(key, callback, capture), { once: true });
    },
    remove(type, callback, options) {
      remove(String(type), callback, captureOf(options));
    },
    call(type, event) {
      const list = byType.get(type);
      if (list === undefined) return;
      for (let k = 0; k < list.length; k++) {
        const l = list[k];
        if (l.removed) continue;
        if (l.once) remove(type, l.callback, l.capture);
        try {
          if (typeof l.callback === "function") l.callback.call(target, event);
          else l.callback.handleEvent(event);
        } catch (e) {
          reportListenerError(e);
        }
        if (stopped.has(event)) return;
      }
    },
  };
}

// ---- The browser's navigator ----

// The browser's getGamepads() has at least this many places.
const MIN_SLOTS = 4;

// The pads the browser's own navigator.getGamepads() shows now; none when
// it has none or refuses (a permissions policy that blocks gamepads makes
// Chromium throw a SecurityError).
function browserGamepads(nav) {
  try {
    const pads = typeof nav?.getGamepads === "function" ? nav.getGamepads() : null;
    return pads && typeof pads.length === "number" ? Array.from(pads).filter(Boolean) : [];
  } catch {
    return [];
  }
}

// How many places the browser's own getGamepads() has, 0 when it refuses.
function browserSlots(nav) {
  try {
    const pads = typeof nav?.getGamepads === "function" ? nav.getGamepads() : null;
    return pads && typeof pads.length === "number" ? pads.length : 0;
  } catch {
    return 0;
  }
}

// A gamepad event for the browser's own pads (at the switch to the module's
// and back): a GamepadEvent with the browser's own Gamepad, or, for what
// its constructor refuses, one that carries it as the companion's do.
function browserPadEvent(type, gamepad) {
  try {
    return new GamepadEvent(type, { gamepad });
  } catch {
    return new SnapshotEvent(type, gamepad);
  }
}

// While a connection's pads are behind navigator.getGamepads(), the
// browser's own gamepad events are held back: they would name pads that
// navigator.getGamepads() no longer shows. Listeners on window run in the
// order they were added, whatever their phase, so the one that holds them
// back is added as this file loads, before the game's own. It lets through
// the events the companion sends.
const holding = new Set();
const ownEvents = new WeakSet();
function holdBrowserEvent(event) {
  if (holding.size === 0 || ownEvents.has(event)) return;
  event.stopImmediatePropagation();
}
if (typeof globalThis.addEventListener === "function") {
  for (const type of EVENT_TYPES) globalThis.addEventListener(type, holdBrowserEvent, true);
}

// Sends a gamepad event on window, past the hold.
function announce(event) {
  ownEvents.add(event);
  globalThis.dispatchEvent(event);
}

// ---- The connection ----

// How long "init" may go unanswered before the browser's gamepads are kept
// for good; setTimeout waits at most MAX_TIMER ms (a longer one fires at once).
const DEFAULT_INIT_TIMEOUT = 3000;
const MAX_TIMER = 0x7fffffff;

function defaultSchedule(callback) {
  return requestAnimationFrame(callback);
}

function defaultNow() {
  return performance.now();
}

// The frames of each pad of a report from a module before frames.
const NO_FRAMES = Object.freeze([]);

// Any value as text for a message, whatever it is.
function shown(value) {
  try {
    return typeof value === "string" ? JSON.stringify(value) : String(value);
  } catch {
    return `a ${typeof value} that has no text`;
  }
}

// An option that is true or false, false when left out.
function validSwitch(name, value) {
  if (value === undefined || typeof value === "boolean") return value === true;
  const shown = typeof value === "symbol" ? "a symbol" : typeof value === "string" ? JSON.stringify(value) : String(value);
  throw new TypeError(`${COMPONENT}: ${name} must be true or false, not ${shown}`);
}

function validTimeout(value) {
  if (typeof value === "number" && value >= 0) return value;
  const shown = typeof value === "symbol" ? "a symbol" : String(value);
  throw new TypeError(`${COMPONENT}: initTimeout must be a number of milliseconds, 0 or more (Infinity waits for ever), not ${shown}`);
}

export function connectGamepads(transport, options = {}) {
  const schedule = options.schedule ?? defaultSchedule;
  const now = options.now ?? defaultNow;
  const initTimeout = validTimeout(options.initTimeout ?? DEFAULT_INIT_TIMEOUT);
  const inputFrames = validSwitch("inputFrames", options.inputFrames);
  const backgroundInput = validSwitch("backgroundInput", options.backgroundInput);

  // Indexed by the pads' "index"; null where no pad is connected. As many
  // places as the browser's own getGamepads() has, and at least four, so
  // code that tests pads[3] === null finds what it expects.
  const slots = new Array(Math.max(MIN_SLOTS, browserSlots(globalThis.navigator))).fill(null);
  // Beside each snapshot, what it was made from and the pad's actuator.
  const entries = [];
  const connection = {};
  const listeners = listenerList(connection);
  // "starting" until init answers, then "running" or "failed"; "closed" ends all.
  let state = "starting";
  // Whether the page called install(), whether a report has come since
  // "init" succeeded, and, once both are so, what the switch replaced.
  let wanted = false;
  let reported = false;
  let installed = null;
  // The pads window has heard arrive and not yet leave: each one's entry,
  // by index. A listener of the connection may call install() or close()
  // while an event is on its way, and the switch tells window of the pads
  // it finds then; window still hears each pad arrive once, and leave or
  // change only when it heard it arrive.
  const onWindow = new Map();

  // The one place a connection's events about a pad (its entry) leave: its
  // own listeners, and window once its pads are behind
  // navigator.getGamepads(); each gets an event of its own, make(arg).
  // False once a listener has closed the connection.
  function emit(type, make, arg, entry) {
    listeners.call(type, make(arg));
    if (installed) {
      const index = entry.snapshot.index;
      const heard = onWindow.get(index) === entry;
      if (type === "gamepadconnected") {
        if (!heard) {
          onWindow.set(index, entry);
          announce(make(arg));
        }
      } else if (heard) {
        if (type === "gamepaddisconnected") onWindow.delete(index);
        announce(make(arg));
      }
    }
    return state === "running";
  }

  // Takes one checked report entry in, with its buttons read, made at
  // `timestamp`; `framesChanged` when its frames show it changed since the
  // last report; `framed` when it is read as an entry of a frame report.
  // Returns what the report changes of the pad, whose new snapshot (null
  // when it is unchanged) getGamepads() shows only once commit() puts it in
  // place.
  function takePad(raw, buttons, timestamp, framesChanged, framed) {
    const index = raw.index;
    const kind = kindOf(raw);
    const effects = raw.vibrationEffects ?? NO_EFFECTS;
    let entry = entries[index] ?? null;
    const arrived = entry === null;
    let changed = arrived || framesChanged;
    if (arrived) {
      entry = {
        name: null,
        vendorId: undefined,
        productId: undefined,
        kind: null,
        id: "",
        effects: null,
        actuator: null,
        reportedLabels: undefined,
        labels: NO_LABELS,
        faceStyle: "",
        framesLost: false,
        motion: null,
        pose: null,
        rotation: null,
        link: { live: true, effects: null },
        snapshot: null,
      };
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
    // One actuator for as long as the pad stays: a report that changes the
    // pad's effects changes what that one plays. The report's own list is
    // kept for the comparison, unfrozen as the labels are: sameList then
    // sees one kind of array, which keeps it fast.
    if (arrived || !sameList(entry.effects, effects)) {
      entry.effects = effects;
      entry.link.effects = Object.freeze(effects.slice());
      if (effects.length > 0 && entry.actuator === null) entry.actuator = makeActuator(transport, index, entry.link);
      changed = true;
    }
    // Labels are the module's for gamepads only, read once at connection;
    // every report repeats them, so the pad keeps its array while they stay.
    const reportedLabels = kind === GAMEPAD ? raw.labels : undefined;
    if (entry.labels.length !== buttons.length || !sameLabels(entry.reportedLabels, reportedLabels)) {
      entry.reportedLabels = reportedLabels;
      entry.labels = kind === GAMEPAD ? padLabels(reportedLabels, buttons.length) : noLabels(buttons.length);
      entry.faceStyle = faceStyle(entry.labels);
      changed = true;
    }
    // A pad without sensors has no pose; one whose sensors this report
    // could not read (null) keeps its pose and its sum of turns. The sum
    // comes only with frame reports, read as such; a flag of lost turns
    // shows on one snapshot alone.
    const motion = raw.motion;
    let rotationLost = false;
    if (motion === undefined) {
      if (entry.pose !== null || entry.rotation !== null) changed = true;
      entry.motion = entry.pose = entry.rotation = null;
    } else if (motion !== null) {
      if (entry.motion === null || !sameSensors(entry.motion, motion)) {
        entry.pose = makePose(motion);
        changed = true;
      }
      entry.motion = motion;
      const rotation = framed ? (motion.rotation ?? null) : null;
      const turned = rotation === null ? null : addRotation(entry.rotation, rotation);
      if (turned !== entry.rotation) changed = true;
      entry.rotation = turned;
      rotationLost = framed && motion.rotationLost === true;
    }
    const before = entry.snapshot;
    if (rotationLost || before?.zarvelRotationLost) changed = true;
    if (!changed && sameInputs(before, raw.axes, buttons, raw.buttons.length)) return { entry, arrived, before, snapshot: null };
    return { entry, arrived, before, snapshot: makeSnapshot(index, entry, raw.axes, buttons, timestamp, entry.pose, entry.rotation, rotationLost) };
  }

  function commit({ entry, snapshot }) {
    if (snapshot === null) return;
    const index = snapshot.index;
    entry.snapshot = snapshot;
    while (slots.length < index) slots.push(null);
    slots[index] = snapshot;
  }

  const snapshotBefore = (index) => entries[index]?.snapshot ?? null;

  // One gamepadrawinputchanged for a change of the pad (null: none) that
  // leaves it as `after`; false once a listener has closed the connection.
  function emitChange(entry, changes, after) {
    if (changes === null) return true;
    const lost = entry.framesLost;
    entry.framesLost = false;
    changes.gamepad = after;
    changes.framesLost = lost;
    return emit(RAW_INPUT, rawInputEvent, changes, entry);
  }

  // A known pad's gamepadrawinputchanged events for one report: each frame
  // that changed something, oldest first, then its current state. A
  // frame's motion is the one the page had: readings of motion come with
  // the report's current state alone.
  function emitFrames({ entry, before, snapshot }, frames, current, place) {
    for (let f = 0; f < frames.length; f++) {
      const frame = frames[f];
      if (frame.changes === null) continue;
      const shown = makeSnapshot(before.index, entry, frame.axes, frame.buttons, place(frame.timestamp), before.pose, before.zarvelRotation, false);
      if (!emitChange(entry, frame.changes, shown)) return false;
    }
    return snapshot === null || emitChange(entry, current, snapshot);
  }

  // A report is taken in three steps: every pad the page already has gets
  // its gamepadrawinputchanged events while getGamepads() still shows the
  // report before, then getGamepads() shows this one, then the pads new in
  // it are announced. A pad's first state is where its events start from:
  // its gamepadconnected carries it.
  function applyReport(params) {
    const result = parseReport(params ? params.data : undefined, snapshotBefore, inputFrames);
    if (result.error) {
      console.warn(`[${COMPONENT}] skipped an input-update: ${result.error}`);
      return;
    }
    // One time for the whole report: the moment it arrived. A frame
    // report's times are the module's clock in microseconds, placed on the
    // page's clock by how long before the report's "now" they were.
    const arrival = now();
    const { pads, buttons, frames, changes, clock } = result;
    const place = (t) => arrival - (clock - t) / 1000;
    const taken = [];
    for (let k = 0; k < pads.length; k++) {
      const raw = pads[k];
      const padFrames = frames === null ? null : frames[k];
      taken.push(takePad(raw, buttons[k], padFrames === null ? arrival : place(raw.timestamp), padFrames !== null && padFrames.length > 0, padFrames !== null));
      if (padFrames !== null && raw.framesLost) taken[k].entry.framesLost = true;
    }
    if (inputFrames) {
      for (let k = 0; k < taken.length; k++) {
        if (taken[k].arrived || taken[k].snapshot === null) continue;
        if (!emitFrames(taken[k], frames === null ? NO_FRAMES : frames[k], changes[k], place)) return;
      }
    }
    for (let k = 0; k < taken.length; k++) commit(taken[k]);
    reported = true;
    // Listeners run once the whole report is in, so getGamepads() inside
    // them already shows every pad of this poll.
    for (let k = 0; k < taken.length; k++) {
      const { entry, arrived, snapshot } = taken[k];
      if (arrived && !emit("gamepadconnected", connectedEvent, snapshot, entry)) return;
    }
    switchIn();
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
    const gone = departed(known.snapshot);
    emit("gamepaddisconnected", disconnectedEvent, gone, known);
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

  // A poll the transport could not send (a host's passing error) is lost,
  // not polling: the next frame polls again.
  let pollFailed = false;
  function frame() {
    if (state !== "running") return;
    try {
      transport.post("poll-gamepad-state");
    } catch (e) {
      if (!pollFailed) console.warn(`[${COMPONENT}] a "poll-gamepad-state" could not be sent; polling goes on at the next frame (said once):`, e);
      pollFailed = true;
    }
    schedule(frame);
  }

  // The module's pads take the place of the browser's once the page asked
  // for it, "init" succeeded and the first report is in, so that the game
  // goes from the browser's pads straight to the module's: it hears each
  // pad the browser showed leave, then each of the module's arrive.
  function switchIn() {
    if (!wanted || installed || state !== "running" || !reported) return;
    const nav = globalThis.navigator;
    const before = browserGamepads(nav);
    const switched = { nav, own: Object.getOwnPropertyDescriptor(nav, "getGamepads") };
    installed = switched;
    Object.defineProperty(nav, "getGamepads", { value: getGamepads, configurable: true, writable: true });
    holding.add(switched);
    // A listener on window may close() the connection on the way.
    for (const pad of before) {
      if (installed !== switched) return;
      announce(browserPadEvent("gamepaddisconnected", pad));
    }
    for (const pad of slots) {
      if (installed !== switched) return;
      if (pad === null) continue;
      onWindow.set(pad.index, entries[pad.index]);
      announce(new SnapshotEvent("gamepadconnected", pad));
    }
  }

  // The way back, for close(): the browser's getGamepads() and events
  // return, and the game hears the module's pads leave, then each pad the
  // browser shows now arrive, with the browser's own Gamepad objects.
  function switchOut() {
    if (!installed) return;
    const { nav, own } = installed;
    holding.delete(installed);
    installed = null;
    if (own) Object.defineProperty(nav, "getGamepads", own);
    else delete nav.getGamepads;
    const heard = [...onWindow].sort(([a], [b]) => a - b);
    onWindow.clear();
    for (const [, entry] of heard) announce(new SnapshotEvent("gamepaddisconnected", departed(entry.snapshot)));
    for (const pad of browserGamepads(nav)) announce(browserPadEvent("gamepadconnected", pad));
  }

  // "ready" settles once, however the start ends. A rejection nobody
  // awaits is not reported by the browser as well: the console has had the
  // one line that says why.
  let settle;
  const ready = new Promise((resolve, reject) => {
    settle = (error) => {
      settle = () => {};
      if (error) reject(error);
      else resolve();
    };
  });
  ready.catch(() => {});

  // How the start ended: `error` null when "init" answered isOk true. Only
  // the first end counts; one that comes after the time is up is ignored,
  // so the module's pads never appear behind the game's back. Until then
  // the page has had the browser's gamepads all along, so a failed start
  // gives nothing back: it stops, and says why once.
  let timer = null;
  function started(error, warning) {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    if (state === "starting") {
      if (error) {
        state = "failed";
        stopListening();
        console.warn(`[${COMPONENT}] ${warning}`);
      } else {
        state = "running";
        schedule(frame);
        switchIn();
      }
    } else if (state === "failed") {
      return;
    }
    settle(error);
  }

  // [true] asks for extended reports (vendor, product, effects, and every
  // kind of controller beside the gamepads), [true, true] for frame reports
  // (extended, with every input frame since the last poll), and a third true
  // for input while the window does not have the focus; a module that does
  // not know the parameters sends what it has, plain reports or extended
  // ones without frames, which work as well. The executor runs at once, so
  // "init" leaves before connectGamepads returns.
  // Each way "init" can fail is told by its own cause: only an answer of
  // isOk false comes from the module, the others from the way to it.
  const nothing = "so no gamepads come from the module: navigator.getGamepads() and the gamepad events stay the browser's own";
  const initParams = backgroundInput ? [true, inputFrames, true] : inputFrames ? [true, true] : [true];
  new Promise((resolve) => resolve(transport.request("init", initParams))).then(
    (reply) => {
      if (reply && reply.isOk === true) return started(null);
      if (reply && reply.isOk === false) {
        return started(new Error(`${COMPONENT}: "init" answered isOk false; GameInput could not be started, so no gamepads will be reported`), `GameInput could not be started, ${nothing}`);
      }
      const answer = reply !== null && typeof reply === "object" ? `isOk ${shown(reply.isOk)}` : shown(reply);
      started(
        new Error(`${COMPONENT}: "init" answered ${answer}, not the module's isOk true or false, so no gamepads will be reported`),
        `"init" answered ${answer}, which the module never answers (isOk is true or false): the page's transport does not hand on the module's reply as it came, ${nothing}`,
      );
    },
    (e) =>
      started(
        new Error(`${COMPONENT}: the transport's "init" request failed: ${shown(e)}`, { cause: e }),
        `the page's transport failed the "init" request (${shown(e)}), ${nothing}`,
      ),
  );
  if (initTimeout !== Infinity) {
    timer = setTimeout(() => {
      timer = null;
      started(
        new DOMException(`${COMPONENT}: no answer to "init" within ${initTimeout} ms`, "TimeoutError"),
        `no answer to "init" from the host's "${COMPONENT}" component within ${initTimeout} ms, so navigator.getGamepads() and the gamepad events stay the browser's own. ` +
          "Most likely zarvel-gameinput.dll is not in the host application's folder (beside its .exe) or could not be loaded, " +
          `the host has no component named "${COMPONENT}", or the page's transport does not hand on that component's replies.`,
      );
    }, Math.min(initTimeout, MAX_TIMER));
  }

  function getGamepads() {
    return slots.slice();
  }

  function install() {
    if (state === "closed" || state === "failed") return;
    wanted = true;
    switchIn();
  }

  function close() {
    if (state === "closed") return;
    state = "closed";
    wanted = false;
    for (const entry of entries) if (entry) entry.link.live = false;
    switchOut();
    stopListening();
  }

  return Object.assign(connection, {
    ready,
    getGamepads,
    addEventListener: (type, listener, opts) => listeners.add(type, listener, opts),
    removeEventListener: (type, listener, opts) => listeners.remove(type, listener, opts),
    install,
    close,
  });
}
