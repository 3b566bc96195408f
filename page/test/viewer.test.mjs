// The viewer (viewer.html) replaying the default recording in headless
// Chromium. Replay time is stepped by the test (speed=0 and
// viewerReplay.advanceTo), except where the test only waits for the end.
import { after, afterEach, before, describe, it } from "./helpers/test.mjs";
import assert from "node:assert/strict";
import { launchBrowser } from "./helpers/browser.mjs";
import { startServer } from "./helpers/server.mjs";
import { RECORDING_FROM_PAGE, addedButtons, isGamepad, landmarks, pageId, presentAfterEachPoll, readRecording, toScript } from "./helpers/recording.mjs";
import { HAT, LABELS, entry, framed, recordingOf } from "./helpers/controllers.mjs";

const script = toScript(readRecording());
const marks = landmarks(script);

// A report entry as the page shows it: its browser id, and the buttons the
// page adds after the 16 reported ones.
const shown = (p) => ({ ...p, id: pageId(p), buttons: [...p.buttons, ...Array(addedButtons(p)).fill({ pressed: false, value: 0 })] });

// Pads connected after each poll, by index, as the page should see them.
const presentAfter = presentAfterEachPoll(script);
const connectedAfter = (k) => presentAfter[k].map(shown);

const pressedCount = (poll) => poll.report.reduce((n, p) => n + p.buttons.filter((b) => b.pressed).length, 0);
// The busiest moment of the recording: most buttons held at once.
const busiest = script.polls.reduce((best, p, k) => (pressedCount(p) > pressedCount(script.polls[best]) ? k : best), 0);

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

const MISSING = "test/no-such-recording.jsonl";

afterEach(() => {
  // The failed load of a missing recording is the browser's own complaint.
  const errors = browser.errors.splice(0).filter((e) => !e.page?.includes(encodeURIComponent(MISSING)));
  assert.deepEqual(errors, [], "no errors inside the page");
});

// `recordings` serves recordings made up by the test, by their path relative
// to the viewer.
async function openViewer(query, recordings = {}) {
  const page = await browser.newPage();
  for (const [path, text] of Object.entries(recordings)) {
    await page.route(server.url(`/page/${path}`), (route) => route.fulfill({ body: text, contentType: "text/plain" }));
  }
  const params = new URLSearchParams({ replay: RECORDING_FROM_PAGE, ...query });
  await page.goto(server.url(`/page/viewer.html?${params}`));
  await page.waitForFunction(() => ["paused", "ended", "error"].includes(window.viewerState?.status));
  return page;
}

// What the page drew, read back from its elements rather than its state:
// every drawn button (a gamepad's 17, another controller's all), and a
// gamepad's trigger bars.
const readDom = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll(".pad")].map((card) => {
      const parts = [...card.querySelectorAll("[data-button]")];
      const pressed = [];
      const lit = [];
      for (const part of parts) {
        const pos = Number(part.dataset.button);
        pressed[pos] = part.getAttribute("data-pressed") === "true";
        lit[pos] = getComputedStyle(part).fill;
      }
      const kind = card.dataset.kind;
      return {
        index: Number(card.dataset.index),
        kind,
        id: card.querySelector(".id").textContent,
        pressed,
        fills: lit,
        triggerHeights: kind === "gamepad" ? [6, 7].map((b) => Number(card.querySelector(`[data-button="${b}"]`).getAttribute("height"))) : null,
      };
    }),
  );

// The buttons the viewer draws of a pad: a gamepad's 17 (not the 18th of
// Sony's and Nintendo's) and an Elite pad's paddles, every one of other
// controllers.
const drawnButtons = (p) => p.buttons.slice(0, isGamepad(p) ? (p.buttons.length >= 21 ? 21 : 17) : undefined);

