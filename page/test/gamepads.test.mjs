// The companion (gamepads.js) in headless Chromium, fed poll by poll from the
// default recording through a scripted stand-in of the module.
import { describe, it } from "./helpers/test.mjs";
import assert from "node:assert/strict";
import { useHarnessPage } from "./helpers/harness-page.mjs";
import { RECORDING, addedButtons, faceStyleOf, isGamepad, kindOf, landmarks, mapReports, pageId, pageLabels, poseOf, readRecording, reportText, toScript, withReport } from "./helpers/recording.mjs";
import { HAT, LABELS, entry, reportOf, scriptOf } from "./helpers/controllers.mjs";

const script = toScript(readRecording());
const marks = landmarks(script);

const harnessPage = useHarnessPage();

const run = (fn, arg) => harnessPage.page.evaluate(fn, arg);

const HOME = { pressed: false, touched: false, value: 0 };

// What getGamepads() should hold for one report entry (timestamps aside;
// the actuator as data), read as extended reports: its pose from its
// motion (`motion`, the last one read when the entry's is null), no sum of
// turns.
function asGamepad(entry, motion = entry.motion) {
  const effects = entry.vibrationEffects ?? [];
  return {
    id: pageId(entry),
    index: entry.index,
    connected: true,
    mapping: isGamepad(entry) ? "standard" : "",
    axes: entry.axes,
    buttons: [
      ...entry.buttons.map((b) => ({ pressed: b.pressed, touched: b.pressed || b.value !== 0, value: b.value })),
      ...Array(addedButtons(entry)).fill(HOME),
    ],
    vibrationActuator: effects.length === 0 ? null : { effects, type: "dual-rumble" },
    pose: motion === undefined || motion === null ? null : poseOf(motion),
    zarvelKind: kindOf(entry),
    zarvelLabels: pageLabels(entry),
    zarvelFaceStyle: faceStyleOf(pageLabels(entry)),
    zarvelRotation: null,
    zarvelRotationLost: false,
  };
}

// A pad as it came out of the page, without its timestamp, its actuator as
// data (its functions arrive as undefined members).
const asData = ({ timestamp, vibrationActuator: a, ...rest }) => ({
  ...rest,
  vibrationActuator: a === null ? null : { effects: a.effects, type: a.type },
});
const withoutTimestamp = (slots) => slots.map((g) => (g === null ? null : asData(g)));

// Replays the protocol by hand: a pad is there from the report that first
// lists it until the gamepad-disconnected for its index. The array has the
// browser's own number of places, or more for a higher index. Beside each
// pad, its timestamp: the time of the report that last changed it.
function expectedSlots(polls, browserSlots) {
  const present = new Map();
  let length = browserSlots;
  return polls.map((poll) => {
    for (const m of poll.messages) if (m.id === "gamepad-disconnected") present.delete(m.params.index);
    for (const entry of poll.report) {
      // A frame report's own members (its frames, their times, its turns)
      // are no change of the pad, nor is the time of its sensors' reading;
      // a report that could not read them keeps what the one before read.
      const { frames, framesLost, timestamp, ...state } = entry;
      const known = present.get(entry.index);
      const motion = entry.motion === null ? known?.motion : entry.motion;
      if (motion !== undefined) {
        state.motion = motion === null ? null : { acceleration: motion.acceleration, angularVelocity: motion.angularVelocity, orientation: motion.orientation };
      }
      const text = reportText([state]);
      if (known?.text !== text) present.set(entry.index, { entry, text, t: poll.t, motion });
      length = Math.max(length, entry.index + 1);
    }
    const at = (i) => present.get(i);
    return {
      slots: Array.from({ length }, (_, i) => (at(i) ? asGamepad(at(i).entry, at(i).motion) : null)),
      timestamps: Array.from({ length }, (_, i) => at(i)?.t ?? null),
    };
  });
}

describe(`getGamepads() over the recording (${RECORDING})`, () => {
  it("matches every report, indexed by the pads' index, each pad stamped with the report that changed it", async () => {
    const { frames, browserSlots } = await run(async (script) => {
      const h = await window.harness.start(script);
      return { frames: script.polls.map(() => h.step()), browserSlots: window.harness.browserSlots() };
    }, script);
    const expected = expectedSlots(script.polls, browserSlots);
    frames.forEach((slots, k) => {
      assert.deepEqual(withoutTimestamp(slots), expected[k].slots, `after poll ${k} (t=${script.polls[k].t})`);
      assert.deepEqual(slots.map((g) => g?.timestamp ?? null), expected[k].timestamps, `timestamps after poll ${k}`);
    });
  });

  it("leaves a hole at a departed index until a new pad takes it", async () => {
    const { left, goneIndex, goneId, reused } = marks;
    const seen = await run(async ({ script, left, reused }) => {
      const h = await window.harness.start(script);
      const at = {};
      for (let k = 0; k < script.polls.length; k++) {
        const slots = h.step();
        if ([left - 1, left, reused - 1, reused].includes(k)) at[k] = slots;
      }
      at.last = h.conn.getGamepads();
      return at;
    }, { script, left, reused });

    const departing = script.polls[left - 1].report.find((p) => p.index === goneIndex);
    assert.equal(departing.id, goneId);
    assert.equal(seen[left - 1][goneIndex].id, pageId(departing), "the departing pad is there before it leaves");
    assert.equal(seen[left][goneIndex], null, "its place is empty once it has left");
    assert.equal(seen[left].length, seen[left - 1].length, "the array keeps its places");
    assert.equal(seen[reused - 1][goneIndex], null, "still empty right before the next pad comes");
    const newcomer = script.polls[reused].report.find((p) => p.index === goneIndex);
    assert.deepEqual(withoutTimestamp([seen[reused][goneIndex]])[0], asGamepad(newcomer));

    // Reports list pads in registry order; getGamepads() is by index anyway.
    const lastReport = script.polls.at(-1).report.map((p) => p.index);
    assert.notDeepEqual(lastReport, [...lastReport].sort((a, b) => a - b), "recording ends with registry order != index order");
    seen.last.forEach((g, i) => g && assert.equal(g.index, i));
  });

  it("keeps a pad that one report leaves out, with its last state", async () => {
    // A poll in the two-pad stretch where the first pad moves across it, so
    // the skipped report is visible.
    const k = script.polls.findIndex(
      (p, i) =>
        i > marks.both &&
        i + 1 < script.polls.length &&
        p.report.length >= 2 &&
        reportText([script.polls[i - 1].report[0]]) !== reportText([script.polls[i + 1].report[0]]) &&
        script.polls[i + 1].report[0]?.index === p.report[0].index,
    );
    assert.ok(k > 0, "the recording has a poll where a pad moves while another is connected");
    const missing = script.polls[k].report[0];
    const gapped = withReport(script, k, script.polls[k].report.slice(1));

    const got = await run(async ({ script, k, index }) => {
      const h = await window.harness.start(script);
      while (h.frame < k) h.step();
      const before = h.conn.getGamepads();
      const eventsBefore = h.events.length;
      const during = h.step();
      const eventsDuring = h.events.length - eventsBefore;
      const after = h.step();
      return { before, during, after, same: before[index] === during[index], eventsDuring };
    }, { script: gapped, k, index: missing.index });

    assert.equal(got.same, true, "the same snapshot stays in place");
    assert.equal(got.during[missing.index].connected, true);
    assert.equal(got.eventsDuring, 0, "no event for a missed reading");
    assert.deepEqual(withoutTimestamp([got.after[missing.index]])[0], asGamepad(script.polls[k + 1].report[0]));
  });

  it("hands out snapshots that later reports never change", async () => {
    // Repeat one two-pad poll, so the repeat changes nothing.
    const k = marks.both + 10;
    const repeated = structuredClone(script);
    repeated.polls.splice(k + 1, 0, { ...structuredClone(script.polls[k]), t: script.polls[k].t + 1 });

    const got = await run(async ({ script, k }) => {
      const h = await window.harness.start(script);
      while (h.frame < k + 1) h.step();
      const kept = h.conn.getGamepads();
      const text = JSON.stringify(kept);
      const repeat = h.step();
      const sameAfterRepeat = kept.map((g, i) => g === repeat[i]);
      while (h.frame < script.polls.length) h.step();
      // Game code writing into a pad it kept must not reach the companion's state.
      const pad = kept.find(Boolean);
      try {
        pad.id = "changed";
        pad.buttons[0].pressed = "changed";
        pad.axes[0] = 99;
      } catch {}
      const current = h.conn.getGamepads()[pad.index];
      return {
        unchanged: JSON.stringify(kept) === text,
        currentUntouched: current === null || (current.buttons[0].pressed !== "changed" && current.axes[0] !== 99),
        sameAfterRepeat,
        kept,
        last: h.conn.getGamepads(),
      };
    }, { script: repeated, k });

    assert.equal(got.unchanged, true, "objects handed out earlier still show their own poll");
    assert.equal(got.currentUntouched, true, "writes into a snapshot go nowhere");
    assert.ok(got.sameAfterRepeat.every(Boolean), "an unchanged pad keeps its object");
    for (const g of got.kept.filter(Boolean)) {
      assert.ok(g.timestamp <= script.polls[k].t, `timestamp ${g.timestamp} is that of a report up to poll ${k}`);
    }
    for (const g of got.last.filter(Boolean)) {
      assert.ok(script.polls.some((p) => p.t === g.timestamp), `timestamp ${g.timestamp} is a report's time`);
    }
  });
});

