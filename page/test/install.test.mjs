// The browser's own gamepads and the module's, as the game sees them through
// navigator.getGamepads() and window's events, in headless Chromium:
// install() takes the browser's gamepads away only once "init" has succeeded
// and the first report is in; a start that fails, or never ends, leaves them
// as they were; close() gives them back. The browser's own pads are stood in
// for (browser/harness.js): this Chromium has no device and no virtual
// gamepad it could be told to show. The permissions policy that blocks them
// is Chromium's own.
import { describe, it } from "./helpers/test.mjs";
import assert from "node:assert/strict";
import { useHarnessPage } from "./helpers/harness-page.mjs";
import { entry, reportOf } from "./helpers/controllers.mjs";

const harnessPage = useHarnessPage();
const run = (fn, arg) => harnessPage.page.evaluate(fn, arg);

// The module's first report: two gamepads.
const MODULE_PADS = [
  entry({ kind: "gamepad", index: 0, id: "Module Pad", vendorId: 0x045e, productId: 0x0b12 }),
  entry({ kind: "gamepad", index: 1, id: "Module Pad Two", vendorId: 0x045e, productId: 0x0b13 }),
];
const REPORT = reportOf(MODULE_PADS);
// Their ids as the page shows them, written out by hand.
const PAD_0 = "Module Pad (STANDARD GAMEPAD Vendor: 045e Product: 0b12)";
const PAD_1 = "Module Pad Two (STANDARD GAMEPAD Vendor: 045e Product: 0b13)";