describe(`viewer replaying ${RECORDING_FROM_PAGE}`, () => {
  it("draws the pressed state of every pad at a chosen moment", async () => {
    const page = await openViewer({ speed: "0" });
    const { t } = script.polls[busiest];
    const state = await page.evaluate((t) => window.viewerReplay.advanceTo(t).then(() => window.viewerState), t);
    const dom = await readDom(page);
    await page.close();

    const expected = connectedAfter(busiest);
    assert.equal(state.time, t);
    assert.deepEqual(
      state.pads.map((p) => ({ index: p.index, id: p.id, pressed: p.pressed, values: p.values, axes: p.axes })),
      expected.map((p) => ({
        index: p.index,
        id: p.id,
        pressed: p.buttons.map((b) => b.pressed),
        values: p.buttons.map((b) => b.value),
        axes: p.axes,
      })),
      `viewerState at t=${t}`,
    );
    assert.deepEqual(
      dom.map((c) => ({ index: c.index, id: c.id, pressed: c.pressed })),
      expected.map((p) => ({ index: p.index, id: p.id, pressed: drawnButtons(p).map((b) => b.pressed) })),
      "cards in index order, every button drawn as reported",
    );
    // A held button is coloured unlike the released ones (sticks and
    // trigger bars are drawn differently and left out here).
    const BUTTONS = [0, 1, 2, 3, 4, 5, 8, 9, 12, 13, 14, 15];
    for (const card of dom.filter((c) => c.kind === "gamepad")) {
      const unlit = card.fills[BUTTONS.find((i) => !card.pressed[i])];
      for (const i of BUTTONS.filter((i) => card.pressed[i])) {
        assert.notEqual(card.fills[i], unlit, `pad ${card.index} button ${i} is lit`);
      }
      expected
        .find((p) => p.index === card.index)
        .buttons.slice(6, 8)
        .forEach((b, j) => {
          const full = Math.min(1, Math.max(0, b.value)) * 66;
          assert.ok(Math.abs(card.triggerHeights[j] - full) < 0.1, `trigger ${6 + j} bar ${card.triggerHeights[j]} for ${b.value}`);
        });
    }
  });

  it("drops a departed pad and draws the one that takes its index", async () => {
    const { left, reused, goneIndex, goneId } = marks;
    const page = await openViewer({ speed: "0" });
    const step = (t) => page.evaluate((t) => window.viewerReplay.advanceTo(t).then(() => window.viewerState), t);
    const beforeLeaving = await step(script.polls[left - 1].t);
    const gone = await step(script.polls[left].t);
    const back = await step(script.polls[reused].t);
    await page.close();

    const at = (state) => state.pads.find((p) => p.index === goneIndex);
    assert.equal(at(beforeLeaving)?.id, pageId(script.polls[left - 1].report.find((p) => p.index === goneIndex)));
    assert.ok(at(beforeLeaving).id.startsWith(goneId));
    assert.equal(at(gone), undefined, "no card for the departed pad");
    assert.deepEqual(gone.pads.map((p) => p.index), connectedAfter(left).map((p) => p.index));
    assert.equal(at(back)?.id, pageId(script.polls[reused].report.find((p) => p.index === goneIndex)));
    assert.deepEqual(
      back.events.map((e) => [e.type, e.index]).slice(-2),
      [
        ["gamepaddisconnected", goneIndex],
        ["gamepadconnected", goneIndex],
      ],
    );
  });

  it("opens at the moment given by at=", async () => {
    const { t } = script.polls[busiest];
    const page = await openViewer({ speed: "0", at: String(t) });
    const state = await page.evaluate(() => window.viewerState);
    await page.close();
    assert.equal(state.status, "paused");
    assert.equal(state.time, t);
    assert.deepEqual(
      state.pads.map((p) => p.pressed),
      connectedAfter(busiest).map((p) => p.buttons.map((b) => b.pressed)),
    );
  });

  it("plays on its own to the end of the recording", async () => {
    const page = await openViewer({ speed: "20" });
    await page.waitForFunction(() => window.viewerState.status === "ended", null, { timeout: 15_000 });
    const state = await page.evaluate(() => window.viewerState);
    await page.close();
    const last = script.polls.length - 1;
    assert.equal(state.time, script.polls[last].t);
    assert.deepEqual(
      state.pads.map((p) => [p.index, p.id, p.axes]),
      connectedAfter(last).map((p) => [p.index, p.id, p.axes]),
    );
  });

  it("shows a pad rumbling while the module runs its motors", async () => {
    const lines = readRecording();
    const on = lines.find((l) => l.kind === "rumble" && (l.low || l.high));
    assert.ok(on, "the recording plays an effect");
    const off = lines.find((l) => l.kind === "rumble" && l.t >= on.t && l.index === on.index && !l.low && !l.high && !l.leftTrigger && !l.rightTrigger);
    assert.ok(off && off.t > on.t, "and the module stops it later");
    const page = await openViewer({ speed: "0" });
    const look = (t) =>
      page.evaluate(async ({ t, index }) => {
        const state = await window.viewerReplay.advanceTo(t);
        const card = document.querySelector(`.pad[data-index="${index}"]`);
        return { pad: state.pads.find((p) => p.index === index), rumbling: card.dataset.rumble, text: card.querySelector(".rumble").textContent };
      }, { t, index: on.index });
    const before = await look(on.t - 1);
    const during = await look(on.t);
    const after = await look(off.t);
    await page.close();

    const motors = { low: on.low, high: on.high, leftTrigger: on.leftTrigger, rightTrigger: on.rightTrigger };
    assert.deepEqual([before.pad.rumble, before.rumbling], [null, "false"]);
    assert.deepEqual(during.pad.rumble, motors);
    assert.equal(during.rumbling, "true");
    const triggers = on.leftTrigger || on.rightTrigger ? ` left ${on.leftTrigger.toFixed(2)} right ${on.rightTrigger.toFixed(2)}` : "";
    assert.equal(during.text, `rumble low ${on.low.toFixed(2)} high ${on.high.toFixed(2)}${triggers}`);
    assert.ok(during.pad.effects.length > 0, "the pad lists its effects");
    assert.deepEqual([after.pad.rumble, after.rumbling, after.text], [null, "false", ""]);
  });

  it("shows the Sony pad's quarter turn on its dial and its tilt on its level, and no motion for a pad without sensors", async () => {
    // By the scenario: pad 1 turns at -pi rad/s about Y from 1.2 s to 1.7 s,
    // then is tipped up at its top edge by 45 degrees (2.8 s to 3.1 s).
    const page = await openViewer({ speed: "0" });
    const look = (t) =>
      page.evaluate(async (t) => {
        const state = await window.viewerReplay.advanceTo(t);
        const row = (index) => document.querySelector(`.pad[data-index="${index}"] .motion`);
        const sony = row(1);
        return {
          motion: state.pads.find((p) => p.index === 1).motion,
          hidden: sony.hidden,
          turning: sony.dataset.turning,
          heading: sony.querySelector(".heading").getAttribute("transform"),
          bubble: [sony.querySelector(".dot").getAttribute("cx"), sony.querySelector(".dot").getAttribute("cy")],
          text: sony.querySelector("span").textContent,
          other: row(0).hidden,
        };
      }, t);
    const before = await look(1190);
    const during = await look(1450);
    const after = await look(1710);
    const tipped = await look(2950);
    await page.close();

    assert.equal(before.other, true, "the Xbox pad has no sensors");
    assert.equal(before.hidden, false);
    assert.deepEqual([before.turning, before.heading, before.bubble], ["false", "rotate(0.0 24 24)", ["72.0", "24.0"]], "lying flat, unturned");
    assert.equal(during.turning, "true");
    assert.deepEqual(during.motion.angularVelocity, [0, Math.fround(-3.14159), 0]);
    assert.match(during.text, /^turning  0\.00 -3\.14  0\.00 rad\/s  ·  turned  0\.00 -\d\.\d\d  0\.00 rad  ·  tilt  0\.00  9\.81  0\.00 m\/s²$/);
    // A quarter turn clockwise seen from above: the arrow points right.
    assert.deepEqual([after.turning, after.heading], ["false", "rotate(90.0 24 24)"]);
    assert.ok(Math.abs(after.motion.rotation[1] + Math.PI / 2) < 1e-4, `turned ${after.motion.rotation}`);
    // Tipped up at its top edge: gravity leans toward its bottom edge, the bubble to the high side, up.
    assert.deepEqual(tipped.bubble, ["72.0", "14.1"]);
  });

  it("says so when the recording cannot be loaded", async () => {
    const page = await openViewer({ replay: MISSING });
    const state = await page.evaluate(() => window.viewerState);
    await page.close();
    assert.equal(state.status, "error");
    assert.match(state.error, /no-such-recording\.jsonl \(404\)/);
    assert.match(state.error, /relative to this page, \/page\/viewer\.html, so it is http:\/\/127\.0\.0\.1:\d+\/page\/test\/no-such-recording\.jsonl$/);
  });

  it("logs the recording's effect requests and their replies", async () => {
    const lines = readRecording();
    const request = lines.find((l) => l.kind === "page-sends" && l.id === "play-effect");
    assert.ok(request, "the recording plays an effect");
    const reply = lines.find((l) => l.kind === "message" && l.id === "" && l.asyncId === request.asyncId);
    const page = await openViewer({ speed: "0" });
    const log = await page.evaluate(async (t) => {
      await window.viewerReplay.advanceTo(t);
      return [...document.querySelectorAll("#log div")].map((d) => d.textContent);
    }, reply.t);
    await page.close();
    const at = (t) => `${(t / 1000).toFixed(3)} s`.padStart(9);
    const result = reply.params.find((p) => p.name === "result").value;
    assert.deepEqual(log.slice(-2), [
      `${at(request.t)}  page -> play-effect ${JSON.stringify(request.params)} (async ${request.asyncId})`,
      `${at(reply.t)}  page <- reply (async ${reply.asyncId}) isOk=true result="${result}"`,
    ]);
  });
});

