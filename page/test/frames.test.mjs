// Every input frame: connectGamepads(transport, { inputFrames: true })
// against frame reports the tests write, in headless Chromium with its
// GamepadRawInputChangeEvent feature on (the browser's own event class) and
// off (the companion's stand-in for it): the gamepadrawinputchanged events,
// their order among the other events and getGamepads(), their members, the
// page's clock, frames lost, and nothing of it without the option.
import { describe, it } from "./helpers/test.mjs";
import assert from "node:assert/strict";
import { useHarnessPage } from "./helpers/harness-page.mjs";
import { LABELS, entry, framed, scriptOf } from "./helpers/controllers.mjs";
import { readRecording, toScript } from "./helpers/recording.mjs";

const FEATURE = "GamepadRawInputChangeEvent";

// The Xbox pad at index 0 (or `index`), its buttons `held`, its axes as given.
const pad = (held = [], axes, index = 0) =>
  entry({ kind: "gamepad", index, id: `Zarvel Pad ${index}`, vendorId: 0x045e, productId: 0x0b12, buttons: 17, held, axes, labels: LABELS.xbox });
// One of its input frames at `timestamp` microseconds of the module's clock.
const frame = (timestamp, held, axes) => ({ ...pad(held, axes), timestamp });
// The same pad with its left trigger at `value`, not pressed.
const withTrigger = (p, value) => ({ ...p, buttons: p.buttons.map((b, i) => (i === 6 ? { pressed: false, value } : b)) });

// An event as the tests compare it: the four lists of indices, where it
// stands on the page's clock, and what its snapshot holds.
const members = (e) => ({
  index: e.index,
  axesChanged: e.axesChanged,
  buttonsValueChanged: e.buttonsValueChanged,
  buttonsPressed: e.buttonsPressed,
  buttonsReleased: e.buttonsReleased,
  touchesChanged: e.touchesChanged,
  pressed: e.pressed,
});
// Times on the page's clock come from a division: equal within a picosecond.
const near = (a, b) => Math.abs(a - b) < 1e-9;
const assertTimes = (got, expected, what) => assert.ok(got.length === expected.length && got.every((t, i) => near(t, expected[i])), `${what}: ${JSON.stringify(got)}, not ${JSON.stringify(expected)}`);

