// Real engines behind install(): Babylon.js, PlayCanvas and Phaser, their
// published builds from npm (pinned in package.json), read the companion's
// pads in headless Chromium while the default recording plays (its Sony pad
// with a pose), and a racing wheel beside a gamepad; what each engine itself
// reports is checked poll by poll.
import { describe, it } from "./helpers/test.mjs";
import assert from "node:assert/strict";
import { useHarnessPage } from "./helpers/harness-page.mjs";
import { RECORDING, addedButtons, isGamepad, landmarks, mapReports, pageId, presentAfterEachPoll, readRecording, toScript } from "./helpers/recording.mjs";
import { entry, scriptOf } from "./helpers/controllers.mjs";

const script = toScript(readRecording());
const marks = landmarks(script);

const harnessPage = useHarnessPage();

// -0 and 0 are the same reading to a game; engines are free to turn one
// into the other.
const n = (x) => x + 0;

// How each engine should classify a pad: Babylon.js by the vendor (and for
// Sony the product) in the id, a vendor it does not know being generic,
// whose inputs it never reads (they stay 0); PlayCanvas keeps the id itself.
const BABYLON_LAYOUTS = { 0x045e: "Xbox", 0x054c: "DualShock", 0x057e: "Switch" };
const CLASSIFY = {
  "Babylon.js": (entry) =>
    entry.vendorId === 0x054c && entry.productId === 0x0ce6 ? "DualSense" : (BABYLON_LAYOUTS[entry.vendorId] ?? "Generic"),
  PlayCanvas: (entry) => pageId(entry),
};
const UNREAD = new Set(["Generic"]);

const presentAfter = presentAfterEachPoll(script);

// Where the recording has controllers other than gamepads after each poll;
// what the engines make of those is checked with a wheel further down.
const otherIndices = presentAfter.map((pads) => new Set(pads.filter((e) => !isGamepad(e)).map((e) => e.index)));

// What an engine should report after each poll: every gamepad present, by index.
function expectedFrames(classify) {
  return presentAfter.map((pads) =>
    pads.filter(isGamepad).map((e) => {
      const type = classify(e);
      const read = UNREAD.has(type) ? () => 0 : n;
      return {
        index: e.index,
        type,
        a: read(e.buttons[0].value),
        lt: read(e.buttons[6].value),
        left: read(e.buttons[14].value),
        lx: read(e.axes[0]),
        ry: read(e.axes[3]),
      };
    }),
  );
}

// Plays the whole recording to the engine, reading it after every poll.
function playTo(name) {
  return harnessPage.page.evaluate(
    async ({ name, script }) => {
      const { ENGINES } = await import("/page/test/browser/engines.js");
      const engine = ENGINES[name].start();
      const h = await window.harness.start(script, { install: true });
      const frames = script.polls.map(() => {
        h.step();
        return engine.read();
      });
      engine.stop();
      h.conn.close();
      return frames;
    },
    { name, script },
  );
}

// The engine's published build, as a game's page loads it.
async function loadEngine(name) {
  const url = await harnessPage.page.evaluate(async (name) => {
    const { ENGINES, PHASER } = await import("/page/test/browser/engines.js");
    return { ...ENGINES, Phaser: PHASER }[name].script;
  }, name);
  await harnessPage.page.addScriptTag({ url });
}

for (const name of Object.keys(CLASSIFY)) {
  describe(`${name} reading the companion's pads (${RECORDING})`, () => {
    it("reports every pad, its buttons, sticks and trigger, and each departure", async () => {
      await loadEngine(name);
      const frames = (await playTo(name)).map((f, k) =>
        f.filter((p) => !otherIndices[k].has(p.index)).map((p) => ({ ...p, a: n(p.a), lt: n(p.lt), left: n(p.left), lx: n(p.lx), ry: n(p.ry) })),
      );
      const expected = expectedFrames(CLASSIFY[name]);
      frames.forEach((got, k) => assert.deepEqual(got, expected[k], `${name} after poll ${k} (t=${script.polls[k].t})`));

      // The story is in the recording, so the checks above saw each of these.
      const all = expected.flat();
      assert.ok(all.some((p) => !UNREAD.has(p.type)), `${name} reads at least one pad`);
      assert.ok(all.some((p) => p.a === 1), "button A pressed");
      assert.ok(all.some((p) => p.lt > 0.5), "a trigger pulled in");
      assert.ok(all.some((p) => p.left === 1), "d-pad left pressed");
      assert.ok(all.some((p) => p.lx !== 0) && all.some((p) => p.ry !== 0), "both sticks moved");
      assert.ok(script.polls.some((poll) => poll.report.some((e) => isGamepad(e) && e.motion)), "a pad with pose (motion sensors) among them");
      const at = (k) => frames[k].map((p) => p.index);
      assert.ok(at(marks.left - 1).includes(marks.goneIndex) && !at(marks.left).includes(marks.goneIndex), "the departed pad is gone");
      assert.ok(at(marks.reused).includes(marks.goneIndex), "the next pad at its index is there");
    });
  });
}