describe("viewer drawing controllers other than gamepads", () => {
  // Beside a gamepad, one controller of each other kind; then the
  // joystick's first hat turns left, and the wheel leaves and a flight
  // stick takes its index, between two frames of the viewer.
  const ids = { vendorId: 0x046d, productId: 0xc262 };
  const pad = entry({ kind: "gamepad", index: 0, id: "Zarvel Pad", vendorId: 0x045e, productId: 0x0b12, held: [0] });
  const wheel = entry({ kind: "racing-wheel", index: 1, id: "Zarvel Wheel", ...ids, axes: [-0.5, 1, 0.25, 0, 1], held: [0, 5, 13] });
  const stick = entry({ kind: "flight-stick", index: 2, id: "Zarvel Stick", ...ids, axes: [0.25, -0.75, 0, 0.5, HAT["up-right"]], held: [0] });
  const arcade = entry({ kind: "arcade-stick", index: 3, id: "Zarvel Arcade", ...ids, held: [10, 13] });
  const joystick = (hat) => entry({ kind: "controller", index: 4, id: "Zarvel Joystick", ...ids, axes: [0.5, -1, hat, HAT.centred], buttons: 6, held: [5] });
  const throttle = entry({ kind: "flight-stick", index: 1, id: "Zarvel Throttle", ...ids });
  const RECORDING = recordingOf([
    { report: [pad, wheel, stick, arcade, joystick(HAT.centred)] },
    { report: [pad, wheel, stick, arcade, joystick(HAT.left)] },
    { left: [1], report: [pad, stick, arcade, joystick(HAT.left)] },
    { report: [pad, throttle, stick, arcade, joystick(HAT.left)] },
  ]);
  const released = (...names) => names.map((name) => [name, false]);

  const readControllers = (page) =>
    page.evaluate(() =>
      [...document.querySelectorAll(".pad")].map((card) => ({
        index: Number(card.dataset.index),
        kind: card.dataset.kind,
        id: card.querySelector(".id").textContent,
        axes: [...card.querySelectorAll(".axis")].map((row) => [row.querySelector(".name").textContent, row.dataset.motion, row.querySelector(".value").textContent]),
        buttons: card.dataset.kind === "gamepad" ? null : [...card.querySelectorAll("[data-button]")].map((chip) => [chip.textContent, chip.dataset.pressed === "true"]),
      })),
    );

  it("draws each by its kind's layout: named axes and buttons, a hat's direction", async () => {
    const page = await openViewer({ replay: "controllers.jsonl", speed: "0" }, { "controllers.jsonl": RECORDING });
    // Frame by frame, as when it plays: the joystick's hats rest centred first.
    await page.evaluate(() => window.viewerReplay.advanceTo(100));
    await page.evaluate(() => window.viewerReplay.advanceTo(200));
    const cards = await readControllers(page);
    const state = await page.evaluate(() => window.viewerState.pads.map((p) => [p.index, p.kind]));
    await page.close();
    assert.deepEqual(state, [[0, "gamepad"], [1, "racing-wheel"], [2, "flight-stick"], [3, "arcade-stick"], [4, "controller"]]);
    assert.deepEqual(cards, [
      { index: 0, kind: "gamepad", id: "Zarvel Pad (STANDARD GAMEPAD Vendor: 045e Product: 0b12)", axes: [], buttons: null },
      {
        index: 1,
        kind: "racing-wheel",
        id: "Zarvel Wheel (Vendor: 046d Product: c262)",
        axes: [["wheel", "centred", "-0.50"], ["throttle", "pedal", "1.00"], ["brake", "pedal", "0.25"], ["clutch", "pedal", "0.00"], ["handbrake", "pedal", "1.00"]],
        buttons: [
          ["A", true], ...released("B", "X", "Y", "previous gear"), ["next gear", true],
          ...released("view", "menu", "left thumbstick", "right thumbstick", "d-pad up", "d-pad down", "d-pad left"), ["d-pad right", true],
        ],
      },
      {
        index: 2,
        kind: "flight-stick",
        id: "Zarvel Stick (Vendor: 046d Product: c262)",
        axes: [["roll", "centred", "0.25"], ["pitch", "centred", "-0.75"], ["yaw", "centred", "0.00"], ["throttle", "lever", "0.50"], ["hat", "hat", "up-right"]],
        buttons: [["primary fire", true], ...released("secondary fire", "A", "B", "X", "Y", "left shoulder", "right shoulder", "view", "menu")],
      },
      {
        index: 3,
        kind: "arcade-stick",
        id: "Zarvel Arcade (Vendor: 046d Product: c262)",
        axes: [],
        buttons: [
          ...released("action 1", "action 2", "action 3", "action 4", "action 5", "action 6", "special 1", "special 2", "view", "menu"),
          ["up", true], ...released("down", "left"), ["right", true],
        ],
      },
      {
        index: 4,
        kind: "controller",
        id: "Zarvel Joystick (Vendor: 046d Product: c262)",
        // Its switches are axes that have read centred.
        axes: [["axis 0", "centred", "0.50"], ["axis 1", "centred", "-1.00"], ["axis 2 (hat)", "hat", "left"], ["axis 3 (hat)", "hat", "centred"]],
        buttons: [...released("0", "1", "2", "3", "4"), ["5", true]],
      },
    ]);
  });

  it("draws a new card for a pad of another kind at a freed index", async () => {
    const page = await openViewer({ replay: "controllers.jsonl", speed: "0" }, { "controllers.jsonl": RECORDING });
    await page.evaluate(() => window.viewerReplay.advanceTo(200));
    await page.evaluate(() => window.viewerReplay.advanceTo(400));
    const card = (await readControllers(page)).find((c) => c.index === 1);
    const events = await page.evaluate(() => window.viewerState.events.slice(-2).map((e) => [e.type, e.index]));
    await page.close();
    assert.deepEqual(events, [["gamepaddisconnected", 1], ["gamepadconnected", 1]]);
    assert.equal(card.kind, "flight-stick");
    assert.equal(card.id, "Zarvel Throttle (Vendor: 046d Product: c262)");
    assert.deepEqual(card.axes.map(([name]) => name), ["roll", "pitch", "yaw", "throttle", "hat"]);
    assert.equal(card.buttons.length, 10);
  });
});