describe("the browser's gamepads until the module's are there", () => {
  it("keeps them while the host never answers, and after the time is up, rejecting ready with a TimeoutError", async () => {
    const got = await run(async (data) => {
      const h = window.harness;
      const { browser, game, stopConsole, host, frames, conn } = h.startBeside([0], { initTimeout: 30 });
      const ids = () => Array.from(navigator.getGamepads()).map((g) => g?.id ?? null);
      conn.install();
      const waiting = { own: browser.isOwn(), pads: ids() };
      browser.connect(h.browserPad(1));
      const outcome = await conn.ready.then(
        () => "resolved",
        (e) => `${e instanceof DOMException ? "DOMException" : e.constructor.name} ${e.name}: ${e.message}`,
      );
      const timedOut = { own: browser.isOwn(), pads: ids() };
      // An answer after the time is up changes nothing, nor does anything
      // the module sends after it.
      host.init.resolve({ isOk: true });
      await new Promise((resolve) => setTimeout(resolve, 0));
      host.deliver("input-update", { data });
      conn.install();
      browser.connect(h.browserPad(2));
      return {
        waiting,
        outcome,
        timedOut,
        late: { own: browser.isOwn(), pads: ids(), companion: conn.getGamepads().filter(Boolean).length, frames: frames.length },
        heard: game.heard,
        console: stopConsole(),
        sent: host.sent,
        listening: host.listening,
      };
    }, REPORT);
    assert.deepEqual(got.waiting, { own: true, pads: ["Browser Pad 0", null, null, null] }, "the browser's own while init is unanswered");
    assert.equal(got.outcome, 'DOMException TimeoutError: zarvel-gameinput: no answer to "init" within 30 ms');
    assert.deepEqual(got.timedOut, { own: true, pads: ["Browser Pad 0", "Browser Pad 1", null, null] }, "the browser's own after the time is up");
    assert.deepEqual(got.late, { own: true, pads: ["Browser Pad 0", "Browser Pad 1", "Browser Pad 2", null], companion: 0, frames: 0 }, "a late answer is ignored: no polling starts");
    assert.deepEqual(got.heard, ["gamepadconnected 1 Browser Pad 1", "gamepadconnected 2 Browser Pad 2"], "the browser's events reach the game throughout");
    assert.equal(got.console.length, 1, `one console line in all: ${JSON.stringify(got.console)}`);
    const [level, text] = got.console[0];
    assert.equal(level, "warn");
    assert.match(text, /^\[zarvel-gameinput\] no answer to "init" from the host's "zarvel-gameinput" component within 30 ms, so navigator\.getGamepads\(\) and the gamepad events stay the browser's own\./);
    assert.match(text, /zarvel-gameinput\.dll is not in the host application's folder/, "names the likely causes");
    assert.match(text, /the host has no component named "zarvel-gameinput"/);
    assert.deepEqual(got.sent, ["request init [true]"], "no poll, before or after the late answer");
    assert.equal(got.listening, 0, "the transport listener is removed");
  });

  it("says why once, and nothing more, when the game never looks at ready", async () => {
    const got = await run(async () => {
      const { connectGamepads } = await import("/page/gamepads.js");
      const stop = window.harness.captureConsole();
      connectGamepads(window.harness.manualTransport().transport, { initTimeout: 10 }).install();
      // Long past the time, and past the task in which a rejection nobody
      // handled would be reported.
      for (let i = 0; i < 3; i++) await new Promise((resolve) => setTimeout(resolve, 30));
      return stop().map(([level]) => level);
    });
    assert.deepEqual(got, ["warn"]);
    // An unhandled rejection would reach the page's errors, which the
    // harness checks after every test; give its report the time to arrive.
    await run(() => new Promise((resolve) => setTimeout(resolve, 0)));
  });

  it('switches at the first report after "init" succeeded: each browser pad leaves, then each module pad arrives', async () => {
    const got = await run(async (data) => {
      const h = window.harness;
      const { browser, game, stopConsole, host, frames, conn } = h.startBeside([0, 2]);
      const ids = () => Array.from(navigator.getGamepads()).map((g) => g?.id ?? null);
      const companion = [];
      conn.addEventListener("gamepadconnected", (e) => companion.push(`${e.type} ${e.gamepad.index}`));
      conn.install();
      host.init.resolve({ isOk: true });
      await conn.ready;
      const answered = { own: browser.isOwn(), pads: ids(), heard: game.heard.splice(0) };
      frames.shift()();
      const polled = { own: browser.isOwn(), pads: ids(), heard: game.heard.splice(0) };
      host.deliver("input-update", { data });
      const switched = {
        ours: navigator.getGamepads().every((g, i) => g === conn.getGamepads()[i]),
        pads: ids(),
        heard: game.heard.splice(0),
        shown: game.shown.slice(),
        classes: game.events.map((e) => e instanceof GamepadEvent),
        browserObjects: game.events.slice(0, 2).map((e) => e.gamepad === browser.getGamepads()[e.gamepad.index]),
      };
      // From now on the browser's events are held back, and the module's
      // reach window.
      browser.connect(h.browserPad(3));
      host.deliver("gamepad-disconnected", { index: 1 });
      return { answered, polled, switched, after: game.heard, companion, console: stopConsole(), sent: host.sent };
    }, REPORT);
    assert.deepEqual(got.answered, { own: true, pads: ["Browser Pad 0", null, "Browser Pad 2", null], heard: [] }, "the browser's own until the first report");
    assert.deepEqual(got.polled, { own: true, pads: ["Browser Pad 0", null, "Browser Pad 2", null], heard: [] });
    assert.deepEqual(got.switched.heard, [
      "gamepaddisconnected 0 Browser Pad 0",
      "gamepaddisconnected 2 Browser Pad 2",
      `gamepadconnected 0 ${PAD_0}`,
      `gamepadconnected 1 ${PAD_1}`,
    ]);
    assert.equal(got.switched.ours, true, "navigator.getGamepads() is the companion's");
    assert.deepEqual(got.switched.pads, [PAD_0, PAD_1, null, null]);
    assert.deepEqual(got.switched.shown, [false, false, true, true], "each listener finds navigator.getGamepads() changed: the browser's pads gone, the module's there");
    assert.deepEqual(got.switched.classes, [true, true, true, true], "every event a GamepadEvent");
    assert.deepEqual(got.switched.browserObjects, [true, true], "the browser's pads leave as the browser's own objects");
    assert.deepEqual(got.after, [`gamepaddisconnected 1 ${PAD_1}`], "the browser's arrival held back, the module's departure heard");
    assert.deepEqual(got.companion, ["gamepadconnected 0", "gamepadconnected 1"], "the connection's own listeners hear only its pads");
    assert.deepEqual(got.console, []);
    assert.deepEqual(got.sent, ["request init [true]", "post poll-gamepad-state"]);
  });

  it("switches at once when install() comes after the first report", async () => {
    const got = await run(async (data) => {
      const { game, host, conn } = window.harness.startBeside([3]);
      host.init.resolve({ isOk: true });
      await conn.ready;
      host.deliver("input-update", { data });
      const before = game.heard.splice(0);
      conn.install();
      return { before, heard: game.heard, pads: Array.from(navigator.getGamepads()).map((g) => g?.id ?? null) };
    }, REPORT);
    assert.deepEqual(got.before, []);
    assert.deepEqual(got.heard, ["gamepaddisconnected 3 Browser Pad 3", `gamepadconnected 0 ${PAD_0}`, `gamepadconnected 1 ${PAD_1}`]);
    assert.deepEqual(got.pads, [PAD_0, PAD_1, null, null]);
  });

  it("gives them back at close(): the module's pads leave, then the browser's arrive as its own GamepadEvents, those that came meanwhile too", async () => {
    const got = await run(async (data) => {
      const h = window.harness;
      const { browser, game, host, conn } = h.startBeside([0]);
      conn.install();
      host.init.resolve({ isOk: true });
      await conn.ready;
      host.deliver("input-update", { data });
      // While held: one pad arrives, one that arrives leaves again.
      const passing = h.browserPad(3);
      browser.connect(h.browserPad(2));
      browser.connect(passing);
      browser.disconnect(passing);
      const held = game.heard.length;
      const start = game.events.length;
      conn.close();
      const events = game.events.slice(start);
      return {
        held: game.heard.slice(0, held),
        heard: game.heard.slice(held),
        gamepadEvents: events.map((e) => e instanceof GamepadEvent),
        browserObjects: events.slice(2).map((e) => e.gamepad === browser.getGamepads()[e.gamepad.index]),
        departedConnected: events.slice(0, 2).map((e) => e.gamepad.connected),
        shown: game.shown.slice(start),
        own: browser.isOwn(),
      };
    }, REPORT);
    assert.deepEqual(got.held.slice(4), [], "the browser's events were held back");
    assert.deepEqual(got.heard, [
      `gamepaddisconnected 0 ${PAD_0}`,
      `gamepaddisconnected 1 ${PAD_1}`,
      "gamepadconnected 0 Browser Pad 0",
      "gamepadconnected 2 Browser Pad 2",
    ]);
    assert.deepEqual(got.gamepadEvents, [true, true, true, true], "each a GamepadEvent");
    assert.deepEqual(got.browserObjects, [true, true], "carrying the browser's own Gamepad objects");
    assert.deepEqual(got.departedConnected, [false, false]);
    assert.deepEqual(got.shown, [false, false, true, true], "navigator.getGamepads() already the browser's for each listener");
    assert.equal(got.own, true, "navigator.getGamepads is the browser's own again");
  });
});

describe("install() and close() called while an event is on its way", () => {
  // The browser shows a pad at index 1; the module's pads are 0 and 1.
  const REPORT_0 = reportOf([MODULE_PADS[0]]);
  const SWITCH = ["gamepaddisconnected 1 Browser Pad 1", `gamepadconnected 0 ${PAD_0}`, `gamepadconnected 1 ${PAD_1}`];
  const BACK = "gamepadconnected 1 Browser Pad 1";
  // `at`: the listener (the connection's own, or the game's on window) and
  // the event at which it calls `call`, once; `steps` what the module sends.
  const CASES = [
    {
      name: "install() from the connection's gamepadconnected",
      at: ["connection", "gamepadconnected 0"],
      call: "install",
      steps: [["report", REPORT]],
      heard: SWITCH,
    },
    {
      name: "install() from the connection's gamepaddisconnected",
      at: ["connection", "gamepaddisconnected 1"],
      call: "install",
      steps: [["report", REPORT], ["left", 1]],
      heard: ["gamepaddisconnected 1 Browser Pad 1", `gamepadconnected 0 ${PAD_0}`],
    },
    {
      name: "close() from the connection's gamepadconnected of a pad window has not heard of",
      installed: true,
      at: ["connection", "gamepadconnected 1"],
      call: "close",
      steps: [["report", REPORT_0], ["report", REPORT]],
      heard: [...SWITCH.slice(0, 2), `gamepaddisconnected 0 ${PAD_0}`, BACK],
    },
    {
      name: "close() from the connection's gamepaddisconnected",
      installed: true,
      at: ["connection", "gamepaddisconnected 1"],
      call: "close",
      steps: [["report", REPORT], ["left", 1]],
      heard: [...SWITCH, `gamepaddisconnected 0 ${PAD_0}`, `gamepaddisconnected 1 ${PAD_1}`, BACK],
    },
    {
      name: "close() from window's gamepadconnected at the switch",
      installed: true,
      at: ["window", "gamepadconnected 0"],
      call: "close",
      steps: [["report", REPORT]],
      heard: [...SWITCH.slice(0, 2), `gamepaddisconnected 0 ${PAD_0}`, BACK],
    },
  ];
  for (const { name, installed = false, at, call, steps, heard } of CASES) {
    it(`tells window of each pad once, and of a departure only after its arrival: ${name}`, async () => {
      const got = await run(async ({ installed, at, call, steps }) => {
        const { game, host, conn, stopConsole } = window.harness.startBeside([1]);
        const [where, when] = at;
        let called = false;
        const own = [];
        for (const type of ["gamepadconnected", "gamepaddisconnected"]) {
          conn.addEventListener(type, (e) => own.push(`${type} ${e.gamepad.index}`));
          (where === "window" ? window : conn).addEventListener(type, (e) => {
            if (called || `${type} ${e.gamepad.index}` !== when) return;
            called = true;
            conn[call]();
          });
        }
        if (installed) conn.install();
        host.init.resolve({ isOk: true });
        await conn.ready;
        for (const [what, value] of steps) {
          if (what === "report") host.deliver("input-update", { data: value });
          else host.deliver("gamepad-disconnected", { index: value });
        }
        return { called, heard: game.heard, own, console: stopConsole() };
      }, { installed, at, call, steps });
      assert.equal(got.called, true, `${call}() was called`);
      assert.deepEqual(got.heard, heard);
      assert.deepEqual(got.console, []);
      if (call === "close" && at[0] === "connection") assert.equal(got.own.at(-1), at[1], "the connection's own listeners hear nothing after close()");
    });
  }
});

describe("a start that ends without the module's pads", () => {
  // Each leaves the browser's getGamepads() and events as they were, from
  // the call on: nothing is taken, so nothing is given back. The console
  // has one line where the start failed, none where the page closed the
  // connection first (then the failure that follows stays silent).
  const ENDS = [
    { name: '"init" answers isOk false', end: ["refuse"], outcome: /^Error: zarvel-gameinput: "init" answered isOk false/, console: /GameInput could not be started/ },
    { name: 'the "init" request fails', end: ["fail"], outcome: /^Error: zarvel-gameinput: the transport's "init" request failed: Error: the host is gone$/, console: /the page's transport failed the "init" request \(Error: the host is gone\)/ },
    { name: "no answer in time", end: ["wait"], outcome: /^DOMException TimeoutError: /, console: /no answer to "init"/ },
    { name: "close() before init answers isOk true", end: ["close", "accept"], outcome: /^resolved$/ },
    { name: "close() before init answers isOk false", end: ["close", "refuse"], outcome: /^Error: zarvel-gameinput: "init" answered isOk false/ },
    { name: "close() before the init request fails", end: ["close", "fail"], outcome: /^Error: zarvel-gameinput: the transport's "init" request failed: Error: the host is gone$/ },
    { name: "close() before the time is up", end: ["close", "wait"], outcome: /^DOMException TimeoutError: / },
  ];
  for (const { name, end, outcome, console: line } of ENDS) {
    it(`keeps the browser's gamepads and events when ${name}`, async () => {
      const got = await run(async ({ end, data }) => {
        const h = window.harness;
        const { browser, game, stopConsole, host, frames, conn } = h.startBeside([1], { initTimeout: 20 });
        conn.install();
        const own = [browser.isOwn()];
        browser.connect(h.browserPad(2));
        for (const step of end) {
          if (step === "close") conn.close();
          if (step === "accept") host.init.resolve({ isOk: true });
          if (step === "refuse") host.init.resolve({ isOk: false });
          if (step === "fail") host.init.reject(new Error("the host is gone"));
        }
        const settled = await conn.ready.then(
          () => "resolved",
          (e) => `${e instanceof DOMException ? "DOMException " : ""}${e.name}: ${e.message}`,
        );
        // Whatever comes now: a report, install() again, a frame.
        host.deliver("input-update", { data });
        conn.install();
        for (const frame of frames.splice(0)) frame();
        own.push(browser.isOwn());
        browser.connect(h.browserPad(3));
        return { settled, own, heard: game.heard, console: stopConsole(), sent: host.sent, listening: host.listening, pads: conn.getGamepads().filter(Boolean).length };
      }, { end, data: REPORT });
      assert.match(got.settled, outcome);
      assert.deepEqual(got.own, [true, true], "navigator.getGamepads() the browser's own throughout");
      assert.deepEqual(got.heard, ["gamepadconnected 2 Browser Pad 2", "gamepadconnected 3 Browser Pad 3"], "the browser's events reach the game, nothing else");
      if (line) {
        assert.equal(got.console.length, 1, JSON.stringify(got.console));
        assert.equal(got.console[0][0], "warn");
        assert.match(got.console[0][1], line);
        assert.match(got.console[0][1], /^\[zarvel-gameinput\] /);
      } else {
        assert.deepEqual(got.console, [], "closed before: silent");
      }
      assert.deepEqual(got.sent, ["request init [true]"], "no poll");
      assert.equal(got.listening, 0, "the transport listener is removed");
      assert.equal(got.pads, 0, "no pads");
    });
  }

  const RETRIES = [
    { name: "a refused start", first: { isOk: false } },
    { name: "a start that got no answer in time", first: null },
  ];
  for (const { name, first } of RETRIES) {
    it(`lets a later connectGamepads try again after ${name}`, async () => {
      const got = await run(async ({ first, data }) => {
        const { connectGamepads } = await import("/page/gamepads.js");
        const native = Navigator.prototype.getGamepads;
        let handler = null;
        const transport = (reply) => ({
          request: () => (reply === null ? new Promise(() => {}) : Promise.resolve(reply)),
          post: () => handler?.("input-update", { data }),
          listen: (h) => ((handler = h), () => (handler = null)),
        });
        const frames = [];
        const stop = window.harness.captureConsole();
        const earlier = connectGamepads(transport(first), { initTimeout: 10 });
        earlier.install();
        const failed = await earlier.ready.then(() => "resolved", (e) => e.name);
        const later = connectGamepads(transport({ isOk: true }), { schedule: (cb) => frames.push(cb) });
        later.install();
        await later.ready;
        frames.shift()();
        const pads = navigator.getGamepads();
        later.close();
        return { failed, served: pads.filter(Boolean).map((g) => g.id), restored: navigator.getGamepads === native, console: stop().length };
      }, { first, data: REPORT });
      assert.deepEqual(got, { failed: first ? "Error" : "TimeoutError", served: [PAD_0, PAD_1], restored: true, console: 1 });
    });
  }
});

describe("initTimeout", () => {
  it("is 3000 ms unless given, and its timer's end rejects ready", async () => {
    const got = await run(async () => {
      const { connectGamepads } = await import("/page/gamepads.js");
      const timers = [];
      const real = window.setTimeout;
      window.setTimeout = (callback, ms) => (timers.push({ callback, ms }), 0);
      try {
        const conn = connectGamepads(window.harness.manualTransport().transport);
        const stop = window.harness.captureConsole();
        const delays = timers.map((t) => t.ms);
        timers[0].callback();
        const name = await conn.ready.then(() => "resolved", (e) => e.name);
        return { delays, name, console: stop().length };
      } finally {
        window.setTimeout = real;
      }
    });
    assert.deepEqual(got, { delays: [3000], name: "TimeoutError", console: 1 });
  });

  const VALUES = [
    { name: "Infinity, which waits for ever", value: "Infinity", timers: [] },
    { name: "a time longer than a timer can wait, which waits as long as one can", value: 1e12, timers: [0x7fffffff] },
    { name: "0", value: 0, timers: [0] },
  ];
  for (const { name, value, timers } of VALUES) {
    it(`takes ${name}`, async () => {
      const got = await run(async (value) => {
        const { connectGamepads } = await import("/page/gamepads.js");
        const delays = [];
        const real = window.setTimeout;
        window.setTimeout = (callback, ms) => (delays.push(ms), 0);
        try {
          connectGamepads(window.harness.manualTransport().transport, { initTimeout: value === "Infinity" ? Infinity : value });
        } finally {
          window.setTimeout = real;
        }
        return delays;
      }, value);
      assert.deepEqual(got, timers);
    });
  }

  const BAD = [
    { name: "a negative time", value: -1 },
    { name: "NaN", value: "NaN" },
    { name: "text", value: "3000" },
  ];
  for (const { name, value } of BAD) {
    it(`refuses ${name} with a TypeError, sending nothing`, async () => {
      const got = await run(async (value) => {
        const { connectGamepads } = await import("/page/gamepads.js");
        const host = window.harness.manualTransport();
        try {
          connectGamepads(host.transport, { initTimeout: value === "NaN" ? NaN : value });
          return { threw: null, sent: host.sent };
        } catch (e) {
          return { threw: e.name, message: e.message, sent: host.sent };
        }
      }, value);
      assert.equal(got.threw, "TypeError");
      assert.match(got.message, /zarvel-gameinput: initTimeout must be a number of milliseconds/);
      assert.deepEqual(got.sent, []);
    });
  }
});

describe("a page whose permissions policy blocks gamepads", () => {
  // Chromium's navigator.getGamepads() then throws a SecurityError. The
  // harness page is served with the policy for these tests.
  async function openBlocked() {
    const { page } = harnessPage;
    const url = page.url();
    await page.route(url, async (route) => {
      const response = await route.fetch();
      await route.fulfill({ response, headers: { ...response.headers(), "permissions-policy": "gamepad=()" } });
    });
    await page.goto(url);
    await page.waitForFunction(() => window.harness !== undefined);
    await page.unroute(url);
  }

  const STARTS = [
    { name: "the module cannot start", reply: { isOk: false } },
    { name: "the module works", reply: { isOk: true } },
  ];
  for (const { name, reply } of STARTS) {
    it(`starts all the same, and the game has the browser's refusal back when ${name}`, async () => {
      await openBlocked();
      const got = await run(async ({ reply, data }) => {
        const { connectGamepads } = await import("/page/gamepads.js");
        const browsers = () => {
          try {
            return `gives ${navigator.getGamepads().length}`;
          } catch (e) {
            return `throws ${e.name}`;
          }
        };
        const game = window.harness.hearWindow();
        const stop = window.harness.captureConsole();
        const host = window.harness.manualTransport();
        const frames = [];
        const blocked = browsers();
        const conn = connectGamepads(host.transport, { schedule: (cb) => frames.push(cb) });
        conn.install();
        host.init.resolve(reply);
        const settled = await conn.ready.then(() => "resolved", (e) => e.name);
        for (const frame of frames.splice(0)) frame();
        if (reply.isOk) host.deliver("input-update", { data });
        const running = browsers();
        const places = conn.getGamepads().length;
        conn.close();
        return { blocked, settled, running, places, closed: browsers(), heard: game.heard, console: stop().map(([level]) => level) };
      }, { reply, data: REPORT });
      assert.equal(got.blocked, "throws SecurityError", "Chromium refuses the page its gamepads");
      assert.equal(got.places, 4);
      assert.equal(got.closed, "throws SecurityError", "the browser's own getGamepads() again");
      if (reply.isOk) {
        assert.equal(got.settled, "resolved");
        assert.equal(got.running, "gives 4", "the module's pads behind navigator.getGamepads()");
        assert.deepEqual(got.heard, [`gamepadconnected 0 ${PAD_0}`, `gamepadconnected 1 ${PAD_1}`, `gamepaddisconnected 0 ${PAD_0}`, `gamepaddisconnected 1 ${PAD_1}`]);
        assert.deepEqual(got.console, []);
      } else {
        assert.equal(got.settled, "Error");
        assert.equal(got.running, "throws SecurityError");
        assert.deepEqual(got.heard, []);
        assert.deepEqual(got.console, ["warn"]);
      }
    });
  }
});