describe("report shape", () => {
  // The module's own example of one report.
  const EXAMPLE =
    '{"gamepads":[{"axes":[0.5,-0.25,0.0,-0.0],"buttons":[{"pressed":true,"value":1.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":true,"value":0.75},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0},{"pressed":false,"value":0.0}],"id":"Pad","index":1,"vibrationEffects":[]}]}';

  it("turns a report into a W3C-shaped Gamepad at its index", async () => {
    const { got, browserSlots } = await run(async (data) => {
      const h = await window.harness.start({ initReply: { isOk: true }, polls: [{ t: 42, messages: [{ id: "input-update", params: { data } }] }] });
      return { got: h.step(), browserSlots: window.harness.browserSlots() };
    }, EXAMPLE);
    const off = { pressed: false, touched: false, value: 0 };
    const buttons = Array.from({ length: 17 }, () => off);
    buttons[0] = { pressed: true, touched: true, value: 1 };
    buttons[6] = { pressed: true, touched: true, value: 0.75 };
    assert.deepEqual(got, [
      null,
      { id: "Pad", index: 1, connected: true, timestamp: 42, mapping: "standard", axes: [0.5, -0.25, 0, -0], buttons, vibrationActuator: null, pose: null, zarvelKind: "gamepad", zarvelLabels: Array(17).fill(""), zarvelFaceStyle: "", zarvelRotation: null, zarvelRotationLost: false },
      ...Array(browserSlots - 2).fill(null),
    ]);
    assert.ok(Object.is(got[1].axes[3], -0), "negative zero survives");
  });

  it("stamps every pad a report changes with that report's arrival time, one for all", async () => {
    const pads = (wheel) => [
      entry({ kind: "gamepad", index: 0, id: "Pad" }),
      entry({ kind: "racing-wheel", index: 1, id: "Wheel", axes: [wheel, 0, 0, 0, 0] }),
      entry({ kind: "controller", index: 2, id: "Joystick", axes: [0], buttons: 2 }),
    ];
    const got = await run(async (reports) => {
      const { connectGamepads } = await import("/page/gamepads.js");
      const host = window.harness.manualTransport();
      // A clock that moves on at every look, as a real one may.
      let clock = 0;
      const conn = connectGamepads(host.transport, { schedule() {}, now: () => (clock += 10) });
      host.init.resolve({ isOk: true });
      await conn.ready;
      return reports.map((data) => {
        host.deliver("input-update", { data });
        return conn.getGamepads().slice(0, 3).map((g) => g.timestamp);
      });
    }, [reportOf(pads(0)), reportOf(pads(0.5))]);
    assert.deepEqual(got, [
      [10, 10, 10],
      [10, 20, 10],
    ], "the clock read once per report; a pad the report does not change keeps its stamp");
  });

  it("shows a null value or axis (the module's NaN) as 0, reads the rest of the report and says nothing", async () => {
    // Pad 0's left trigger and left stick's Y read NaN for three reports,
    // while pad 1 moves its stick and presses A.
    const faulty = (k) => {
      const p = entry({ kind: "gamepad", index: 0, id: "Faulty", buttons: 17, held: k === 2 ? [3] : [], axes: [0.5, null, 0, 0] });
      p.buttons[6] = { pressed: false, value: null };
      return p;
    };
    const moving = (k) => entry({ kind: "gamepad", index: 1, id: "Moving", buttons: 17, held: k > 0 ? [0] : [], axes: [k / 4, 0, 0, 0] });
    const script = scriptOf([0, 1, 2].map((k) => ({ t: k + 1, report: [faulty(k), moving(k)] })));
    const got = await run(async (script) => {
      const h = await window.harness.start(script);
      const stop = window.harness.captureConsole();
      const shown = script.polls.map(() => h.step().slice(0, 2));
      return {
        console: stop(),
        faulty: shown.map(([g]) => ({ axes: g.axes, trigger: g.buttons[6], pressed: g.buttons.flatMap((b, i) => (b.pressed ? [i] : [])) })),
        faultyKept: shown[0][0] === shown[1][0],
        moving: shown.map(([, g]) => ({ x: g.axes[0], a: g.buttons[0].pressed })),
        events: h.events.map((e) => `${e.type} ${e.gamepad.index}`),
      };
    }, script);
    assert.deepEqual(got.console, [], "nothing logged");
    const RELEASED = { pressed: false, touched: false, value: 0 };
    assert.deepEqual(got.faulty, [
      { axes: [0.5, 0, 0, 0], trigger: RELEASED, pressed: [] },
      { axes: [0.5, 0, 0, 0], trigger: RELEASED, pressed: [] },
      { axes: [0.5, 0, 0, 0], trigger: RELEASED, pressed: [3] },
    ], "the faulty pad's other controls read as reported");
    assert.equal(got.faultyKept, true, "a null shown as 0 again is no change of the pad");
    assert.deepEqual(got.moving, [
      { x: 0, a: false },
      { x: 0.25, a: true },
      { x: 0.5, a: true },
    ], "the other pad moves in every report");
    assert.deepEqual(got.events, ["gamepadconnected 0", "gamepadconnected 1"]);
  });

  it("checks a report's indices in one pass: each pad's index is read as often among 1,024 pads as among 16", async () => {
    const padsOf = (count) => reportOf(Array.from({ length: count }, (_, index) => entry({ kind: "gamepad", index, buttons: 17 })));
    const got = await run(async (reports) => {
      const { connectGamepads } = await import("/page/gamepads.js");
      // Every read of a pad's "index" is counted, through the parse the
      // companion makes of each report.
      const parse = JSON.parse;
      let reads = 0;
      const counted = (pad) => new Proxy(pad, { get: (target, key) => ((key === "index" && reads++), target[key]) });
      JSON.parse = (text) => {
        const doc = parse(text);
        doc.gamepads = doc.gamepads.map(counted);
        return doc;
      };
      const perPad = [];
      try {
        for (const data of reports) {
          const host = window.harness.manualTransport();
          const conn = connectGamepads(host.transport, { schedule() {} });
          host.init.resolve({ isOk: true });
          await conn.ready;
          reads = 0;
          host.deliver("input-update", { data });
          perPad.push(reads / conn.getGamepads().filter(Boolean).length);
          conn.close();
        }
      } finally {
        JSON.parse = parse;
      }
      return perPad;
    }, [padsOf(16), padsOf(1024)]);
    assert.ok(got[0] > 0, "the count sees the reads");
    assert.equal(got[1], got[0], `reads of a pad's index: ${got[0]} a pad among 16, ${got[1]} among 1,024`);
  });

  const TOUCHED = [
    { pressed: false, value: 0, touched: false },
    { pressed: false, value: 0.3, touched: true },
    { pressed: true, value: 1, touched: true },
    { pressed: true, value: 0.5, touched: true },
    { pressed: false, value: -0.2, touched: true },
  ];
  it("marks a button touched when it is pressed or has a value", async () => {
    // As a module from before the home button sends it: 16 buttons, no labels.
    const { labels, ...early } = script.polls[marks.both].report[0];
    const report = [early];
    report[0].buttons = Array.from({ length: 16 }, (_, i) => TOUCHED[i % TOUCHED.length]).map(({ pressed, value }) => ({ pressed, value }));
    const data = reportText(report);
    const pad = await run(async (data) => {
      const h = await window.harness.start({ initReply: { isOk: true }, polls: [{ t: 1, messages: [{ id: "input-update", params: { data } }] }] });
      return h.step().find(Boolean);
    }, data);
    pad.buttons.slice(0, 16).forEach((b, i) => {
      const c = TOUCHED[i % TOUCHED.length];
      assert.equal(b.touched, c.touched, `button ${i}: pressed ${c.pressed}, value ${c.value}`);
    });
    assert.deepEqual(pad.buttons[16], HOME, "the home button is never pressed");
  });
});

// One report holding a gamepad of the recording at index 0, as a module
// from before the home button sends it (16 buttons, no labels), changed by
// `pad` (its ids and kind only when `pad` has them), and the pad the page
// makes of it.
async function padFrom(pad) {
  const { vendorId, productId, kind, mapping, labels, ...base } = script.polls[marks.both].report.find(isGamepad);
  const data = reportText([{ ...base, buttons: base.buttons.slice(0, 16), index: 0, ...pad }]);
  return run(async (data) => {
    const h = await window.harness.start({ initReply: { isOk: true }, polls: [{ t: 1, messages: [{ id: "input-update", params: { data } }] }] });
    return h.step()[0];
  }, data);
}