describe("viewer drawing a gamepad's labels", () => {
  const pad = (index, vendorId, labels, held = []) =>
    entry({ kind: "gamepad", index, id: `Zarvel Pad ${index}`, vendorId, productId: 0x0001, buttons: labels?.length ?? 16, labels, held });
  const RECORDING = recordingOf([
    {
      report: [
        pad(0, 0x045e, LABELS.xbox, [16]),
        pad(1, 0x054c, LABELS.playstation),
        pad(2, 0x057e, LABELS.nintendo),
        pad(3, 0x045e, LABELS.elite, [18]),
        pad(4, 0x045e, undefined),
      ],
    },
  ]);
  // What each card writes on its buttons, by button, written out by hand:
  // the labels (Sony's icons and the d-pad as symbols), the triggers by the
  // family's names, the viewer's own names where a pad has no labels.
  const ARROWS = { 12: "▲", 13: "▼", 14: "◀", 15: "▶" };
  const XBOX = { 0: "A", 1: "B", 2: "X", 3: "Y", 4: "LB", 5: "RB", 6: "LT", 7: "RT", 8: "View", 9: "Menu", ...ARROWS, 16: "" };
  const EXPECTED = [
    XBOX,
    { 0: "✕", 1: "○", 2: "□", 3: "△", 4: "L1", 5: "R1", 6: "L2", 7: "R2", 8: "Share", 9: "Options", ...ARROWS, 16: "" },
    { 0: "B", 1: "A", 2: "Y", 3: "X", 4: "L", 5: "R", 6: "ZL", 7: "ZR", 8: "Select", 9: "Start", ...ARROWS, 16: "" },
    { ...XBOX, 17: "P1", 18: "P2", 19: "P3", 20: "P4" },
    { 0: "A", 1: "B", 2: "X", 3: "Y", 4: "LB", 5: "RB", 6: "LT", 7: "RT", 8: "", 9: "", 12: "", 13: "", 14: "", 15: "", 16: "" },
  ];

  it("writes them on the buttons, draws an Elite pad's paddles, and lights the home button", async () => {
    const page = await openViewer({ replay: "labels.jsonl", speed: "0" }, { "labels.jsonl": RECORDING });
    await page.evaluate(() => window.viewerReplay.advanceTo(100));
    const got = await page.evaluate(() => ({
      cards: [...document.querySelectorAll(".pad")].map((card) => ({
        texts: Object.fromEntries([...card.querySelectorAll("[data-label-for]")].map((t) => [t.dataset.labelFor, t.textContent])),
        pressed: [...card.querySelectorAll("[data-button]")].filter((b) => b.dataset.pressed === "true").map((b) => Number(b.dataset.button)),
      })),
      styles: window.viewerState.pads.map((p) => p.faceStyle),
      labels: window.viewerState.pads.map((p) => p.labels.length),
    }));
    await page.close();
    assert.deepEqual(got.cards.map((c) => c.texts), EXPECTED.map((e) => Object.fromEntries(Object.entries(e).map(([k, v]) => [k, v]))));
    assert.deepEqual(got.cards.map((c) => c.pressed), [[16], [], [], [18], []], "the home button and the paddle lit while held");
    assert.deepEqual(got.styles, ["xbox", "playstation", "nintendo", "xbox", ""]);
    assert.deepEqual(got.labels, [17, 18, 18, 21, 17]);
  });
});

