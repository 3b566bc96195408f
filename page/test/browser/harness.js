// Runs the companion in the page against a scripted stand-in of the module.
// The script is a recording cut into polls (see helpers/recording.mjs): each
// "poll-gamepad-state" the companion posts releases the next poll's
// messages, which the test then delivers with step(). "init" is answered
// with the script's reply; every other request waits in `requests` until the
// test answers it (or the script's `initFails` makes the "init" request
// itself fail with that message, `initThrows` makes it throw one; the error
// is kept as `initError`). Frames and the clock are driven by the
// test, never by the wall clock.
import { connectGamepads } from "../../gamepads.js";

export function scriptedTransport(script) {
  const sent = [];
  const handlers = new Set();
  const released = [];
  const requests = [];
  let next = 0;
  const stand = {
    initError: null,
    sent,
    released,
    handlers,
    requests,
    transport: {
      request(id, params) {
        sent.push(params === undefined ? `request ${id}` : `request ${id} ${JSON.stringify(params)}`);
        if (id === "init") {
          if (script.initThrows) throw (stand.initError = new Error(script.initThrows));
          return script.initFails ? Promise.reject((stand.initError = new Error(script.initFails))) : Promise.resolve(script.initReply);
        }
        return new Promise((resolve) => requests.push({ id, params, resolve }));
      },
      post(id) {
        sent.push(`post ${id}`);
        if (id === "poll-gamepad-state" && next < script.polls.length) released.push(script.polls[next++]);
      },
      listen(handler) {
        handlers.add(handler);
        return () => handlers.delete(handler);
      },
    },
    emit(id, params) {
      for (const h of [...handlers]) h(id, params);
    },
  };
  return stand;
}

const TYPES = ["gamepadconnected", "gamepaddisconnected"];
const RAW_INPUT = "gamepadrawinputchanged";

// A gamepadrawinputchanged event as data: its members, its class, and what
// getGamepads() showed while its listener ran.
function rawEventData(e, frame, seen) {
  return {
    frame,
    type: e.type,
    index: e.gamepad.index,
    timestamp: e.gamepad.timestamp,
    pressed: e.gamepad.buttons.flatMap((b, i) => (b.pressed ? [i] : [])),
    values: e.gamepad.buttons.map((b) => b.value),
    axes: [...e.gamepad.axes],
    axesChanged: e.axesChanged,
    buttonsValueChanged: e.buttonsValueChanged,
    buttonsPressed: e.buttonsPressed,
    buttonsReleased: e.buttonsReleased,
    touchesChanged: e.touchesChanged,
    framesLost: e.zarvelFramesLost,
    native: typeof GamepadRawInputChangeEvent === "function" && e instanceof GamepadRawInputChangeEvent,
    gamepadEvent: e instanceof GamepadEvent,
    frozen: [e.gamepad, e.gamepad.buttons, e.gamepad.axes, e.axesChanged, e.buttonsValueChanged, e.buttonsPressed, e.buttonsReleased, e.touchesChanged].every(Object.isFrozen),
    shown: seen[e.gamepad.index] === e.gamepad,
    seen: seen.map((g) => (g === null ? null : g.timestamp)),
  };
}

// How many places this browser's own getGamepads() has, which the
// companion's getGamepads() keeps.
export const browserSlots = () => navigator.getGamepads().length;
export { rawEventData };

// Starts the companion. Resolves once "init" has been answered either way;
// `readyError` holds the rejection's message, if any, and `readyCause`
// whether its cause is the transport's own error ("own"), what it is
// otherwise, or null. With `inputFrames` it asks for frame reports, and
// `rawEvents` holds every gamepadrawinputchanged as data (rawEventData),
// `order` the type and index of every event in the order they came.
export async function start(script, { install = false, inputFrames } = {}) {
  const stand = scriptedTransport(script);
  const frames = [];
  let clock = 0;
  let frame = 0;
  const conn = connectGamepads(stand.transport, {
    schedule: (cb) => frames.push(cb),
    now: () => clock,
    ...(inputFrames === undefined ? {} : { inputFrames }),
  });
  const events = [];
  const rawEvents = [];
  const order = [];
  for (const type of TYPES) {
    conn.addEventListener(type, (e) => {
      events.push({ type, frame, gamepad: e.gamepad, seen: conn.getGamepads() });
      order.push(`${type} ${e.gamepad.index}`);
    });
  }
  conn.addEventListener(RAW_INPUT, (e) => {
    rawEvents.push(rawEventData(e, frame, conn.getGamepads()));
    order.push(`${RAW_INPUT} ${e.gamepad.index}`);
  });
  if (install) conn.install();
  let readyError = null;
  let readyCause = null;
  await conn.ready.catch((e) => {
    readyError = e.message;
    if (e.cause !== undefined) readyCause = e.cause !== null && e.cause === stand.initError ? "own" : String(e.cause);
  });

  // One animation frame: the companion polls, then the messages that poll
  // released arrive, stamped with the poll's recorded time.
  function step() {
    frame++;
    for (const cb of frames.splice(0)) cb(clock);
    for (const poll of stand.released.splice(0)) {
      clock = poll.t;
      for (const m of poll.messages) stand.emit(m.id, m.params);
    }
    return conn.getGamepads();
  }

  return {
    conn,
    step,
    events,
    rawEvents,
    order,
    readyError,
    readyCause,
    sent: stand.sent,
    handlers: stand.handlers,
    requests: stand.requests,
    emit: stand.emit,
    get frame() {
      return frame;
    },
    get pendingFrames() {
      return frames.length;
    },
    setClock(t) {
      clock = t;
    },
  };
}