for (const feature of [true, false]) {
  describe(`gamepadrawinputchanged with Chromium's ${FEATURE} ${feature ? "on" : "off"}`, () => {
    const harnessPage = useHarnessPage(feature ? { blinkFeatures: [FEATURE] } : {});
    const run = (fn, arg) => harnessPage.page.evaluate(fn, arg);
    // Plays a script with inputFrames; what the companion dispatched and
    // showed.
    const play = (script, options = { inputFrames: true }) =>
      run(
        async ({ script, options }) => {
          const h = await window.harness.start(script, options);
          const shown = script.polls.map(() => h.step().map((g) => (g === null ? null : { timestamp: g.timestamp, pressed: g.buttons.flatMap((b, i) => (b.pressed ? [i] : [])) })));
          return { sent: h.sent.slice(0, 1), raw: h.rawEvents, order: h.order, shown, connected: h.events.map((e) => ({ frame: e.frame, index: e.gamepad.index, seen: e.seen.map((g) => g?.timestamp ?? null) })) };
        },
        { script, options },
      );

    it("gives the default scenario's tap, as the real module reported it in the host simulator's recording, at the times it happened", async () => {
      // The recording is the module's own output (hostsim/golden/default.jsonl):
      // pad 0 taps A at 4905 ms and lets go at 4910 ms, between the polls at
      // 4900 and 4916.667, on a pad that reports at 250 Hz.
      const got = await play(toScript(readRecording()));
      const tap = got.raw.filter((e) => e.index === 0 && e.timestamp > 4900 && e.timestamp < 4917 && (e.buttonsPressed.includes(0) || e.buttonsReleased.includes(0)));
      assert.deepEqual(
        tap.map((e) => ({ pressed: e.buttonsPressed, released: e.buttonsReleased, native: e.native })),
        [
          { pressed: [0], released: [], native: feature },
          { pressed: [], released: [0], native: feature },
        ],
      );
      assertTimes(tap.map((e) => e.timestamp), [4905, 4910], "the press and the release at their own times");
    });

    it(`gives a 5 ms tap between two polls as a ${feature ? "GamepadRawInputChangeEvent" : "GamepadEvent"} pressing 0, then one releasing it, 5 ms apart`, async () => {
      // Polls 16.667 ms apart; the press at 1005 ms, its release at 1010 ms,
      // on the module's clock as on the page's.
      const got = await play(
        scriptOf([
          { t: 1000, now: 1000000, report: [framed(pad(), 990000)] },
          { t: 1016.667, now: 1016667, report: [framed(pad(), 1010000, [frame(1005000, [0])])] },
        ]),
      );
      assert.deepEqual(got.sent, ["request init [true,true]"], 'frame reports asked for: "init" with [true, true]');
      assert.deepEqual(got.raw.map(members), [
        { index: 0, axesChanged: [], buttonsValueChanged: [0], buttonsPressed: [0], buttonsReleased: [], touchesChanged: [], pressed: [0] },
        { index: 0, axesChanged: [], buttonsValueChanged: [0], buttonsPressed: [], buttonsReleased: [0], touchesChanged: [], pressed: [] },
      ]);
      assertTimes(got.raw.map((e) => e.timestamp), [1005, 1010], "the press and the release at their own times");
      assert.ok(near(got.raw[1].timestamp - got.raw[0].timestamp, 5), "5 ms apart");
      for (const e of got.raw) {
        assert.equal(e.type, "gamepadrawinputchanged");
        assert.equal(e.native, feature, "the browser's own class where it has one");
        assert.equal(e.gamepadEvent, true, "a GamepadEvent either way");
        assert.equal(e.frozen, true, "the snapshot and the lists frozen");
        assert.equal(e.framesLost, false);
      }
      assert.deepEqual(got.shown[1][0].pressed, [], "getGamepads() shows the release");
      assert.ok(near(got.shown[1][0].timestamp, 1010), "stamped with the current state's time");
    });

    it("dispatches a report's frames oldest first, then its current state, before getGamepads() shows it, and a new pad's gamepadconnected after them", async () => {
      const moved = withTrigger(pad([0], [0.25, 0, 0, 0]), 0.5);
      const got = await play(
        scriptOf([
          { t: 100, now: 100000, report: [framed(pad(), 90000)] },
          {
            t: 200,
            now: 200000,
            // Pad 0: A down, then the trigger half in and the stick moved,
            // then A up. Pad 1 arrives holding A.
            report: [
              framed(withTrigger(pad([], [0.25, 0, 0, 0]), 0.5), 170000, [frame(150000, [0]), { ...moved, timestamp: 160000 }]),
              framed(pad([0], undefined, 1), 180000),
            ],
          },
          // Pad 1 lets A go, coalesced; pad 0 unchanged.
          { t: 300, now: 300000, report: [framed(withTrigger(pad([], [0.25, 0, 0, 0]), 0.5), 170000), framed(pad([], undefined, 1), 290000)] },
        ]),
      );
      assert.deepEqual(got.order, [
        "gamepadconnected 0",
        "gamepadrawinputchanged 0",
        "gamepadrawinputchanged 0",
        "gamepadrawinputchanged 0",
        "gamepadconnected 1",
        "gamepadrawinputchanged 1",
      ]);
      assert.deepEqual(got.raw.map(members), [
        { index: 0, axesChanged: [], buttonsValueChanged: [0], buttonsPressed: [0], buttonsReleased: [], touchesChanged: [], pressed: [0] },
        { index: 0, axesChanged: [0], buttonsValueChanged: [6], buttonsPressed: [], buttonsReleased: [], touchesChanged: [], pressed: [0] },
        { index: 0, axesChanged: [], buttonsValueChanged: [0], buttonsPressed: [], buttonsReleased: [0], touchesChanged: [], pressed: [] },
        { index: 1, axesChanged: [], buttonsValueChanged: [0], buttonsPressed: [], buttonsReleased: [0], touchesChanged: [], pressed: [] },
      ]);
      assert.deepEqual(got.raw[1].axes, [0.25, 0, 0, 0], "a frame's snapshot holds that frame's state");
      assertTimes(got.raw.map((e) => e.timestamp), [150, 160, 170, 290], "each at its own time");
      // While they run, getGamepads() shows the report before: pad 0 as the
      // first report left it (90 ms), pad 1 not yet.
      for (const e of got.raw.slice(0, 3)) assert.deepEqual(e.seen.slice(0, 2), [90, null], "getGamepads() before the report");
      assert.deepEqual(got.raw[3].seen.slice(0, 2), [170, 180]);
      assert.deepEqual(got.raw.map((e) => e.shown), [false, false, false, false]);
      // The new pad's gamepadconnected sees the whole report.
      assert.deepEqual(got.connected.map((c) => [c.frame, c.index, c.seen.slice(0, 2)]), [
        [1, 0, [90, null]],
        [2, 1, [170, 180]],
      ]);
      // getGamepads(): each pad at the time of its current state, kept while it does not change.
      assert.deepEqual(got.shown.map((slots) => slots.slice(0, 2).map((g) => g?.timestamp ?? null)), [
        [90, null],
        [170, 180],
        [170, 290],
      ]);
    });

    it("places every time on the page's clock: the arrival less how long before the report's now it was", async () => {
      // A page clock and a module clock that have nothing in common.
      const got = await play(
        scriptOf([
          { t: 50000.25, now: 123456789, report: [framed(pad(), 123400000)] },
          { t: 50016.5, now: 123473000, report: [framed(pad([1]), 123472000, [frame(123460000, [0]), frame(123465500, [0, 1])])] },
        ]),
      );
      assertTimes(got.raw.map((e) => e.timestamp), [50016.5 - 13, 50016.5 - 7.5, 50016.5 - 1], "the frames and the current state");
      assertTimes([got.shown[0][0].timestamp], [50000.25 - 56.789], "the first report's pad");
      assertTimes([got.shown[1][0].timestamp], [50016.5 - 1], "getGamepads() at the current state's time");
    });

    it("marks the first event after lost frames, carried to the next event when the report brought none", async () => {
      const got = await play(
        scriptOf([
          { now: 100000, report: [framed(pad(), 90000)] },
          // Lost frames, then A down in a frame: one event, marked.
          { now: 200000, report: [framed(pad([0]), 190000, [frame(180000, [0])], true)] },
          // Lost frames and no change: nothing to mark yet.
          { now: 300000, report: [framed(pad([0]), 190000, [], true)] },
          // A up: the mark carried here, then no more.
          { now: 400000, report: [framed(pad(), 390000)] },
          { now: 500000, report: [framed(pad([0]), 490000)] },
        ]),
      );
      assert.deepEqual(got.raw.map((e) => [e.buttonsPressed, e.buttonsReleased, e.framesLost]), [
        [[0], [], true],
        [[], [0], true],
        [[0], [], false],
      ]);
    });

    it("gives one event for each changed pad when the module sends no frames (a module from before them)", async () => {
      const got = await play(
        scriptOf([
          { report: [pad(), pad([], undefined, 1), pad([], undefined, 2)] },
          { report: [pad([], [0, 0.5, 0, 0]), pad([], undefined, 1), pad([3], undefined, 2)] },
        ]),
      );
      assert.deepEqual(got.sent, ["request init [true,true]"]);
      assert.deepEqual(got.raw.map(members), [
        { index: 0, axesChanged: [1], buttonsValueChanged: [], buttonsPressed: [], buttonsReleased: [], touchesChanged: [], pressed: [] },
        { index: 2, axesChanged: [], buttonsValueChanged: [3], buttonsPressed: [3], buttonsReleased: [], touchesChanged: [], pressed: [3] },
      ]);
      assert.deepEqual(got.raw.map((e) => e.timestamp), [200, 200], "the report's arrival");
    });

    it("shows a null value or axis (the module's NaN) as 0 in frames and the current state, listed as a change to 0", async () => {
      const got = await play(
        scriptOf([
          { now: 100000, report: [framed(withTrigger(pad([], [0, 0.25, 0, 0]), 0.5), 90000), framed(pad([], undefined, 1), 90000)] },
          {
            now: 200000,
            report: [
              framed(withTrigger(pad([], [0, null, 0, 0]), null), 190000, [withTrigger(frame(150000, [], [0, null, 0, 0]), null)]),
              framed(pad([0], undefined, 1), 190000, [{ ...pad([0], undefined, 1), timestamp: 160000 }]),
            ],
          },
        ]),
      );
      assert.deepEqual(
        got.raw.map((e) => ({ ...members(e), axes: e.axes, trigger: e.values[6] })),
        [
          { index: 0, axesChanged: [1], buttonsValueChanged: [6], buttonsPressed: [], buttonsReleased: [], touchesChanged: [], pressed: [], axes: [0, 0, 0, 0], trigger: 0 },
          { index: 1, axesChanged: [], buttonsValueChanged: [0], buttonsPressed: [0], buttonsReleased: [], touchesChanged: [], pressed: [0], axes: [0, 0, 0, 0], trigger: 0 },
        ],
        "the frame's nulls as 0, its current state no change beyond it, and the other pad's press",
      );
      assert.deepEqual(got.shown[1][1].pressed, [0], "getGamepads() shows the report");
    });

    it("lists every button and axis of a controller of 32 buttons and 16 axes, the last ones too", async () => {
      const controller = (held, axes = Array(16).fill(0)) => entry({ kind: "controller", index: 0, axes, buttons: 32, held });
      const last = Array.from({ length: 16 }, (_, i) => (i === 15 ? 1 : 0));
      const got = await play(
        scriptOf([
          { now: 100000, report: [framed(controller([]), 90000)] },
          { now: 200000, report: [framed(controller([0, 31]), 190000, [{ ...controller([31]), timestamp: 150000 }])] },
          { now: 300000, report: [framed(controller([], last), 290000)] },
        ]),
      );
      assert.deepEqual(got.raw.map(members), [
        { index: 0, axesChanged: [], buttonsValueChanged: [31], buttonsPressed: [31], buttonsReleased: [], touchesChanged: [], pressed: [31] },
        { index: 0, axesChanged: [], buttonsValueChanged: [0], buttonsPressed: [0], buttonsReleased: [], touchesChanged: [], pressed: [0, 31] },
        { index: 0, axesChanged: [15], buttonsValueChanged: [0, 31], buttonsPressed: [], buttonsReleased: [0, 31], touchesChanged: [], pressed: [] },
      ]);
    });

    it("dispatches nothing, asks for no frames and reads none without the option", async () => {
      const script = scriptOf([
        { t: 1000, now: 1000000, report: [framed(pad(), 990000)] },
        { t: 1016.667, now: 1016667, report: [framed(pad([1]), 1010000, [frame(1005000, [0])])] },
      ]);
      for (const options of [{}, { inputFrames: false }]) {
        const got = await run(async ({ script, options }) => {
          let heard = 0;
          window.addEventListener("gamepadrawinputchanged", () => heard++);
          const h = await window.harness.start(script, { install: true, ...options });
          const stamps = script.polls.map(() => h.step()[0].timestamp);
          h.conn.close();
          return { sent: h.sent[0], raw: h.rawEvents.length, heard, stamps };
        }, { script, options });
        assert.deepEqual(got, { sent: "request init [true]", raw: 0, heard: 0, stamps: [1000, 1016.667] }, JSON.stringify(options));
      }
    });

    it("dispatches on window too once installed, holding the browser's own back meanwhile", async () => {
      const got = await run(
        async (script) => {
          const heard = [];
          window.addEventListener("gamepadrawinputchanged", (e) => heard.push(e.gamepad ? `module ${e.gamepad.index} ${e.buttonsPressed.join(",")}` : "browser"));
          let property = 0;
          const hasProperty = "ongamepadrawinputchanged" in window;
          if (hasProperty) window.ongamepadrawinputchanged = () => property++;
          // The browser's own event, which this Chromium never sends: the
          // stand-in sends one as the browser would.
          const browserSends = () => window.dispatchEvent(new Event("gamepadrawinputchanged"));
          browserSends();
          const h = await window.harness.start(script, { install: true, inputFrames: true });
          h.step();
          browserSends();
          h.step();
          h.conn.close();
          browserSends();
          return { heard, own: h.rawEvents.map((e) => `module ${e.index} ${e.buttonsPressed.join(",")}`), property, hasProperty };
        },
        scriptOf([
          { now: 100000, report: [framed(pad(), 90000)] },
          { now: 200000, report: [framed(pad([0, 2]), 190000, [frame(150000, [0])])] },
        ]),
      );
      assert.deepEqual(got.own, ["module 0 0", "module 0 2"]);
      assert.deepEqual(got.heard, ["browser", "module 0 0", "module 0 2", "browser"], "the module's while installed, the browser's before and after");
      assert.equal(got.hasProperty, feature, "window.ongamepadrawinputchanged where the browser has the event");
      if (feature) assert.equal(got.property, 4, "and it runs for the module's events too");
    });

    it("stops a report's events once a listener closes the connection", async () => {
      const got = await run(
        async (script) => {
          const h = await window.harness.start(script, { inputFrames: true });
          h.step();
          h.conn.addEventListener("gamepadrawinputchanged", () => h.conn.close());
          h.step();
          return { raw: h.rawEvents.length, order: h.order };
        },
        scriptOf([
          { now: 100000, report: [framed(pad(), 90000), framed(pad([], undefined, 1), 90000)] },
          { now: 200000, report: [framed(pad(), 190000, [frame(150000, [0])]), framed(pad([0], undefined, 1), 190000)] },
        ]),
      );
      assert.deepEqual(got.order, ["gamepadconnected 0", "gamepadconnected 1", "gamepadrawinputchanged 0"]);
    });
  });
}