describe("viewer showing a live check's recording", () => {
  // The runtime records the live check writes with --json, by hand: on
  // Windows with the file's version or without one, and natively on the
  // stand-in.
  const RUNTIMES = [
    { record: { kind: "runtime", path: "C:\\Windows\\System32\\GameInput.dll", t: 0.0, version: "10.0.26100.1" }, line: "runtime C:\\Windows\\System32\\GameInput.dll, file version 10.0.26100.1" },
    { record: { kind: "runtime", path: "C:\\Game\\GameInputRedist.dll", t: 0.0, version: null }, line: "runtime C:\\Game\\GameInputRedist.dll, without a version resource" },
    { record: { kind: "runtime", path: "/opt/game/libGameInputRedist.so", standIn: true, t: 0.0, version: null }, line: "runtime /opt/game/libGameInputRedist.so, the project's GameInput stand-in" },
  ];
  for (const { record, line } of RUNTIMES) {
    it(`logs the runtime the module loaded: ${line}`, async () => {
      const [init, reply, ...rest] = recordingOf([{ report: [entry({ kind: "gamepad", index: 0, id: "Pad" })] }]).trimEnd().split("\n");
      const text = [init, reply, JSON.stringify(record), ...rest].join("\n") + "\n";
      const page = await openViewer({ replay: "live.jsonl", speed: "0" }, { "live.jsonl": text });
      const log = await page.evaluate(async () => {
        await window.viewerReplay.advanceTo(window.viewerReplay.end);
        return [...document.querySelectorAll("#log div")].map((d) => d.textContent);
      });
      await page.close();
      assert.equal(log[0], `  0.000 s  ${line}`);
    });
  }
});