describe("ids and buttons", () => {
  // Buttons as Chrome has them: the standard 17 (home last), and for Sony's
  // and Nintendo's pads an 18th (touchpad, capture); the added ones never
  // pressed.
  const IDS = [
    { name: "a plain report: the display name alone", pad: { id: "Zarvel Pad" }, id: "Zarvel Pad", buttons: 17 },
    { name: "vendor and product", pad: { id: "Zarvel Pad", vendorId: 0x045e, productId: 0x0b12 }, id: "Zarvel Pad (STANDARD GAMEPAD Vendor: 045e Product: 0b12)", buttons: 17 },
    { name: "small ids padded to four digits", pad: { id: "P", vendorId: 1, productId: 0x2a }, id: "P (STANDARD GAMEPAD Vendor: 0001 Product: 002a)", buttons: 17 },
    { name: "the largest and smallest ids", pad: { id: "P", vendorId: 0xffff, productId: 0 }, id: "P (STANDARD GAMEPAD Vendor: ffff Product: 0000)", buttons: 17 },
    { name: "vendor 0", pad: { id: "P", vendorId: 0, productId: 0x1234 }, id: "P (STANDARD GAMEPAD Vendor: 0000 Product: 1234)", buttons: 17 },
    { name: "a name beyond ASCII, Nintendo's", pad: { id: "Zarvel Arcade Pad – Édition Ōkami", vendorId: 0x057e, productId: 0x2009 }, id: "Zarvel Arcade Pad – Édition Ōkami (STANDARD GAMEPAD Vendor: 057e Product: 2009)", buttons: 18 },
    { name: "no name, Sony's", pad: { id: "", vendorId: 0x054c, productId: 0x0ce6 }, id: "Unknown Gamepad (STANDARD GAMEPAD Vendor: 054c Product: 0ce6)", buttons: 18 },
    { name: "no name in a plain report", pad: { id: "" }, id: "Unknown Gamepad", buttons: 17 },
  ];
  for (const { name, pad, id, buttons } of IDS) {
    it(`writes the id and buttons as Chrome does: ${name}`, async () => {
      const got = await padFrom(pad);
      assert.equal(got.id, id);
      assert.equal(got.buttons.length, buttons);
      assert.deepEqual(got.buttons.slice(16), Array(buttons - 16).fill(HOME));
    });
  }

  // Modules of before: "init" answered, plain reports (gamepads only,
  // without ids, kinds, labels or frames, GameInput's 16 buttons), with an empty
  // effects list or (before vibration) without one.
  const plain = ({ vendorId, productId, kind, mapping, labels, vibrationEffects, timestamp, frames, framesLost, ...entry }) => ({ ...entry, buttons: entry.buttons.slice(0, 16) });
  const OLDER_MODULES = [
    { name: "ignores the extended-report request", change: (entry) => ({ ...plain(entry), vibrationEffects: [] }) },
    { name: "predates vibration", change: plain },
  ];
  for (const { name, change } of OLDER_MODULES) {
    it(`works with a module that ${name}`, async () => {
      const plainScript = mapReports(script, (entry) => (isGamepad(entry) ? change(entry) : null));
      const got = await run(async (script) => {
        const h = await window.harness.start(script);
        const frames = script.polls.map(() => h.step());
        return { sent: h.sent.slice(0, 2), frames, ready: h.readyError, browserSlots: window.harness.browserSlots() };
      }, plainScript);
      assert.equal(got.ready, null);
      assert.deepEqual(got.sent, ["request init [true]", "post poll-gamepad-state"]);
      const expected = expectedSlots(plainScript.polls, got.browserSlots);
      got.frames.forEach((slots, k) => assert.deepEqual(withoutTimestamp(slots), expected[k].slots, `after poll ${k}`));
      const ids = new Set(got.frames.flat().filter(Boolean).map((g) => g.id));
      assert.deepEqual([...ids].sort(), [...new Set(plainScript.polls.flatMap((p) => p.report.map((e) => e.id)))].sort(), "display names alone");
      assert.ok(got.frames.flat().every((g) => g === null || (g.vibrationActuator === null && g.buttons.length === 17 && g.zarvelKind === "gamepad")), "gamepads of 17 buttons without a vendor");
    });
  }
});

describe("the whole pad: the home button, paddles and labels", () => {
  const stepOnce = (raws) =>
    run(async (script) => {
      const h = await window.harness.start(script);
      return script.polls.map(() => {
        const pad = h.step()[0];
        return { pressed: pad.buttons.map((b) => b.pressed), labels: pad.zarvelLabels, style: pad.zarvelFaceStyle, frozen: Object.isFrozen(pad.zarvelLabels) };
      });
    }, scriptOf(raws.map((raw) => ({ report: [raw] }))));

  // A gamepad reporting `reported` buttons, all held, labelled by their
  // index, and what the page shows: how many buttons, the added ones never
  // pressed and labelled "". Written out by hand.
  const COUNTS = [
    { name: "16, a module from before the home button: the home button added", reported: 16, vendorId: 0x045e, buttons: 17 },
    { name: "16 of Sony's: the home button and the 18th added", reported: 16, vendorId: 0x054c, buttons: 18 },
    { name: "17, with the module's home button: nothing added", reported: 17, vendorId: 0x045e, buttons: 17 },
    { name: "17 of Sony's: the 18th added", reported: 17, vendorId: 0x054c, buttons: 18 },
    { name: "17 of Nintendo's: the 18th added", reported: 17, vendorId: 0x057e, buttons: 18 },
    { name: "21, an Elite pad's paddles as 17 to 20: nothing added", reported: 21, vendorId: 0x045e, buttons: 21 },
    { name: "21 of Sony's: the paddles, and no 18th", reported: 21, vendorId: 0x054c, buttons: 21 },
  ];
  for (const { name, reported, vendorId, buttons } of COUNTS) {
    it(`shows a gamepad's report of ${name}`, async () => {
      const labels = Array.from({ length: reported }, (_, i) => `L${i}`);
      const all = Array.from({ length: reported }, (_, i) => i);
      const [got] = await stepOnce([entry({ kind: "gamepad", index: 0, vendorId, productId: 1, buttons: reported, held: all, labels })]);
      const added = buttons - reported;
      assert.deepEqual(got.pressed, [...Array(reported).fill(true), ...Array(added).fill(false)]);
      assert.deepEqual(got.labels, [...labels, ...Array(added).fill("")]);
      assert.equal(got.frozen, true);
    });
  }

  // The labels each family's pads report, and the style the page names.
  const STYLES = [
    { name: "an Xbox pad's", labels: LABELS.xbox, style: "xbox" },
    { name: "an Elite pad's", labels: LABELS.elite, style: "xbox" },
    { name: "a pad with Sony's icons", labels: LABELS.playstation, vendorId: 0x054c, style: "playstation", added: 1 },
    { name: "a pad with Nintendo's letters", labels: LABELS.nintendo, vendorId: 0x057e, style: "nintendo", added: 1 },
    { name: "Cross beside any other", labels: ["Cross", "B", ...LABELS.xbox.slice(2)], style: "playstation" },
    { name: "A beside A", labels: ["A", "A", ...LABELS.xbox.slice(2)], style: "" },
    { name: "B beside B", labels: ["B", "B", ...LABELS.xbox.slice(2)], style: "" },
    { name: "A and B on other buttons", labels: ["X", "Y", "A", "B", ...LABELS.xbox.slice(4)], style: "" },
    { name: "Circle at the bottom", labels: ["Circle", "Cross", ...LABELS.xbox.slice(2)], style: "" },
    { name: "none, a pad without gamepadInfo", labels: Array(17).fill(""), style: "" },
  ];
  for (const { name, labels, vendorId = 0x045e, style, added = 0 } of STYLES) {
    it(`gives zarvelLabels and zarvelFaceStyle for ${name} labels`, async () => {
      const [got] = await stepOnce([entry({ kind: "gamepad", index: 0, vendorId, productId: 1, buttons: labels.length, labels })]);
      assert.deepEqual(got.labels, [...labels, ...Array(added).fill("")]);
      assert.equal(got.style, style);
    });
  }

  it("gives a pad of a module from before labels none: all \"\", no style", async () => {
    const [got] = await stepOnce([entry({ kind: "gamepad", index: 0, vendorId: 0x054c, productId: 1, buttons: 16 })]);
    assert.deepEqual(got.labels, Array(18).fill(""));
    assert.equal(got.style, "");
  });

  it("shows a guide press as buttons[16].pressed, poll by poll, the labels kept in one array", async () => {
    const pad = (held) => entry({ kind: "gamepad", index: 0, id: "Zarvel Pad", vendorId: 0x045e, productId: 0x0b12, buttons: 17, held, labels: LABELS.xbox });
    const got = await run(async (script) => {
      const h = await window.harness.start(script);
      const pads = script.polls.map(() => h.step()[0]);
      return { home: pads.map((p) => p.buttons[16]), sameLabels: pads.every((p) => p.zarvelLabels === pads[0].zarvelLabels), distinct: new Set(pads).size };
    }, scriptOf([[], [16], [16], [], []].map((held) => ({ report: [pad(held)] }))));
    const up = { pressed: false, touched: false, value: 0 };
    const down = { pressed: true, touched: true, value: 1 };
    assert.deepEqual(got.home, [up, down, down, up, up]);
    assert.equal(got.sameLabels, true, "the labels are read once and kept");
    assert.equal(got.distinct, 3, "a new snapshot for each change, none for a repeat");
  });
});

