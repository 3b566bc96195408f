// Motion in headless Chromium: a pad whose report carries "motion" gets
// `pose`, shaped as the W3C GamepadPose, and with inputFrames
// `zarvelRotation`, the sum of its reports' turns; null handling, lost
// turns, no raw-input event for motion; and, from the host simulator's own
// recording, the default scenario's quarter turn as a game reads it through
// navigator.getGamepads().
import { describe, it } from "./helpers/test.mjs";
import assert from "node:assert/strict";
import { useHarnessPage } from "./helpers/harness-page.mjs";
import { LABELS, entry, framed, scriptOf } from "./helpers/controllers.mjs";
import { d } from "./helpers/module-json.mjs";
import { readRecording } from "./helpers/recording.mjs";

const harnessPage = useHarnessPage();
const run = (fn, arg) => harnessPage.page.evaluate(fn, arg);

// A Sony pad at index 0 with `motion` as the module writes it (doubles).
const sony = (motion, held = []) => ({
  ...entry({ kind: "gamepad", index: 0, id: "Zarvel Pad Pro", vendorId: 0x054c, productId: 0x0ce6, buttons: 17, held, labels: LABELS.playstation }),
  ...(motion === undefined ? {} : { motion }),
});
const doubles = (values) => (values === null ? null : values.map(d));
// A "motion" member: each sensor's values or null, in frame reports the turn.
const motion = ({ acceleration = [0, 1, 0], angularVelocity = [0, 0, 0], orientation = null, rotation, rotationLost, timestamp = 1000 }) => ({
  acceleration: doubles(acceleration),
  angularVelocity: doubles(angularVelocity),
  orientation: doubles(orientation),
  ...(rotation === undefined ? {} : { rotation: doubles(rotation), rotationLost: rotationLost ?? false }),
  timestamp,
});

// The pose of each poll's pad 0 as data, whether it is frozen, and whether
// it is the very object of the poll before.
const poses = (script, options) =>
  run(
    async ({ script, options }) => {
      const h = await window.harness.start(script, options);
      let before;
      return script.polls.map(() => {
        const pad = h.step()[0];
        const seen = { pose: pad.pose, frozen: pad.pose === null || Object.isFrozen(pad.pose), kept: pad.pose !== null && pad.pose === before, rotation: pad.zarvelRotation, lost: pad.zarvelRotationLost };
        before = pad.pose;
        return seen;
      });
    },
    { script, options },
  );

describe("pose", () => {
  it("is the W3C GamepadPose of the pad's sensors: m/s², rad/s, the orientation x, y, z, w, each a Float32Array", async () => {
    const [got] = await poses(scriptOf([{ report: [sony(motion({ acceleration: [0, 1, 0.5], angularVelocity: [0.5, -3, 0.25], orientation: [0.5, -0.5, 0.5, -0.5] }))] }]));
    assert.deepEqual(got.pose, {
      hasOrientation: true,
      hasPosition: false,
      position: null,
      linearVelocity: null,
      linearAcceleration: Float32Array.of(0, 9.80665, 4.903325),
      angularVelocity: Float32Array.of(0.5, -3, 0.25),
      angularAcceleration: null,
      orientation: Float32Array.of(-0.5, 0.5, -0.5, 0.5),
    });
    assert.equal(got.frozen, true);
    assert.equal(got.rotation, null, "no sum of turns without frame reports");
  });

  it("has null for each sensor the pad lacks, and a pad without sensors has none", async () => {
    const tilt = sony(motion({ angularVelocity: null }));
    const other = { ...entry({ kind: "gamepad", index: 1, id: "Zarvel Pad", vendorId: 0x045e, productId: 0x0b12, buttons: 17, labels: LABELS.xbox }) };
    const got = await run(async (script) => {
      const h = await window.harness.start(script);
      const [a, b] = h.step();
      return { a: a.pose, b: b.pose, hasB: "pose" in b };
    }, scriptOf([{ report: [tilt, other] }]));
    assert.deepEqual(got.a, {
      hasOrientation: false,
      hasPosition: false,
      position: null,
      linearVelocity: null,
      linearAcceleration: Float32Array.of(0, 9.80665, 0),
      angularVelocity: null,
      angularAcceleration: null,
      orientation: null,
    });
    assert.equal(got.b, null);
    assert.equal(got.hasB, true, "every snapshot has the member, as the W3C Gamepad does");
  });

  it("stays as it was through a report whose motion is null, and goes with a report without motion", async () => {
    const turning = motion({ angularVelocity: [0, -2, 0] });
    const got = await poses(
      scriptOf([
        { report: [sony(turning)] },
        { report: [sony(null, [0])] },  // A pressed: a new snapshot, the pose the one before
        { report: [sony(turning)] },    // the same values: still the same pose
        { report: [sony(motion({ angularVelocity: [0, 0, 0] }))] },
        { report: [sony(undefined)] },
      ]),
    );
    assert.deepEqual(got.map((g) => g.pose?.angularVelocity?.[1] ?? null), [-2, -2, -2, 0, null]);
    assert.deepEqual(got.map((g) => g.kept), [false, true, true, false, false]);
  });
});