describe("viewer showing the input frames of a tap", () => {
  const pad = (held = []) => entry({ kind: "gamepad", index: 0, id: "Zarvel Pad", vendorId: 0x045e, productId: 0x0b12, buttons: 17, held, labels: LABELS.xbox });
  // A 5 ms tap of A between two polls, then B held across a gap in the
  // frames; the times on the module's clock, in microseconds.
  const RECORDING = recordingOf([
    { t: 1000, now: 1000000, report: [framed(pad(), 990000)] },
    { t: 1016.667, now: 1016667, report: [framed(pad(), 1010000, [{ ...pad([0]), timestamp: 1005000 }])] },
    { t: 1033.333, now: 1033333, report: [framed(pad([1]), 1030000, [], true)] },
  ]);

  it("shows the press and the release, each at the time of its frame", async () => {
    const page = await openViewer({ replay: "tap.jsonl", speed: "0" }, { "tap.jsonl": RECORDING });
    const look = (t) =>
      page.evaluate(async (t) => {
        await window.viewerReplay.advanceTo(t);
        return document.querySelector(".pad .inputs").textContent;
      }, t);
    const before = await look(1000);
    const tapped = await look(1016.667);
    const after = await look(1033.333);
    const inputs = await page.evaluate(() => window.viewerState.inputs.map(({ t, button, down, framesLost }) => [t.toFixed(3), button, down, framesLost]));
    await page.close();
    assert.equal(before, "");
    assert.equal(tapped, "1005.000 A down  ·  1010.000 A up");
    assert.equal(after, "1005.000 A down  ·  1010.000 A up  ·  (frames lost) 1030.000 B down");
    assert.deepEqual(inputs, [
      ["1005.000", "A", true, false],
      ["1010.000", "A", false, false],
      ["1030.000", "B", true, true],
    ]);
  });
});