describe("controllers other than gamepads", () => {
  const HELD = { pressed: true, touched: true, value: 1 };
  // Each as the browser gives a controller without the standard mapping:
  // mapping "", no "STANDARD GAMEPAD" in the id, the axes and buttons the
  // report has, nothing added; the kind in zarvelKind.
  const CONTROLLERS = [
    {
      name: "a racing wheel",
      pad: { kind: "racing-wheel", id: "Zarvel Wheel", vendorId: 0x046d, productId: 0xc262, axes: [0.5, 1, 0, 0.25, 0], held: [0, 5, 13] },
      id: "Zarvel Wheel (Vendor: 046d Product: c262)",
      buttons: 14,
    },
    {
      name: "a flight stick, its hat up-right",
      pad: { kind: "flight-stick", id: "Zarvel Stick", vendorId: 0x044f, productId: 0x0402, axes: [-0.25, 0.5, 0, 0.75, -0.7142857142857143], held: [0, 9] },
      id: "Zarvel Stick (Vendor: 044f Product: 0402)",
      buttons: 10,
    },
    {
      name: "an arcade stick, which has no axes",
      pad: { kind: "arcade-stick", id: "Zarvel Arcade", vendorId: 0x0f0d, productId: 0x00c1, held: [0, 7, 13] },
      id: "Zarvel Arcade (Vendor: 0f0d Product: 00c1)",
      buttons: 14,
    },
    {
      name: "a joystick with two hats, one centred",
      pad: { kind: "controller", id: "Zarvel Joystick", vendorId: 0x0079, productId: 0x0006, axes: [-1, 0.25, 1, 1.2857142857142858, 1], buttons: 12, held: [11] },
      id: "Zarvel Joystick (Vendor: 0079 Product: 0006)",
      buttons: 12,
    },
    {
      name: "a controller at the caps: 16 axes, 32 buttons",
      pad: { kind: "controller", id: "Zarvel Panel", vendorId: 1, productId: 0x2a, axes: Array.from({ length: 16 }, (_, i) => -1 + i / 8), buttons: 32, held: [16, 31] },
      id: "Zarvel Panel (Vendor: 0001 Product: 002a)",
      buttons: 32,
    },
    {
      name: "a controller of one switch alone",
      pad: { kind: "controller", id: "Zarvel Hat", vendorId: 0xffff, productId: 0, axes: [HAT.down], buttons: 0 },
      id: "Zarvel Hat (Vendor: ffff Product: 0000)",
      buttons: 0,
    },
    {
      name: "a wheel without a name, with rumble motors",
      pad: { kind: "racing-wheel", id: "", vendorId: 0x046d, productId: 0xc24f, effects: ["dual-rumble"] },
      id: "Unknown Gamepad (Vendor: 046d Product: c24f)",
      buttons: 14,
    },
    // Labels are a gamepad's: any a wheel's report carried would be left unread.
    {
      name: "a racing wheel whose report carries labels",
      pad: { kind: "racing-wheel", id: "Zarvel Wheel", vendorId: 0x046d, productId: 0xc262, labels: LABELS.xbox.slice(0, 14), held: [0] },
      id: "Zarvel Wheel (Vendor: 046d Product: c262)",
      buttons: 14,
    },
    // Sony's and Nintendo's vendor ids add buttons to a gamepad only.
    {
      name: "a racing wheel of Sony's",
      pad: { kind: "racing-wheel", id: "Zarvel Wheel", vendorId: 0x054c, productId: 0x0001, held: [13] },
      id: "Zarvel Wheel (Vendor: 054c Product: 0001)",
      buttons: 14,
    },
    {
      name: "a flight stick of Nintendo's",
      pad: { kind: "flight-stick", id: "Zarvel Stick", vendorId: 0x057e, productId: 0x0002, held: [9] },
      id: "Zarvel Stick (Vendor: 057e Product: 0002)",
      buttons: 10,
    },
    {
      name: "an arcade stick of Sony's",
      pad: { kind: "arcade-stick", id: "Zarvel Arcade", vendorId: 0x054c, productId: 0x0003 },
      id: "Zarvel Arcade (Vendor: 054c Product: 0003)",
      buttons: 14,
    },
    {
      name: "a controller of Nintendo's with 16 buttons",
      pad: { kind: "controller", id: "Zarvel Joystick", vendorId: 0x057e, productId: 0x0004, axes: [0, 0], buttons: 16, held: [15] },
      id: "Zarvel Joystick (Vendor: 057e Product: 0004)",
      buttons: 16,
    },
    {
      name: "a gamepad, which keeps the standard mapping",
      pad: { kind: "gamepad", id: "Zarvel Pad", vendorId: 0x045e, productId: 0x0b12, axes: [0.5, -0.25, 0, 0], held: [0] },
      id: "Zarvel Pad (STANDARD GAMEPAD Vendor: 045e Product: 0b12)",
      buttons: 17,
    },
  ];
  for (const { name, pad, id, buttons } of CONTROLLERS) {
    it(`shows a controller as the browser does, its kind in zarvelKind: ${name}`, async () => {
      const raw = entry({ index: 2, ...pad });
      const got = await run(async (script) => {
        const h = await window.harness.start(script);
        return h.step()[2];
      }, scriptOf([{ report: [raw] }]));
      const held = new Set(pad.held ?? []);
      const effects = pad.effects ?? [];
      assert.deepEqual(asData(got), {
        id,
        index: 2,
        connected: true,
        mapping: pad.kind === "gamepad" ? "standard" : "",
        axes: raw.axes,
        buttons: Array.from({ length: buttons }, (_, i) => (held.has(i) ? HELD : HOME)),
        vibrationActuator: effects.length ? { effects, type: "dual-rumble" } : null,
        pose: null,
        zarvelKind: pad.kind,
        zarvelLabels: Array(buttons).fill(""),
        zarvelFaceStyle: "",
        zarvelRotation: null,
        zarvelRotationLost: false,
      });
    });
  }

  it("shows presses of a controller's buttons 17 to 32 in reports that change nothing else", async () => {
    const panel = (held) => entry({ kind: "controller", index: 0, id: "Zarvel Panel", axes: [0], buttons: 32, held });
    const helds = [[], [16], [16, 31], [31], [23]];
    const got = await run(async (script) => {
      const h = await window.harness.start(script);
      return script.polls.map(() => {
        const pad = h.step()[0];
        return pad.buttons.flatMap((b, i) => (b.pressed ? [i] : []));
      });
    }, scriptOf(helds.map((held) => ({ report: [panel(held)] }))));
    assert.deepEqual(got, helds);
  });

  it("follows a report of every kind, index reuse across kinds and a pad that comes back as another kind", async () => {
    const pad = { id: "Zarvel Pad", vendorId: 0x045e, productId: 0x0b12 };
    const gamepad = entry({ kind: "gamepad", index: 0, ...pad });
    // The same pad switched to its other mode, back at its index.
    const asController = entry({ kind: "controller", index: 0, ...pad, axes: [0, 0, 0, 0, 0, HAT.centred], buttons: 12 });
    const wheel = entry({ kind: "racing-wheel", index: 1, id: "Zarvel Wheel" });
    const throttle = entry({ kind: "flight-stick", index: 1, id: "Zarvel Throttle", vendorId: 0x044f, productId: 0x0404 });
    const stick = entry({ kind: "flight-stick", index: 2, id: "Zarvel Stick", vendorId: 0x044f, productId: 0x0402 });
    const arcade = entry({ kind: "arcade-stick", index: 3, id: "Zarvel Arcade", vendorId: 0x0f0d, productId: 0x00c1 });
    const polls = [
      { report: [gamepad, wheel, stick, arcade] },
      { left: [0], report: [wheel, stick, arcade] },
      { report: [asController, wheel, stick, arcade] },
      { left: [1], report: [asController, stick, arcade] },
      { report: [asController, throttle, stick, arcade] },
    ];
    const got = await run(async (script) => {
      const h = await window.harness.start(script);
      const kinds = script.polls.map(() => h.step().slice(0, 4).map((g) => g?.zarvelKind ?? null));
      const events = h.events.map((e) => [e.frame, e.type, e.gamepad.index, e.gamepad.zarvelKind, e.gamepad.connected, e.gamepad.id, e.gamepad.mapping, e.gamepad.buttons.length]);
      return { kinds, events };
    }, scriptOf(polls));
    assert.deepEqual(got.kinds, [
      ["gamepad", "racing-wheel", "flight-stick", "arcade-stick"],
      [null, "racing-wheel", "flight-stick", "arcade-stick"],
      ["controller", "racing-wheel", "flight-stick", "arcade-stick"],
      ["controller", null, "flight-stick", "arcade-stick"],
      ["controller", "flight-stick", "flight-stick", "arcade-stick"],
    ]);
    assert.deepEqual(got.events, [
      [1, "gamepadconnected", 0, "gamepad", true, "Zarvel Pad (STANDARD GAMEPAD Vendor: 045e Product: 0b12)", "standard", 17],
      [1, "gamepadconnected", 1, "racing-wheel", true, "Zarvel Wheel (Vendor: 046d Product: c262)", "", 14],
      [1, "gamepadconnected", 2, "flight-stick", true, "Zarvel Stick (Vendor: 044f Product: 0402)", "", 10],
      [1, "gamepadconnected", 3, "arcade-stick", true, "Zarvel Arcade (Vendor: 0f0d Product: 00c1)", "", 14],
      [2, "gamepaddisconnected", 0, "gamepad", false, "Zarvel Pad (STANDARD GAMEPAD Vendor: 045e Product: 0b12)", "standard", 17],
      [3, "gamepadconnected", 0, "controller", true, "Zarvel Pad (Vendor: 045e Product: 0b12)", "", 12],
      [4, "gamepaddisconnected", 1, "racing-wheel", false, "Zarvel Wheel (Vendor: 046d Product: c262)", "", 14],
      [5, "gamepadconnected", 1, "flight-stick", true, "Zarvel Throttle (Vendor: 044f Product: 0404)", "", 10],
    ]);
  });
});