describe("a null sensor value (the module's NaN)", () => {
  it("shows as 0 in the pose and the turn, the rest of the report applies, and nothing is logged", async () => {
    // Pad 0's gyroscope reads NaN about X (so its turn about X too) and its
    // accelerometer along Y, for one report, while pad 1 presses A.
    const other = (held) => entry({ kind: "gamepad", index: 1, id: "Zarvel Pad", vendorId: 0x045e, productId: 0x0b12, buttons: 17, held });
    const poll = (k, sensors, held) => ({
      now: 100000 * (k + 1),
      report: [framed(sony(motion({ ...sensors, timestamp: 100000 * (k + 1) })), 100000 * (k + 1)), framed(other(held), 100000 * (k + 1))],
    });
    const script = scriptOf([
      poll(0, { rotation: [0, 0, 0] }, []),
      poll(1, { acceleration: [0, null, 0.5], angularVelocity: [null, -2, 0], rotation: [null, -0.5, 0] }, [0]),
      poll(2, { angularVelocity: [0, -2, 0], rotation: [0, -0.5, 0] }, [0]),
    ]);
    const got = await run(async (script) => {
      const h = await window.harness.start(script, { inputFrames: true });
      const stop = window.harness.captureConsole();
      const shown = script.polls.map(() => {
        const [sony, other] = h.step();
        return { a: [...sony.pose.linearAcceleration], w: [...sony.pose.angularVelocity], turned: sony.zarvelRotation, other: other.buttons[0].pressed };
      });
      return { shown, console: stop() };
    }, script);
    assert.deepEqual(got.console, [], "nothing logged");
    assert.deepEqual(got.shown, [
      { a: [0, 9.80665, 0].map(Math.fround), w: [0, 0, 0], turned: [0, 0, 0], other: false },
      { a: [0, 0, 4.903325].map(Math.fround), w: [0, -2, 0], turned: [0, -0.5, 0], other: true },
      { a: [0, 9.80665, 0].map(Math.fround), w: [0, -2, 0], turned: [0, -1, 0], other: true },
    ]);
  });
});

describe("zarvelRotation", () => {
  // Frame reports of the pad, one a poll: its turn since the report before.
  const turns = (rotations, extra = {}) =>
    scriptOf(
      rotations.map(([rotation, rotationLost], k) => ({
        now: 100000 * (k + 1),
        report: [framed(sony(motion({ rotation, rotationLost, angularVelocity: rotation === null ? null : [0, -2, 0], ...extra })), 100000 * (k + 1))],
      })),
    );

  it("sums every report's turn since the pad connected, and marks the one snapshot of a report that lost some", async () => {
    const got = await poses(turns([[[0, 0, 0]], [[0, -0.5, 0]], [[0.25, 0.25, 0], true], [[0, 0, 0]], [[0, -0.125, 0]]]), { inputFrames: true });
    assert.deepEqual(got.map((g) => g.rotation), [[0, 0, 0], [0, -0.5, 0], [0.25, -0.25, 0], [0.25, -0.25, 0], [0.25, -0.375, 0]]);
    assert.deepEqual(got.map((g) => g.lost), [false, false, true, false, false]);
  });

  it("is null without inputFrames, and for a pad without a gyroscope", async () => {
    const plain = await poses(turns([[[0, -0.5, 0]], [[0, -0.5, 0]]]));
    assert.deepEqual(plain.map((g) => g.rotation), [null, null]);
    const noGyroscope = await poses(turns([[null], [null]]), { inputFrames: true });
    assert.deepEqual(noGyroscope.map((g) => g.rotation), [null, null]);
  });

  it("keeps its array and the pad its snapshot while the pad neither turns nor moves, and motion makes no gamepadrawinputchanged", async () => {
    const script = scriptOf(
      [[0, -0.5, 0], [0, 0, 0], [0, 0, 0], [0, 0.25, 0]].map((rotation, k) => ({
        now: 100000 * (k + 1),
        report: [framed(sony(motion({ rotation, angularVelocity: [0, k === 3 ? 2 : 0, 0], timestamp: 100000 * (k + 1) })), 100000 * (k + 1))],
      })),
    );
    const got = await run(async (script) => {
      const h = await window.harness.start(script, { inputFrames: true });
      const pads = script.polls.map(() => h.step()[0]);
      return { same: pads.slice(1).map((p, k) => p === pads[k]), sameRotation: pads.slice(1).map((p, k) => p.zarvelRotation === pads[k].zarvelRotation), raw: h.rawEvents.length };
    }, script);
    assert.deepEqual(got.same, [true, true, false], "a new snapshot when the pose changes, none while it turns by nothing");
    assert.deepEqual(got.sameRotation, [true, true, false]);
    assert.equal(got.raw, 0, "no input frame is motion");
  });
});

