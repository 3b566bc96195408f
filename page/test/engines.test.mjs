// Real engines behind install(): Babylon.js and PlayCanvas, their published
// builds from npm (pinned in package.json), read the companion's pads in
// headless Chromium while the default recording plays (its Sony pad with a
// pose), and a racing wheel beside a gamepad; what each engine itself
// reports is checked poll by poll.
import { describe, it } from "./helpers/test.mjs";
import assert from "node:assert/strict";
import { useHarnessPage } from "./helpers/harness-page.mjs";
import { RECORDING, isGamepad, landmarks, mapReports, pageId, presentAfterEachPoll, readRecording, toScript } from "./helpers/recording.mjs";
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
  const url = await harnessPage.page.evaluate(async (name) => (await import("/page/test/browser/engines.js")).ENGINES[name].script, name);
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