// A racing wheel beside a gamepad holding B. The wheel: at rest, turned
// left on the throttle with A and next gear down, turned right braking on
// the handbrake with the d-pad's left and right down, at rest again.
const PAD = entry({ kind: "gamepad", index: 0, id: "Zarvel Pad", vendorId: 0x045e, productId: 0x0b12, held: [1] });
const WHEEL = { kind: "racing-wheel", index: 1, id: "Zarvel Wheel", vendorId: 0x046d, productId: 0xc262 };
const WHEEL_ID = "Zarvel Wheel (Vendor: 046d Product: c262)";
const wheelPolls = [
  {},
  { axes: [-0.5, 1, 0, 0, 0], held: [0, 5] },
  { axes: [0.75, 0, 0.5, 0.25, 1], held: [12, 13] },
  {},
].map((state) => ({ report: [PAD, entry({ ...WHEEL, ...state })] }));
const wheelScript = scriptOf(wheelPolls);

// What each engine should report of the two after each poll.
const CONTROLLER_EXPECTED = {
  // Babylon's GamepadManager: an Xbox pad from the vendor in the id; the
  // wheel generic, its first four axes as the sticks, every button.
  "Babylon.js": (pad, wheel) => [
    { index: pad.index, id: "Zarvel Pad (STANDARD GAMEPAD Vendor: 045e Product: 0b12)", type: "XBOX" },
    {
      index: wheel.index,
      id: WHEEL_ID,
      type: "GENERIC",
      sticks: wheel.axes.slice(0, 4),
      held: wheel.buttons.flatMap((b, i) => (b.pressed ? [i] : [])),
    },
  ],
  // PlayCanvas: the standard map for the gamepad (the thirteenth place is
  // the home button), the dual map for the wheel, whose mapping is "".
  PlayCanvas: (pad, wheel) => [
    {
      index: pad.index,
      id: "Zarvel Pad (STANDARD GAMEPAD Vendor: 045e Product: 0b12)",
      mapping: "standard",
      axes: pad.axes,
      buttons: [...pad.buttons.slice(0, 12).map((b) => b.value), 0],
    },
    { index: wheel.index, id: WHEEL_ID, mapping: "", axes: wheel.axes.slice(0, 4), buttons: wheel.buttons.slice(0, 13).map((b) => b.value) },
  ],
};

for (const name of Object.keys(CONTROLLER_EXPECTED)) {
  describe(`${name} reading a racing wheel through the companion`, () => {
    it("reports the wheel's axes and buttons beside a gamepad", async () => {
      await loadEngine(name);
      const frames = await harnessPage.page.evaluate(
        async ({ name, script }) => {
          const { CONTROLLER_READERS } = await import("/page/test/browser/engines.js");
          const engine = CONTROLLER_READERS[name].start();
          const h = await window.harness.start(script, { install: true });
          const frames = [];
          for (const _ of script.polls) {
            h.step();
            frames.push(await engine.read());
          }
          engine.stop();
          h.conn.close();
          return frames;
        },
        { name, script: wheelScript },
      );
      frames.forEach((got, k) => {
        const [pad, wheel] = wheelPolls[k].report;
        assert.deepEqual(got, CONTROLLER_EXPECTED[name](pad, wheel), `${name} after poll ${k}`);
      });
    });
  });
}

// Phaser ignores a Gamepad whose timestamp is older than its own object
// for that pad, which it makes on gamepadconnected: on the page's clock a
// pad's first snapshot is that old or older by a hair, so Phaser may show
// it only from the pad's next change. The scripted clock here runs an hour
// ahead of the page's, so that Phaser takes every report, the first too.
const PHASER_CLOCK_AHEAD_MS = 3_600_000;

const deadZone = (v = 0) => (Math.abs(v) < 0.1 ? 0 : v);

// A pad as Phaser's plugin should show it after a report: the page's
// buttons (those it adds up) and axes as they are, a button pressed at
// value 1 (Phaser's threshold), A, L2 and d-pad left by their standard
// places, the left stick with Phaser's 0.1 dead zone.
function phaserPad(e) {
  const values = [...e.buttons.map((b) => b.value), ...Array(addedButtons(e)).fill(0)];
  const pressed = (i) => (values[i] ?? 0) >= 1;
  return {
    index: e.index,
    id: pageId(e),
    buttons: values.map((v, i) => [v, pressed(i)]),
    axes: e.axes,
    A: pressed(0),
    L2: values[6] ?? 0,
    left: pressed(14),
    leftStick: [deadZone(e.axes[0]), deadZone(e.axes[1])],
  };
}