describe("vibrationActuator", () => {
  // The recording with effects for every pad, whatever motors its pads have.
  const rumbling = mapReports(script, (e) => ({ ...e, vibrationEffects: e.vibrationEffects?.length ? e.vibrationEffects : ["dual-rumble"] }));
  const effectsPad = rumbling.polls[marks.both].report[0];
  const COMPLETE = { isOk: true, result: "complete" };
  const CALLS = [
    {
      name: "a dual-rumble, the parameters left out sent as 0",
      call: ["playEffect", "dual-rumble", { duration: 100, strongMagnitude: 1, weakMagnitude: 0.5 }],
      sent: ["play-effect", [effectsPad.index, "dual-rumble", 100, 0, 1, 0.5, 0, 0]],
      reply: COMPLETE,
      outcome: { resolved: "complete" },
    },
    {
      name: "no parameters at all",
      call: ["playEffect", "dual-rumble"],
      sent: ["play-effect", [effectsPad.index, "dual-rumble", 0, 0, 0, 0, 0, 0]],
      reply: COMPLETE,
      outcome: { resolved: "complete" },
    },
    {
      name: "a trigger-rumble with every parameter, ended by a newer one",
      call: ["playEffect", "trigger-rumble", { duration: 300, startDelay: 20, strongMagnitude: 0.25, weakMagnitude: 0.75, leftTrigger: 0.5, rightTrigger: 1 }],
      sent: ["play-effect", [effectsPad.index, "trigger-rumble", 300, 20, 0.25, 0.75, 0.5, 1]],
      reply: { isOk: true, result: "preempted" },
      outcome: { resolved: "preempted" },
    },
    {
      name: "a dual-rumble's trigger members, which it does not use, as 0",
      call: ["playEffect", "dual-rumble", { duration: 100, strongMagnitude: 1, leftTrigger: 3, rightTrigger: -1 }],
      sent: ["play-effect", [effectsPad.index, "dual-rumble", 100, 0, 1, 0, 0, 0]],
      reply: COMPLETE,
      outcome: { resolved: "complete" },
    },
    {
      name: "members converted to numbers as the browser does",
      call: ["playEffect", "dual-rumble", { duration: "100", startDelay: null, strongMagnitude: true, weakMagnitude: "0.5" }],
      sent: ["play-effect", [effectsPad.index, "dual-rumble", 100, 0, 1, 0.5, 0, 0]],
      reply: COMPLETE,
      outcome: { resolved: "complete" },
    },
    {
      name: "times outside 0..5000 as given, for the module to clamp",
      call: ["playEffect", "dual-rumble", { duration: 9000, startDelay: -20, weakMagnitude: 1 }],
      sent: ["play-effect", [effectsPad.index, "dual-rumble", 9000, -20, 0, 1, 0, 0]],
      reply: COMPLETE,
      outcome: { resolved: "complete" },
    },
    {
      name: "a request the module refuses",
      call: ["playEffect", "dual-rumble", { duration: 100, strongMagnitude: 1 }],
      sent: ["play-effect", [effectsPad.index, "dual-rumble", 100, 0, 1, 0, 0, 0]],
      reply: { isOk: false, result: "invalid-parameter" },
      outcome: { rejected: "TypeError" },
    },
    {
      name: "a reply of no known form",
      call: ["playEffect", "dual-rumble", { duration: 100 }],
      sent: ["play-effect", [effectsPad.index, "dual-rumble", 100, 0, 0, 0, 0, 0]],
      reply: { isOk: true },
      outcome: { rejected: "Error" },
    },
    {
      name: "reset",
      call: ["reset"],
      sent: ["reset-effects", [effectsPad.index]],
      reply: COMPLETE,
      outcome: { resolved: "complete" },
    },
    {
      name: "reset of a pad the module no longer has",
      call: ["reset"],
      sent: ["reset-effects", [effectsPad.index]],
      reply: { isOk: false, result: "invalid-parameter" },
      outcome: { rejected: "TypeError" },
    },
  ];
  for (const { name, call, sent, reply, outcome } of CALLS) {
    it(`sends ${name} and settles with the module's reply`, async () => {
      const got = await run(async ({ script, frames, index, call, reply }) => {
        const h = await window.harness.start(script);
        while (h.frame < frames) h.step();
        const actuator = h.conn.getGamepads()[index].vibrationActuator;
        const [method, ...args] = call;
        const settled = actuator[method](...args).then(
          (resolved) => ({ resolved }),
          (e) => ({ rejected: e.name, message: e.message }),
        );
        const requests = h.requests.map(({ id, params }) => [id, params]);
        h.requests.forEach((r) => r.resolve(reply));
        return { requests, outcome: await settled };
      }, { script: rumbling, frames: marks.both + 1, index: effectsPad.index, call, reply });
      assert.deepEqual(got.requests, [sent], "one request with the positional parameters");
      assert.deepEqual((({ message, ...o }) => o)(got.outcome), outcome, got.outcome.message);
      if (got.outcome.rejected) assert.match(got.outcome.message, /zarvel-gameinput/);
    });
  }

  // Calls the browser refuses before it plays anything, refused alike at
  // once: nothing reaches the module. The pad plays only "dual-rumble"
  // unless the case says what it `plays`; `left` takes its actuator while it
  // is there and calls it once it has left.
  const DUAL = ["dual-rumble"];
  const BOTH = ["dual-rumble", "trigger-rumble"];
  const playing = (effects) => mapReports(script, (e) => ({ ...e, vibrationEffects: effects }));
  const REFUSED = [
    { name: "no effect type at all", call: [], rejected: "TypeError", names: /undefined.*not an effect type/ },
    { name: "a type that is no effect type", call: ["sine-wave", { duration: 100 }], rejected: "TypeError", names: /"sine-wave" is not an effect type/ },
    { name: "a type the pad does not list", call: ["trigger-rumble", { duration: 100, leftTrigger: 1 }], rejected: "NotSupportedError", names: /trigger-rumble/ },
    { name: "parameters that are not an object", call: ["dual-rumble", 100], rejected: "TypeError", names: /parameters/ },
    { name: "strongMagnitude above 1", call: ["dual-rumble", { duration: 100, strongMagnitude: 2 }], rejected: "TypeError", names: /strongMagnitude.*2/ },
    { name: "weakMagnitude below 0", call: ["dual-rumble", { duration: 100, weakMagnitude: -0.1 }], rejected: "TypeError", names: /weakMagnitude.*-0\.1/ },
    { name: "a magnitude that is no number", call: ["dual-rumble", { strongMagnitude: "loud" }], rejected: "TypeError", names: /strongMagnitude.*NaN/ },
    { name: "a trigger magnitude that is not finite, even in a dual-rumble", call: ["dual-rumble", { leftTrigger: Infinity }], rejected: "TypeError", names: /leftTrigger.*Infinity/ },
    { name: "a duration that is not a number", call: ["dual-rumble", { duration: NaN, strongMagnitude: 1 }], rejected: "TypeError", names: /duration.*NaN/ },
    { name: "an endless startDelay", call: ["dual-rumble", { duration: 100, startDelay: Infinity }], rejected: "TypeError", names: /startDelay.*Infinity/ },
    // The parameters are checked before the type is looked up in the list.
    { name: "a trigger out of range in a type the pad does not list", call: ["trigger-rumble", { rightTrigger: 1.5 }], rejected: "TypeError", names: /rightTrigger.*1\.5/ },
    // Several things wrong at once, on a pad that has left: the type and
    // the parameters are checked before the pad, the pad before its motors.
    { name: "a type that is no effect type, on a pad that has left", left: true, call: ["sine-wave"], rejected: "TypeError", names: /"sine-wave" is not an effect type/ },
    { name: "a magnitude out of range, on a pad that has left", left: true, call: ["dual-rumble", { weakMagnitude: 2 }], rejected: "TypeError", names: /weakMagnitude.*2/ },
    { name: "a type its motors do not play, on a pad that has left", left: true, call: ["trigger-rumble", { duration: 100 }], rejected: "InvalidStateError", names: /no longer connected/ },
    // A "trigger-rumble" checks all four magnitudes, on a pad that plays it.
    { name: "a trigger-rumble's strongMagnitude of 2", plays: BOTH, call: ["trigger-rumble", { duration: 100, strongMagnitude: 2 }], rejected: "TypeError", names: /strongMagnitude.*2/ },
    { name: "a trigger-rumble's weakMagnitude below 0", plays: BOTH, call: ["trigger-rumble", { duration: 100, weakMagnitude: -0.5 }], rejected: "TypeError", names: /weakMagnitude.*-0\.5/ },
    { name: "a trigger-rumble's leftTrigger above 1", plays: BOTH, call: ["trigger-rumble", { duration: 100, leftTrigger: 1.01 }], rejected: "TypeError", names: /leftTrigger.*1\.01/ },
    { name: "a trigger-rumble's rightTrigger below 0", plays: BOTH, call: ["trigger-rumble", { duration: 100, rightTrigger: -1 }], rejected: "TypeError", names: /rightTrigger.*-1/ },
    // WebIDL's double takes no BigInt, though Number() would.
    { name: "a BigInt magnitude", plays: BOTH, call: ["dual-rumble", { duration: 100, strongMagnitude: 1n }], rejected: "TypeError", names: /strongMagnitude must be a number, not a BigInt/ },
    { name: "a BigInt trigger magnitude", plays: BOTH, call: ["trigger-rumble", { duration: 100, leftTrigger: 0n }], rejected: "TypeError", names: /leftTrigger must be a number, not a BigInt/ },
    { name: "a BigInt duration", call: ["dual-rumble", { duration: 100n, strongMagnitude: 1 }], rejected: "TypeError", names: /duration must be a number, not a BigInt/ },
  ];
  for (const { name, call, rejected, names, plays = DUAL, left = false } of REFUSED) {
    it(`refuses ${name} at once, sending nothing`, async () => {
      const pad = left ? { frames: marks.left, index: marks.goneIndex } : { frames: marks.both + 1, index: effectsPad.index };
      const got = await run(async ({ script, frames, index, call, left }) => {
        const h = await window.harness.start(script);
        while (h.frame < frames) h.step();
        const actuator = h.conn.getGamepads()[index].vibrationActuator;
        if (left) h.step();
        if (left && h.conn.getGamepads()[index] !== null) throw new Error("the pad has not left");
        const sentBefore = h.sent.length;
        const outcome = actuator.playEffect(...call).then(
          (resolved) => ({ resolved }),
          (e) => ({ rejected: e.name, message: e.message }),
        );
        // Anything that did reach the module is answered, so a fault fails
        // below instead of waiting.
        const sent = h.sent.slice(sentBefore);
        h.requests.splice(0).forEach((r) => r.resolve({ isOk: false, result: "invalid-parameter" }));
        return { sent, outcome: await outcome };
      }, { script: playing(plays), ...pad, call, left });
      assert.deepEqual(got.sent, [], "nothing sent to the module");
      assert.equal(got.outcome.rejected, rejected, got.outcome.message);
      assert.match(got.outcome.message, /zarvel-gameinput/);
      assert.match(got.outcome.message, names);
    });
  }

  it("is one object per connected pad, null without effects, and dead once the pad left", async () => {
    const { left, reused, goneIndex } = marks;
    const got = await run(async ({ script, left, reused, index }) => {
      const h = await window.harness.start(script);
      const actuators = [];
      while (h.frame < left) actuators.push(h.step()[index]?.vibrationActuator ?? null);
      const departed = actuators.at(-1);
      while (h.frame < reused + 1) h.step();
      const successor = h.conn.getGamepads()[index];
      const sentBefore = h.sent.length;
      // A stale actuator rejects at once. Should a request reach the module
      // anyway, it is answered here, so the fault fails the assertions
      // below instead of leaving the test waiting for a reply.
      const outcome = (call) => {
        const settled = call().then(() => "resolved", (e) => e.name);
        h.requests.splice(0).forEach((r) => r.resolve({ isOk: true, result: "complete" }));
        return settled;
      };
      const late = await outcome(() => departed.playEffect("dual-rumble", { duration: 10 }));
      const lateReset = await outcome(() => departed.reset());
      const others = h.conn.getGamepads().filter((g) => g && g.index !== index && g.vibrationActuator);
      h.conn.close();
      const afterClose = await Promise.all(others.map((g) => outcome(() => g.vibrationActuator.playEffect("dual-rumble"))));
      return {
        distinct: new Set(actuators.filter(Boolean)).size,
        present: actuators.filter(Boolean).length,
        frozen: Object.isFrozen(departed) && Object.isFrozen(departed.effects),
        effects: [...departed.effects],
        successorActuator: successor.vibrationActuator === null ? null : successor.vibrationActuator === departed ? "same" : "new",
        late,
        lateReset,
        afterClose,
        sentAfter: h.sent.slice(sentBefore),
      };
    }, { script: rumbling, left, reused, index: goneIndex });

    const departing = rumbling.polls[left - 1].report.find((p) => p.index === goneIndex);
    const successor = rumbling.polls[reused].report.find((p) => p.index === goneIndex);
    assert.equal(got.distinct, 1, "every snapshot of the pad shares its actuator");
    assert.ok(got.present > 1);
    assert.equal(got.frozen, true);
    assert.deepEqual(got.effects, departing.vibrationEffects);
    assert.equal(got.successorActuator, (successor.vibrationEffects ?? []).length ? "new" : null);
    assert.equal(got.late, "InvalidStateError", "the old actuator never reaches the pad that took its index");
    assert.equal(got.lateReset, "InvalidStateError");
    assert.ok(got.afterClose.length > 0 && got.afterClose.every((r) => r === "InvalidStateError"), "none after close()");
    assert.deepEqual(got.sentAfter, [], "nothing sent for them");
  });
});