// Collects console.warn calls until the returned function is called.
export function captureWarnings() {
  const original = console.warn;
  const calls = [];
  console.warn = (...args) => calls.push(args.map(String).join(" "));
  return () => {
    console.warn = original;
    return calls;
  };
}

// Collects every console call of every level until the returned function is
// called, as [level, text].
export function captureConsole() {
  const levels = ["debug", "error", "info", "log", "warn"];
  const original = levels.map((level) => console[level]);
  const calls = [];
  for (const level of levels) console[level] = (...args) => calls.push([level, args.map(String).join(" ")]);
  return () => {
    levels.forEach((level, i) => (console[level] = original[i]));
    return calls;
  };
}

// A pad of the browser's own, as the stand-in below shows it.
export const browserPad = (index) => Object.freeze({ id: `Browser Pad ${index}`, index, connected: true });

// Stands in for the browser's own gamepads, which this Chromium never has:
// no device is plugged in, and it has no virtual gamepad it could be told to
// show. Its getGamepads() (on Navigator.prototype, where the browser's is)
// answers the pads given, each at its index, and connect() / disconnect()
// change them and send the event as the browser does.
export function fakeBrowserPads(initial = [], places = 4) {
  const pads = [...initial];
  const getGamepads = () => Array.from({ length: places }, (_, i) => pads.find((p) => p.index === i) ?? null);
  Object.defineProperty(Navigator.prototype, "getGamepads", { value: getGamepads, configurable: true, writable: true });
  const send = (type, gamepad) => window.dispatchEvent(Object.assign(new Event(type), { gamepad }));
  return {
    getGamepads,
    // Whether navigator.getGamepads() is the browser's own, untouched.
    isOwn: () => navigator.getGamepads === getGamepads && !Object.hasOwn(navigator, "getGamepads"),
    connect(pad) {
      pads.push(pad);
      send("gamepadconnected", pad);
    },
    disconnect(pad) {
      pads.splice(pads.indexOf(pad), 1);
      send("gamepaddisconnected", pad);
    },
  };
}

// What the game hears on window: each gamepad event as
// "<type> <index> <id>", the events themselves, and for each whether
// navigator.getGamepads() showed its pad while the listener ran.
export function hearWindow() {
  const heard = [];
  const events = [];
  const shown = [];
  for (const type of TYPES) {
    window.addEventListener(type, (e) => {
      heard.push(`${type} ${e.gamepad.index} ${e.gamepad.id}`);
      events.push(e);
      let pad = null;
      try {
        pad = navigator.getGamepads()[e.gamepad.index];
      } catch {} // a page not allowed to use gamepads
      shown.push(pad === e.gamepad || (type === "gamepaddisconnected" && pad?.id === e.gamepad.id));
    });
  }
  return { heard, events, shown };
}

// A host that answers only when the test says so: "init" waits in `init`
// ({resolve, reject}), posts are recorded, and deliver() hands the page an
// event of the module.
export function manualTransport() {
  const sent = [];
  const handlers = new Set();
  const host = {
    sent,
    init: null,
    get listening() {
      return handlers.size;
    },
    deliver(id, params) {
      for (const h of [...handlers]) h(id, params);
    },
    transport: {
      request(id, params) {
        sent.push(`request ${id} ${JSON.stringify(params)}`);
        return new Promise((resolve, reject) => {
          if (id === "init") host.init = { resolve, reject };
        });
      },
      post(id) {
        sent.push(`post ${id}`);
      },
      listen(handler) {
        handlers.add(handler);
        return () => handlers.delete(handler);
      },
    },
  };
  return host;
}

// A start of the companion against the host above, beside the browser's
// own pads at these indices, recording what the game hears on window and
// what the console says. Frames run when the test runs them.
export function startBeside(indices, options = {}) {
  const browser = fakeBrowserPads(indices.map(browserPad));
  const game = hearWindow();
  const stopConsole = captureConsole();
  const host = manualTransport();
  const frames = [];
  const conn = connectGamepads(host.transport, { schedule: (cb) => frames.push(cb), ...options });
  return { browser, game, stopConsole, host, frames, conn };
}