// What the plugin should hold after each poll, and the connections it
// should emit: the last pad shown at each index, a departed one until a pad
// takes its place; a departure in the name of the pad that left.
function phaserFrames(script) {
  const held = new Map();
  const present = new Set();
  return script.polls.map((poll) => {
    const heard = [];
    for (const m of poll.messages) {
      if (m.id !== "gamepad-disconnected") continue;
      heard.push(["disconnected", m.params.index, pageId(held.get(m.params.index))]);
      present.delete(m.params.index);
    }
    for (const e of poll.report) {
      if (!present.has(e.index)) heard.push(["connected", e.index, pageId(e)]);
      present.add(e.index);
      held.set(e.index, e);
    }
    return { pads: [...held.values()].sort((a, b) => a.index - b.index).map(phaserPad), heard };
  });
}

const PHASER_CASES = [
  { name: `the recording (${RECORDING}), its Sony pad with a pose`, script },
  { name: "a racing wheel beside a gamepad", script: wheelScript },
];

describe("Phaser's gamepad plugin reading the companion's pads", () => {
  for (const { name, script } of PHASER_CASES) {
    it(`${name}: each pad by index and id, its buttons and axes, each connection`, async () => {
      await loadEngine("Phaser");
      const frames = await harnessPage.page.evaluate(
        async ({ script, ahead }) => {
          const { PHASER } = await import("/page/test/browser/engines.js");
          const game = await PHASER.start();
          const start = performance.now() + ahead;
          for (const poll of script.polls) poll.t += start;
          const h = await window.harness.start(script, { install: true });
          const frames = [];
          for (const _ of script.polls) {
            h.step();
            frames.push(game.read());
          }
          game.stop();
          h.conn.close();
          return frames;
        },
        { script, ahead: PHASER_CLOCK_AHEAD_MS },
      );
      const expected = phaserFrames(script);
      frames.forEach((got, k) => assert.deepEqual(got, expected[k], `Phaser after poll ${k} (t=${script.polls[k].t})`));
    });
  }

  it("the recording shows Phaser a moving pad with a pose, presses, sticks, a departure and a new pad at its index", () => {
    const expected = phaserFrames(script);
    const pads = expected.flatMap((f) => f.pads);
    const heard = expected.flatMap((f) => f.heard.map(([event]) => event));
    const sony = script.polls.flatMap((poll) => poll.report.filter((e) => e.vendorId === 0x054c));
    assert.ok(sony.some((e) => e.motion) && sony.some((e) => e.buttons.some((b) => b.value > 0)), "the Sony pad, with motion, pressed");
    assert.ok(pads.some((p) => p.A) && pads.some((p) => p.left), "A and d-pad left pressed");
    assert.ok(pads.some((p) => p.L2 > 0 && p.L2 < 1), "a trigger part way");
    assert.ok(pads.some((p) => p.leftStick[0] !== 0), "a stick out of the dead zone");
    assert.deepEqual([...new Set(heard)], ["connected", "disconnected"]);
    assert.ok(expected[marks.reused].heard.some(([event, index]) => event === "connected" && index === marks.goneIndex), "a pad takes the departed one's index");
  });
});

describe("PlayCanvas rumbling a pad through vibrationActuator", () => {
  it("plays a pulse as a dual-rumble and hears its end", async () => {
    await loadEngine("PlayCanvas");
    // Of the two pads at the end, one with a dual-rumble motor pair, one without.
    const [withEffects, without] = script.polls.at(-1).report.filter(isGamepad);
    assert.ok(withEffects && without, "the recording ends with two gamepads");
    const effectsOf = { [withEffects.index]: ["dual-rumble"] };
    const rumbling = mapReports(script, (e) => ({ ...e, vibrationEffects: effectsOf[e.index] ?? [] }));
    const got = await harnessPage.page.evaluate(
      async ({ script, rumbles, still }) => {
        const { ENGINES } = await import("/page/test/browser/engines.js");
        const engine = ENGINES.PlayCanvas.start();
        const h = await window.harness.start(script, { install: true });
        script.polls.forEach(() => (h.step(), engine.read()));
        const pulse = engine.pulse(rumbles, 0.5, 100);
        const requests = h.requests.map(({ id, params }) => [id, params]);
        h.requests.splice(0).forEach((r) => r.resolve({ isOk: true, result: "complete" }));
        const played = await pulse;
        const none = await engine.pulse(still, 0.5, 100);
        const more = h.requests.length;
        engine.stop();
        h.conn.close();
        return { requests, played, none, more };
      },
      { script: rumbling, rumbles: withEffects.index, still: without.index },
    );
    assert.deepEqual(got.requests, [["play-effect", [withEffects.index, "dual-rumble", 100, 0, 0.5, 0.5, 0, 0]]]);
    assert.equal(got.played, true, "PlayCanvas reads the reply 'complete' as played");
    assert.equal(got.none, false, "a pad without effects has nothing to pulse");
    assert.equal(got.more, 0);
  });
});