describe("vibrationActuator of a pad whose effects change", () => {
  it("stays the pad's one actuator and plays what the latest report lists", async () => {
    const withEffects = (effects) => entry({ kind: "gamepad", index: 0, buttons: 17, effects });
    const lists = [["dual-rumble"], ["dual-rumble", "trigger-rumble"], [], ["dual-rumble"]];
    const got = await run(async (script) => {
      const h = await window.harness.start(script);
      const first = h.step()[0].vibrationActuator;
      const steps = [];
      for (let k = 0; k < script.polls.length; k++) {
        const shown = k === 0 ? first : h.step()[0].vibrationActuator;
        // What the first actuator does with a trigger-rumble: send it, or refuse it.
        const sent = h.requests.length;
        const played = first.playEffect("trigger-rumble", { duration: 10 });
        let trigger = "sent";
        if (h.requests.length > sent) h.requests.at(-1).resolve({ isOk: true, result: "complete" });
        else trigger = await played.then(() => "resolved", (e) => e.name);
        await played.catch(() => {});
        steps.push({
          shown: shown === null ? null : shown === first ? "first" : "another",
          effects: [...first.effects],
          frozen: Object.isFrozen(first.effects),
          trigger,
        });
      }
      return steps;
    }, scriptOf(lists.map((effects, k) => ({ t: k + 1, report: [withEffects(effects)] }))));
    assert.deepEqual(got, [
      { shown: "first", effects: ["dual-rumble"], frozen: true, trigger: "NotSupportedError" },
      { shown: "first", effects: ["dual-rumble", "trigger-rumble"], frozen: true, trigger: "sent" },
      { shown: null, effects: [], frozen: true, trigger: "NotSupportedError" },
      { shown: "first", effects: ["dual-rumble"], frozen: true, trigger: "NotSupportedError" },
    ]);
  });
});

describe("events", () => {
  it("announce arrivals and departures in order, after getGamepads() has the change", async () => {
    const got = await run(async (script) => {
      const h = await window.harness.start(script);
      while (h.frame < script.polls.length) h.step();
      return h.events.map((e) => ({
        type: e.type,
        frame: e.frame,
        gamepad: e.gamepad,
        seenAtIndex: e.seen[e.gamepad.index],
      }));
    }, script);

    // Expected from the recording: a pad arrives with the first report that
    // lists its index while the index is free, and leaves with the message.
    const expected = [];
    const present = new Map();
    script.polls.forEach((poll, k) => {
      for (const m of poll.messages) {
        if (m.id === "gamepad-disconnected" && present.has(m.params.index)) {
          expected.push({ type: "gamepaddisconnected", frame: k + 1, index: m.params.index, id: present.get(m.params.index) });
          present.delete(m.params.index);
        }
      }
      for (const p of poll.report) {
        if (!present.has(p.index)) expected.push({ type: "gamepadconnected", frame: k + 1, index: p.index, id: pageId(p) });
        present.set(p.index, pageId(p));
      }
    });
    assert.deepEqual(
      got.map((e) => ({ type: e.type, frame: e.frame, index: e.gamepad.index, id: e.gamepad.id })),
      expected,
    );
    assert.deepEqual(
      got.filter((e) => e.gamepad.zarvelKind === "gamepad").map((e) => e.type),
      ["gamepadconnected", "gamepadconnected", "gamepaddisconnected", "gamepadconnected"],
      "the default scenario's gamepads: two arrive, one leaves, one takes its place",
    );
    for (const e of got) {
      if (e.type === "gamepadconnected") {
        assert.equal(e.gamepad.connected, true);
        assert.deepEqual(e.seenAtIndex, e.gamepad, "getGamepads() already has the pad");
      } else {
        assert.equal(e.gamepad.connected, false);
        assert.equal(e.seenAtIndex, null, "getGamepads() no longer has the pad");
      }
    }
    // The departed pad is announced with the last state it reported.
    const gone = got.find((e) => e.type === "gamepaddisconnected");
    const last = script.polls[gone.frame - 2].report.find((p) => p.index === gone.gamepad.index);
    assert.deepEqual(asData({ ...gone.gamepad, connected: true }), asGamepad(last));
  });

  it("announce a report's arrivals once the whole report is in", async () => {
    // Two pads arrive in one report, listed before a known pad that moves.
    const [known, other] = script.polls[marks.both].report;
    const moved = { ...known, index: 0, axes: [0.5, 0.5, 0, 0] };
    const polls = [
      [{ ...known, index: 0 }],
      [
        { ...other, index: 2 },
        { ...other, index: 1 },
        moved,
      ],
    ].map((report, k) => ({ t: k + 1, messages: [{ id: "input-update", params: { data: reportText(report) } }] }));
    const got = await run(async (script) => {
      const h = await window.harness.start(script);
      h.step();
      const final = h.step();
      return h.events.filter((e) => e.frame === 2).map((e) => ({ index: e.gamepad.index, whole: e.seen.every((g, i) => g === final[i]) }));
    }, { initReply: { isOk: true }, polls });
    assert.deepEqual(got, [
      { index: 2, whole: true },
      { index: 1, whole: true },
    ], "each listener sees every pad of the report, the moved one as moved");
  });

  it("reach the connection's listeners as an EventTarget's would", async () => {
    const pads = (indices) => ({ report: indices.map((index) => entry({ kind: "gamepad", index, id: `Pad ${index}` })) });
    const got = await run(async (script) => {
      const h = await window.harness.start(script);
      const { conn } = h;
      const calls = [];
      const reported = [];
      // A listener's exception is reported as the browser reports one;
      // taken here, so that the page shows no error.
      window.addEventListener("error", (e) => {
        reported.push(e.message);
        e.preventDefault();
      });
      const abort = new AbortController();
      const twice = function (e) {
        calls.push(`twice ${e.gamepad.index} this=${this === conn}`);
      };
      const late = (e) => calls.push(`late ${e.gamepad.index}`);
      conn.addEventListener("gamepadconnected", twice);
      conn.addEventListener("gamepadconnected", twice); // the same again: one listener
      conn.addEventListener("gamepadconnected", twice, { capture: true }); // with capture: another
      conn.addEventListener("gamepadconnected", { handleEvent: (e) => calls.push(`object ${e.gamepad.index}`) });
      conn.addEventListener("gamepadconnected", (e) => calls.push(`once ${e.gamepad.index}`), { once: true });
      conn.addEventListener("gamepadconnected", (e) => calls.push(`signal ${e.gamepad.index}`), { signal: abort.signal });
      conn.addEventListener("gamepadconnected", () => {
        throw new Error("a listener fails");
      });
      conn.addEventListener("gamepadconnected", (e) => {
        calls.push(`adds ${e.gamepad.index}`);
        conn.addEventListener("gamepadconnected", late); // from the next event on
        if (e.gamepad.index === 1) e.stopImmediatePropagation();
      });
      conn.addEventListener("gamepadconnected", (e) => calls.push(`last ${e.gamepad.index}`));
      h.step(); // pads 0 and 1 arrive
      abort.abort();
      conn.removeEventListener("gamepadconnected", twice, true);
      h.step(); // pad 2 arrives
      return { calls, reported };
    }, scriptOf([pads([0, 1]), pads([0, 1, 2])]));
    assert.deepEqual(got.calls, [
      "twice 0 this=true",
      "twice 0 this=true",
      "object 0",
      "once 0",
      "signal 0",
      "adds 0",
      "last 0",
      "twice 1 this=true",
      "twice 1 this=true",
      "object 1",
      "signal 1",
      "adds 1",
      "twice 2 this=true",
      "object 2",
      "adds 2",
      "last 2",
      "late 2",
    ]);
    assert.deepEqual(got.reported, ["Uncaught Error: a listener fails", "Uncaught Error: a listener fails", "Uncaught Error: a listener fails"]);
  });

  it("ignores a departure of an index no report has shown", async () => {
    const got = await run(async (script) => {
      const h = await window.harness.start(script);
      h.step();
      const before = h.conn.getGamepads();
      h.emit("gamepad-disconnected", { index: 7 });
      const after = h.conn.getGamepads();
      return { events: h.events.length, same: before.length === after.length && before.every((g, i) => g === after[i]) };
    }, script);
    assert.equal(got.same, true);
    assert.equal(got.events, script.polls[0].report.length, "only the first report's arrivals");
  });

  it("stop reaching a listener once it is removed", async () => {
    const calls = await run(async (script) => {
      const h = await window.harness.start(script);
      const calls = [];
      const listener = (e) => calls.push(e.gamepad.index);
      h.conn.addEventListener("gamepadconnected", listener);
      h.conn.removeEventListener("gamepadconnected", listener);
      while (h.frame < script.polls.length) h.step();
      return calls;
    }, script);
    assert.deepEqual(calls, []);
  });
});