describe("input frames of a pad with motion", () => {
  it("gives a frame's gamepadrawinputchanged the pose and the turn the page had before the report", async () => {
    // A press in a frame between the two polls, and the pad turning by then.
    const pad = (held, angularVelocity, rotation, timestamp) =>
      framed(sony(motion({ angularVelocity, rotation, timestamp }), held), timestamp);
    const pressed = sony(undefined, [0]);
    const script = scriptOf([
      { now: 100000, report: [pad([], [0, 0, 0], [0, 0, 0], 100000)] },
      {
        now: 200000,
        report: [{ ...pad([], [0, -2, 0], [0, -0.2, 0], 200000), frames: [{ axes: pressed.axes, buttons: pressed.buttons, timestamp: 150000 }] }],
      },
    ]);
    const got = await run(async (script) => {
      const h = await window.harness.start(script, { inputFrames: true });
      const seen = [];
      h.conn.addEventListener("gamepadrawinputchanged", (e) => seen.push(e.gamepad));
      const first = h.step()[0];
      const second = h.step()[0];
      return {
        count: seen.length,
        framePose: seen[0].pose === first.pose,
        frameRotation: seen[0].zarvelRotation === first.zarvelRotation,
        frameLost: seen[0].zarvelRotationLost,
        rotations: [first.zarvelRotation, seen[0].zarvelRotation, seen.at(-1).zarvelRotation, second.zarvelRotation],
        lastPose: seen.at(-1).pose === second.pose,
      };
    }, script);
    assert.equal(got.count, 2, "the frame's press and the current state's release");
    assert.equal(got.framePose, true, "the frame's snapshot has the pose from before the report");
    assert.equal(got.frameRotation, true);
    assert.equal(got.frameLost, false);
    assert.deepEqual(got.rotations, [[0, 0, 0], [0, 0, 0], [0, -0.2, 0], [0, -0.2, 0]]);
    assert.equal(got.lastPose, true, "the current state's event has the report's own pose");
  });
});

describe("the default scenario's quarter turn, replayed from the module's recording", () => {
  it("reads pose.angularVelocity and the change of zarvelRotation through navigator.getGamepads()", async () => {
    // By the scenario: pad 1 (Sony's) turns at -pi rad/s about its Y axis
    // from 1.2 s to 1.7 s, a quarter turn clockwise seen from above.
    const got = await run(async (lines) => {
      const { createReplay } = await import("/page/replay.js");
      const { connectGamepads } = await import("/page/gamepads.js");
      const replay = createReplay(lines);
      const conn = connectGamepads(replay.transport, { schedule() {}, inputFrames: true });
      conn.install();
      const at = async (t) => {
        await replay.advanceTo(t);
        const pad = navigator.getGamepads()[1];
        return { id: pad.id, turning: [...pad.pose.angularVelocity], turned: [...pad.zarvelRotation], tilt: [...pad.pose.linearAcceleration] };
      };
      const before = await at(1190);
      await conn.ready;
      return { before, during: await at(1450), after: await at(1710) };
    }, readRecording());
    assert.match(got.before.id, /^Zarvel Pad Pro \(STANDARD GAMEPAD Vendor: 054c Product: 0ce6\)$/);
    assert.deepEqual(got.before.turning, [0, 0, 0]);
    assert.deepEqual(got.during.turning, [...Float32Array.of(0, -3.14159, 0)]);
    assert.deepEqual(got.after.turning, [0, 0, 0]);
    const turn = got.after.turned.map((r, axis) => r - got.before.turned[axis]);
    assert.ok(Math.abs(turn[1] + Math.PI / 2) < 1e-4 && turn[0] === 0 && turn[2] === 0, `a quarter turn about Y: ${turn}`);
    assert.deepEqual(got.before.tilt, [...Float32Array.of(0, 9.80665, 0)], "lying flat");
  });
});