describe("frame reports the companion skips", () => {
  const harnessPage = useHarnessPage();
  const run = (fn, arg) => harnessPage.page.evaluate(fn, arg);
  const good = framed(pad([0]), 190000, [frame(150000, [0])]);
  // Plain JSON text will do here: what is wrong is not how numbers look.
  const broken = (change, now = 200000) => {
    const p = structuredClone(good);
    change(p);
    return JSON.stringify({ gamepads: [p], now });
  };
  const CASES = [
    { name: '"now" as text', data: broken(() => {}, "200000") },
    { name: "a pad without its timestamp", data: broken((p) => delete p.timestamp) },
    { name: "a pad without frames", data: broken((p) => delete p.frames) },
    { name: "frames that are not a list", data: broken((p) => (p.frames = {})) },
    { name: "framesLost that is not a Boolean", data: broken((p) => (p.framesLost = 0)) },
    { name: "a frame without its timestamp", data: broken((p) => delete p.frames[0].timestamp) },
    { name: "a frame with an axis short", data: broken((p) => p.frames[0].axes.pop()) },
    { name: "a frame with a button more than the pad", data: broken((p) => p.frames[0].buttons.push({ pressed: false, value: 0 })) },
    { name: "a frame's button that is no button", data: broken((p) => (p.frames[0].buttons[3] = true)) },
  ];
  for (const { name, data } of CASES) {
    it(`skips ${name} with one warning, dispatching nothing`, async () => {
      const got = await run(
        async ({ script, data }) => {
          const h = await window.harness.start(script, { inputFrames: true });
          const before = h.step();
          const stop = window.harness.captureWarnings();
          h.emit("input-update", { data });
          const warnings = stop();
          const after = h.conn.getGamepads();
          return { warnings, same: after.every((g, i) => g === before[i]), raw: h.rawEvents.length };
        },
        { script: scriptOf([{ now: 100000, report: [framed(pad(), 90000)] }]), data },
      );
      assert.equal(got.warnings.length, 1, JSON.stringify(got.warnings));
      assert.match(got.warnings[0], /\[zarvel-gameinput\] skipped an input-update/);
      assert.equal(got.same, true, "nothing changed");
      assert.equal(got.raw, 0);
    });
  }
});