describe("init", () => {
  // backgroundInput asks for input while the window does not have the focus:
  // a third true, after the report form's two.
  const FORMS = [
    { options: {}, params: "[true]" },
    { options: { backgroundInput: false }, params: "[true]" },
    { options: { backgroundInput: true }, params: "[true,false,true]" },
    { options: { backgroundInput: true, inputFrames: true }, params: "[true,true,true]" },
    { options: { backgroundInput: false, inputFrames: true }, params: "[true,true]" },
  ];
  for (const { options, params } of FORMS) {
    it(`sends "init" with ${params} for ${JSON.stringify(options)}`, async () => {
      const sent = await run(async (options) => {
        const { connectGamepads } = await import("/page/gamepads.js");
        const host = window.harness.manualTransport();
        const conn = connectGamepads(host.transport, { schedule: () => {}, ...options });
        conn.close();
        return host.sent;
      }, options);
      assert.deepEqual(sent, [`request init ${params}`]);
    });
  }
  // The options that are true or false, each refused otherwise.
  const NOT_BOOLEANS = [
    { value: "yes", shown: '"yes"' },
    { value: 1, shown: "1" },
    { value: null, shown: "null" },
  ];
  for (const option of ["inputFrames", "backgroundInput"]) {
    for (const { value, shown } of NOT_BOOLEANS) {
      it(`refuses ${option} of ${shown} with a TypeError, sending nothing`, async () => {
        const got = await run(async ({ option, value }) => {
          const { connectGamepads } = await import("/page/gamepads.js");
          const host = window.harness.manualTransport();
          try {
            connectGamepads(host.transport, { [option]: value });
            return { threw: null, sent: host.sent };
          } catch (e) {
            return { threw: `${e.name}: ${e.message}`, sent: host.sent };
          }
        }, { option, value });
        assert.deepEqual(got, { threw: `TypeError: zarvel-gameinput: ${option} must be true or false, not ${shown}`, sent: [] });
      });
    }
  }

  it('sends "init" once, then one poll per frame', async () => {
    const sent = await run(async (script) => {
      const h = await window.harness.start(script);
      for (let i = 0; i < 5; i++) h.step();
      return h.sent;
    }, script);
    assert.deepEqual(sent, ["request init [true]", ...Array(5).fill("post poll-gamepad-state")]);
  });

  // Each names its own cause, on the console and in the rejection; only the
  // module's isOk false says that GameInput could not be started.
  const NOT_STARTED = /\[zarvel-gameinput\] GameInput could not be started/;
  const REFUSALS = [
    { name: "init answers isOk false", start: { initReply: { isOk: false } }, error: /init.*isOk false/, warning: NOT_STARTED },
    { name: "init answers without isOk", start: { initReply: {} }, error: /init.*isOk undefined/, warning: /^\[zarvel-gameinput\] "init" answered isOk undefined, which the module never answers/ },
    { name: "init answers isOk not a boolean", start: { initReply: { isOk: 1 } }, error: /init.*isOk 1/, warning: /^\[zarvel-gameinput\] "init" answered isOk 1, which the module never answers/ },
    { name: "init answers nothing", start: { initReply: undefined }, error: /"init" answered undefined, not/, warning: /^\[zarvel-gameinput\] "init" answered undefined, which the module never answers/ },
    {
      name: "the init request fails",
      start: { initFails: "the host has no such component" },
      error: /^zarvel-gameinput: the transport's "init" request failed: Error: the host has no such component$/,
      warning: /^\[zarvel-gameinput\] the page's transport failed the "init" request \(Error: the host has no such component\)/,
      cause: "own",
    },
    {
      name: "the init request throws",
      start: { initThrows: "the host is not ready" },
      error: /^zarvel-gameinput: the transport's "init" request failed: Error: the host is not ready$/,
      warning: /^\[zarvel-gameinput\] the page's transport failed the "init" request \(Error: the host is not ready\)/,
      cause: "own",
    },
  ];
  for (const { name, start, error, warning, cause = null } of REFUSALS) {
    it(`rejects ready, says so once and never polls when ${name}`, async () => {
      const got = await run(async (script) => {
        const stop = window.harness.captureWarnings();
        const h = await window.harness.start(script);
        const warnings = stop();
        // A report arriving anyway must not show up.
        h.emit("input-update", script.polls.at(-1).messages.at(-1).params);
        const pads = h.conn.getGamepads();
        return { error: h.readyError, cause: h.readyCause, warnings, sent: h.sent, pending: h.pendingFrames, listening: h.handlers.size, empty: pads.length >= 4 && pads.every((g) => g === null), events: h.events.length };
      }, { ...script, ...start });
      assert.match(got.error ?? "", error, `ready rejected with: ${got.error}`);
      assert.equal(got.cause, cause, "the transport's own error is the rejection's cause");
      assert.equal(got.warnings.length, 1, `warnings: ${JSON.stringify(got.warnings)}`);
      assert.match(got.warnings[0], warning);
      if (warning !== NOT_STARTED) assert.doesNotMatch(got.warnings[0], /could not be started/);
      assert.deepEqual(got.sent, ["request init [true]"]);
      assert.equal(got.pending, 0, "no frame scheduled");
      assert.equal(got.listening, 0, "the transport listener is removed");
      assert.equal(got.empty, true, "no pads");
      assert.equal(got.events, 0);
    });
  }
});

describe("polling", () => {
  it("goes on after polls the transport could not send, and says so once", async () => {
    const got = await run(async (data) => {
      const { connectGamepads } = await import("/page/gamepads.js");
      const frames = [];
      let handler;
      let polls = 0;
      // The host fails the second and third polls, then answers again.
      const conn = connectGamepads(
        {
          request: async () => ({ isOk: true }),
          post() {
            polls++;
            if (polls === 2 || polls === 3) throw new Error(`host busy (poll ${polls})`);
            handler("input-update", { data });
          },
          listen: (h) => (handler = h),
        },
        { schedule: (cb) => frames.push(cb) },
      );
      await conn.ready;
      const stop = window.harness.captureConsole();
      const pending = [];
      for (let i = 0; i < 5; i++) {
        frames.shift()();
        pending.push(frames.length);
      }
      const console = stop();
      const pads = conn.getGamepads().filter(Boolean).length;
      conn.close();
      return { polls, pending, console, pads };
    }, reportOf([entry({ kind: "gamepad", index: 0, buttons: 17 })]));
    assert.equal(got.polls, 5, "one poll a frame, the failed ones too");
    assert.deepEqual(got.pending, [1, 1, 1, 1, 1], "every frame schedules the next");
    assert.equal(got.console.length, 1, JSON.stringify(got.console));
    assert.equal(got.console[0][0], "warn");
    assert.match(got.console[0][1], /^\[zarvel-gameinput\] a "poll-gamepad-state" could not be sent; polling goes on .* Error: host busy \(poll 2\)$/);
    assert.equal(got.pads, 1, "the reports of the polls sent still apply");
  });
});

describe("malformed reports", () => {
  const good = script.polls[marks.both].report;
  const broken = (change) => {
    const report = structuredClone(good);
    change(report[0]);
    return reportText(report);
  };
  const CASES = [
    { name: "text that is not JSON", data: '{"gamepads":[' },
    { name: "no gamepads member", data: '{"pads":[]}' },
    { name: "gamepads not an array", data: '{"gamepads":{}}' },
    { name: "JSON null", data: "null" },
    { name: "data not text", data: 5 },
    { name: "no data at all", data: undefined },
    { name: "a pad without buttons", data: broken((p) => delete p.buttons) },
    { name: "a pad with three axes", data: broken((p) => p.axes.pop()) },
    { name: "a pad with a fractional index", data: broken((p) => (p.index = 0.5)) },
    { name: "one index twice", data: reportText([good[0], good[0]]) },
    { name: "one index twice, another between", data: reportText([good[0], good[1], good[0]]) },
    { name: "an index above 1023", data: broken((p) => (p.index = 1024)) },
    { name: "an index of 2147483647", data: broken((p) => (p.index = 2147483647)) },
    { name: "a negative index", data: broken((p) => (p.index = -1)) },
    { name: "a vendor id without a product id", data: broken((p) => (delete p.productId, (p.vendorId = 1118))) },
    { name: "a product id without a vendor id", data: broken((p) => (delete p.vendorId, (p.productId = 2834))) },
    { name: "a vendor id above 16 bits", data: broken((p) => ((p.vendorId = 0x10000), (p.productId = 1))) },
    { name: "a negative product id", data: broken((p) => ((p.vendorId = 1), (p.productId = -1))) },
    { name: "a fractional vendor id", data: broken((p) => ((p.vendorId = 1.5), (p.productId = 1))) },
    { name: "a vendor id as text", data: broken((p) => ((p.vendorId = "045e"), (p.productId = 1))) },
    { name: "effects that are not a list", data: broken((p) => (p.vibrationEffects = "dual-rumble")) },
    { name: "an effect type no module plays", data: broken((p) => (p.vibrationEffects = ["vibration"])) },
    // Kinds: each with its mapping, and the axes and buttons of its layout.
    { name: "a kind no module reports", data: reportOf([entry({ kind: "steering-wheel", index: 0, axes: [0], buttons: 1 })]) },
    { name: "a kind without a mapping", data: broken((p) => ((p.kind = "gamepad"), delete p.mapping)) },
    { name: "a mapping without a kind", data: broken((p) => (delete p.kind, (p.mapping = "standard"))) },
    { name: "a gamepad without the standard mapping", data: broken((p) => ((p.kind = "gamepad"), (p.mapping = ""))) },
    { name: "a racing wheel with the standard mapping", data: reportOf([{ ...entry({ kind: "racing-wheel", index: 0 }), mapping: "standard" }]) },
    { name: "a racing wheel with a gamepad's axes and buttons", data: broken((p) => ((p.kind = "racing-wheel"), (p.mapping = ""))) },
    { name: "a flight stick without its hat", data: reportOf([entry({ kind: "flight-stick", index: 0, axes: [0, 0, 0, 0] })]) },
    { name: "an arcade stick with an axis", data: reportOf([entry({ kind: "arcade-stick", index: 0, axes: [0] })]) },
    { name: "a controller with 17 axes", data: reportOf([entry({ kind: "controller", index: 0, axes: Array(17).fill(0), buttons: 1 })]) },
    { name: "a controller with 33 buttons", data: reportOf([entry({ kind: "controller", index: 0, axes: [], buttons: 33 })]) },
    { name: "a wheel's axis as text", data: reportText([entry({ kind: "racing-wheel", index: 0, axes: [0, 0, 0, 0, "0"] })]) },
    // Gamepads: 16, 17 or 21 buttons; labels one text per button.
    { name: "a gamepad of 18 buttons", data: reportOf([entry({ kind: "gamepad", index: 0, buttons: 18 })]) },
    { name: "a gamepad of 20 buttons", data: reportOf([entry({ kind: "gamepad", index: 0, buttons: 20 })]) },
    { name: "a gamepad of 22 buttons", data: reportOf([entry({ kind: "gamepad", index: 0, buttons: 22 })]) },
    { name: "labels that are not a list", data: reportOf([entry({ kind: "gamepad", index: 0, buttons: 17, labels: "A" })]) },
    { name: "a label short", data: reportOf([entry({ kind: "gamepad", index: 0, buttons: 17, labels: LABELS.xbox.slice(1) })]) },
    { name: "a label too many", data: reportOf([entry({ kind: "gamepad", index: 0, buttons: 17, labels: [...LABELS.xbox, "P1"] })]) },
    { name: "a label that is no text", data: reportOf([entry({ kind: "gamepad", index: 0, buttons: 17, labels: [0, ...LABELS.xbox.slice(1)] })]) },
    { name: "a controller's button that is no button", data: reportText([{ ...entry({ kind: "controller", index: 0, axes: [], buttons: 2 }), buttons: [{ pressed: false, value: 0 }, 1] }]) },
  ];
  for (const { name, data } of CASES) {
    it(`skips ${name} with one warning`, async () => {
      const got = await run(async ({ script, frames, data }) => {
        const h = await window.harness.start(script);
        while (h.frame < frames) h.step();
        const before = h.conn.getGamepads();
        const eventsBefore = h.events.length;
        const stop = window.harness.captureWarnings();
        h.emit("input-update", data === undefined ? {} : { data });
        const warnings = stop();
        const after = h.conn.getGamepads();
        const next = h.step();
        return {
          warnings,
          same: before.length === after.length && before.every((g, i) => g === after[i]),
          events: h.events.length - eventsBefore,
          nextApplied: next.some((g, i) => g !== before[i]),
        };
      }, { script, frames: marks.both + 1, data });
      assert.equal(got.warnings.length, 1, `warnings: ${JSON.stringify(got.warnings)}`);
      assert.match(got.warnings[0], /zarvel-gameinput/);
      assert.equal(got.same, true, "nothing changed");
      assert.equal(got.events, 0);
      assert.equal(got.nextApplied, true, "the next good report still applies");
    });
  }
});

describe("install() and close()", () => {
  it("serve navigator.getGamepads() and window events, then undo it", async () => {
    const got = await run(async (script) => {
      const native = Navigator.prototype.getGamepads;
      const onWindow = [];
      for (const type of ["gamepadconnected", "gamepaddisconnected"]) {
        window.addEventListener(type, (e) => onWindow.push({ type, index: e.gamepad.index, isEvent: e instanceof Event }));
      }
      let handlerProperty = 0;
      window.ongamepadconnected = () => handlerProperty++;

      const h = await window.harness.start(script, { install: true });
      while (h.frame < script.polls.length) h.step();
      const ours = h.conn.getGamepads();
      const viaNavigator = navigator.getGamepads();
      const sameObjects = viaNavigator.length === ours.length && viaNavigator.every((g, i) => g === ours[i]);
      const windowEvents = onWindow.length;

      h.conn.close();
      const closeEvents = onWindow.slice(windowEvents).map(({ type, index }) => ({ type, index }));
      const afterClose = onWindow.length;
      const restored = navigator.getGamepads === native && !Object.hasOwn(navigator, "getGamepads");
      const nativeResult = Array.from(navigator.getGamepads()).every((g) => g === null);
      const sentBefore = h.sent.length;
      for (let i = 0; i < 3; i++) h.step();
      h.emit("input-update", { data: '{"gamepads":[]}' });
      h.emit("gamepad-disconnected", { index: 0 });
      return {
        sameObjects,
        windowEvents,
        ownEvents: h.events.map((e) => ({ type: e.type, index: e.gamepad.index })),
        onWindow,
        handlerProperty,
        restored,
        nativeResult,
        postsAfterClose: h.sent.length - sentBefore,
        closeEvents,
        lastPads: ours.filter(Boolean).map((g) => g.index),
        eventsAfterClose: onWindow.length - afterClose,
        listening: h.handlers.size,
        kept: h.conn.getGamepads().length === ours.length && h.conn.getGamepads().every((g, i) => g === ours[i]),
      };
    }, script);

    assert.equal(got.sameObjects, true, "navigator.getGamepads() returns the companion's pads");
    assert.deepEqual(
      got.onWindow.slice(0, got.windowEvents).map(({ type, index }) => ({ type, index })),
      got.ownEvents,
      "window sees the same events as the companion's own listeners",
    );
    assert.deepEqual(
      got.closeEvents,
      got.lastPads.map((index) => ({ type: "gamepaddisconnected", index })),
      "at close() window hears the module's pads leave (and this browser has none to give back)",
    );
    assert.ok(got.onWindow.every((e) => e.isEvent));
    assert.equal(got.handlerProperty, got.ownEvents.filter((e) => e.type === "gamepadconnected").length, "window.ongamepadconnected runs too");
    assert.equal(got.restored, true, "navigator.getGamepads is the browser's own again");
    assert.equal(got.nativeResult, true, "and answers as the browser does (no pads here)");
    assert.equal(got.postsAfterClose, 0, "no poll after close()");
    assert.equal(got.eventsAfterClose, 0, "no window event after close()");
    assert.equal(got.listening, 0, "the transport listener is removed");
    assert.equal(got.kept, true, "reports after close() change nothing");
  });

  // The array navigator.getGamepads() gives after install(): as many places
  // as the browser's own gives, at least four, more for a higher index,
  // null where no pad is.
  const SHAPES = [
    { name: "the browser's own number of places", browser: 8, pads: [1], places: 8 },
    { name: "four when the browser gives fewer", browser: 0, pads: [1], places: 4 },
    { name: "four without a browser getGamepads at all", browser: null, pads: [], places: 4 },
    { name: "more when a pad's index is higher", browser: 4, pads: [0, 9], places: 10 },
    { name: "1,024 for a pad at 1023, the highest index a report may give", browser: 4, pads: [1023], places: 1024 },
  ];
  for (const { name, browser, pads, places } of SHAPES) {
    it(`shapes getGamepads() as the browser does: ${name}`, async () => {
      const report = pads.map((index) => ({ ...script.polls[marks.both].report[0], index }));
      const got = await run(async ({ browser, data }) => {
        if (browser === null) delete Navigator.prototype.getGamepads;
        else Object.defineProperty(Navigator.prototype, "getGamepads", { value: () => new Array(browser).fill(null), configurable: true, writable: true });
        const h = await window.harness.start({ initReply: { isOk: true }, polls: [{ t: 1, messages: [{ id: "input-update", params: { data } }] }] }, { install: true });
        h.step();
        const show = (slots) => Array.from({ length: slots.length }, (_, i) => (slots[i] === null ? null : slots[i] === undefined ? "undefined" : slots[i].index));
        return { viaNavigator: show(navigator.getGamepads()), own: show(h.conn.getGamepads()) };
      }, { browser, data: reportText(report) });
      const expected = Array.from({ length: places }, (_, i) => (pads.includes(i) ? i : null));
      assert.deepEqual(got.viaNavigator, expected);
      assert.deepEqual(got.own, expected);
    });
  }

  it("polls on animation frames and stamps pads with performance.now() by default", async () => {
    const got = await run(async (report) => {
      const { connectGamepads } = await import("/page/gamepads.js");
      let posts = 0;
      let handler;
      const conn = connectGamepads({
        request: async () => ({ isOk: true }),
        post: () => posts++,
        listen: (h) => (handler = h),
      });
      await conn.ready;
      const frame = () => new Promise((r) => requestAnimationFrame(r));
      for (let i = 0; i < 4; i++) await frame();
      const before = performance.now();
      handler("input-update", { data: report });
      const after = performance.now();
      const pad = conn.getGamepads().find(Boolean);
      conn.close();
      return { posts, inRange: pad.timestamp >= before && pad.timestamp <= after };
    }, reportText(script.polls[marks.both].report));
    assert.ok(got.posts >= 3, `polled on frames (${got.posts} polls over 4 frames)`);
    assert.equal(got.inRange, true);
  });
});

