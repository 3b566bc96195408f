// replay.js in headless Chromium, stepped by hand: the replies it gives the
// page's requests, alone and through the companion.
import { describe, it } from "./helpers/test.mjs";
import assert from "node:assert/strict";
import { useHarnessPage } from "./helpers/harness-page.mjs";
import { entry, reportOf } from "./helpers/controllers.mjs";
import { readRecording } from "./helpers/recording.mjs";

const harnessPage = useHarnessPage();
const run = (fn, arg) => harnessPage.page.evaluate(fn, arg);

const reply = (asyncId, t, result) => ({
  asyncId,
  id: "",
  kind: "message",
  params: [
    { name: "isOk", type: "Boolean", value: result !== "invalid-parameter" },
    { name: "result", type: "String", value: result },
  ],
  t,
});
const sends = (asyncId, t, id, params) => ({ asyncId, id, kind: "page-sends", params, t });
const report = (t) => ({
  asyncId: -1,
  id: "input-update",
  kind: "message",
  params: [{ name: "data", type: "String", value: reportOf([entry({ kind: "gamepad", index: 0, effects: ["dual-rumble", "trigger-rumble"] }), entry({ kind: "gamepad", index: 1, effects: ["dual-rumble"] })]) }],
  t,
});

// A recording whose replies come in another order than their requests: the
// first effect's reply is the file's second.
const LINES = [
  sends(1, 0, "init", [true]),
  { asyncId: 1, id: "", kind: "message", params: [{ name: "isOk", type: "Boolean", value: true }], t: 0 },
  report(16),
  sends(2, 100, "play-effect", [1, "dual-rumble", 200, 0, 1, 0.5, 0, 0]),
  sends(3, 150, "play-effect", [0, "trigger-rumble", 300, 0, 1, 1, 1, 1]),
  reply(3, 180, "preempted"),
  reply(2, 300, "complete"),
  sends(4, 400, "reset-effects", [0]),
  reply(4, 400, "complete"),
  sends(5, 500, "play-effect", [1, "trigger-rumble", 100, 0, 0, 0, 1, 1]),
  report(2000),
];

describe("replay.js", () => {
  it("answers an effect with the recording's reply for the same pad and type, the recording's delay after the request", async () => {
    const got = await run(async (lines) => {
      const { createReplay } = await import("/page/replay.js");
      const replay = createReplay(lines);
      await replay.advanceTo(1000);
      const settled = [];
      const ask = (name, id, params) => replay.transport.request(id, params).then((r) => settled.push(`${replay.time} ${name} ${r.result}`));
      // In the recording's order of requests, but answered by pad.
      ask("dual-rumble on pad 1", "play-effect", [1, "dual-rumble", 50, 0, 1, 0, 0, 0]);
      ask("trigger-rumble on pad 0", "play-effect", [0, "trigger-rumble", 50, 0, 0, 0, 1, 0]);
      ask("reset of pad 0", "reset-effects", [0]);
      ask("dual-rumble on pad 1 again", "play-effect", [1, "dual-rumble", 50, 0, 1, 0, 0, 0]);
      const at = {};
      for (const t of [1000, 1029, 1030, 1199, 1200]) {
        await replay.advanceTo(t);
        at[t] = settled.slice();
      }
      return at;
    }, LINES);
    // By hand: the reset at once, pad 0's effect 30 ms after its request,
    // pad 1's 200 ms after, both times it is asked.
    assert.deepEqual(got, {
      1000: ["1000 reset of pad 0 complete"],
      1029: ["1000 reset of pad 0 complete"],
      1030: ["1000 reset of pad 0 complete", "1030 trigger-rumble on pad 0 preempted"],
      1199: ["1000 reset of pad 0 complete", "1030 trigger-rumble on pad 0 preempted"],
      1200: [
        "1000 reset of pad 0 complete",
        "1030 trigger-rumble on pad 0 preempted",
        "1200 dual-rumble on pad 1 complete",
        "1200 dual-rumble on pad 1 again complete",
      ],
    });
  });

  const UNANSWERED = [
    { name: "an effect on a pad the recording never rumbles", id: "play-effect", params: [2, "dual-rumble", 100, 0, 1, 0, 0, 0], message: 'for pad 2 and "dual-rumble"' },
    { name: "an effect type the recording never plays on that pad", id: "play-effect", params: [0, "dual-rumble", 100, 0, 1, 0, 0, 0], message: 'for pad 0 and "dual-rumble"' },
    { name: "a request whose reply the recording does not hold", id: "play-effect", params: [1, "trigger-rumble", 100, 0, 0, 0, 1, 1], message: 'for pad 1 and "trigger-rumble"' },
    { name: "a reset of a pad the recording never resets", id: "reset-effects", params: [1], message: "for pad 1" },
    { name: 'a second "init"', id: "init", params: [true], second: true, message: "" },
    { name: "a request the recording never sends", id: "shutdown", params: [], message: "" },
  ];
  for (const { name, id, params, second = false, message } of UNANSWERED) {
    it(`rejects ${name} with a NotSupportedError`, async () => {
      const got = await run(async ({ lines, id, params, second }) => {
        const { createReplay } = await import("/page/replay.js");
        const replay = createReplay(lines);
        if (second) replay.transport.request(id, params);
        await replay.advanceTo(1000);
        return replay.transport.request(id, params).then(
          (r) => `resolved ${JSON.stringify(r)}`,
          (e) => `${e instanceof DOMException ? "DOMException" : e.constructor.name} ${e.name}: ${e.message}`,
        );
      }, { lines: LINES, id, params, second });
      assert.equal(got, `DOMException NotSupportedError: replay: the recording has no reply to "${id}"${message ? " " + message : ""}`);
    });
  }

  it("is done only once the replies the page waits for are given, past the recording's end too", async () => {
    const got = await run(async (lines) => {
      const { createReplay } = await import("/page/replay.js");
      const replay = createReplay(lines);
      await replay.advanceTo(1950);
      let result = null;
      replay.transport.request("play-effect", [1, "dual-rumble", 50, 0, 1, 0, 0, 0]).then((r) => (result = r.result));
      const seen = [];
      for (const t of [2000, 2149, 2150]) {
        await replay.advanceTo(t);
        seen.push({ t, time: replay.time, done: replay.done, result });
      }
      return seen;
    }, LINES);
    assert.deepEqual(got, [
      { t: 2000, time: 2000, done: false, result: null },
      { t: 2149, time: 2000, done: false, result: null },
      { t: 2150, time: 2150, done: true, result: "complete" },
    ]);
  });

  it("gives a reply due at a line's time before that line, as the module ends what is due before a poll's own work", async () => {
    const got = await run(async (lines) => {
      const { createReplay } = await import("/page/replay.js");
      const order = [];
      const replay = createReplay(lines, { onLine: (line) => line.t === 2000 && order.push("report at 2000") });
      await replay.advanceTo(1800);
      replay.transport.request("play-effect", [1, "dual-rumble", 50, 0, 1, 0, 0, 0]).then((r) => order.push(`reply ${r.result} at ${replay.time}`));
      await replay.advanceTo(2000);
      return order;
    }, LINES);
    assert.deepEqual(got, ["reply complete at 2000", "report at 2000"]);
  });

  // Recordings of four lines whose third is as given: each bad one is
  // refused as the recording is read, naming its line, so no later
  // advanceTo fails on it.
  const init = `${JSON.stringify(LINES[0])}\n${JSON.stringify(LINES[1])}`;
  const at = (line) => `${init}\n\n${line}\n${JSON.stringify(report(16))}\n`;
  const READ = [
    { name: "a line that is not JSON", text: at("{t:5}"), error: /^recording line 4 is not JSON: / },
    { name: "a line without its time", text: at('{"kind":"log"}'), error: /^recording line 4 is not a timed record$/ },
    { name: "a message whose params are a number", text: at('{"t":5,"kind":"message","id":"input-update","asyncId":-1,"params":5}'), error: /^recording line 4 is a message whose params are not a list of named parameters$/ },
    { name: "a message whose params hold null", text: at('{"t":5,"kind":"message","id":"input-update","asyncId":-1,"params":[null]}'), error: /^recording line 4 is a message whose params are not a list of named parameters$/ },
    { name: "a message whose params hold a record without a name", text: at('{"t":5,"kind":"message","id":"input-update","asyncId":-1,"params":[{"value":1}]}'), error: /^recording line 4 is a message whose params are not a list of named parameters$/ },
    { name: "a message without params", text: at('{"t":5,"kind":"message","id":"gamepad-disconnected","asyncId":-1}'), error: null },
    { name: "a line of another kind with params of its own", text: at('{"t":5,"kind":"rumble","params":5}'), error: null },
  ];
  for (const { name, text, error } of READ) {
    it(`${error ? "refuses" : "plays"} ${name}`, async () => {
      const got = await run(async (text) => {
        const { createReplay, parseRecording } = await import("/page/replay.js");
        let lines;
        try {
          lines = parseRecording(text);
        } catch (e) {
          return { error: `${e.constructor.name}: ${e.message}` };
        }
        const replay = createReplay(lines);
        const { connectGamepads } = await import("/page/gamepads.js");
        const conn = connectGamepads(replay.transport, { schedule() {} });
        await replay.advanceTo(100);
        await conn.ready;
        return { lines: lines.length, done: replay.done, pads: conn.getGamepads().filter(Boolean).length };
      }, text);
      if (error) {
        assert.match(got.error ?? "", /^Error: /, JSON.stringify(got));
        assert.match(got.error.slice("Error: ".length), error);
      } else {
        assert.deepEqual(got, { lines: 4, done: true, pads: 2 }, "every line played, the report after it too");
      }
    });
  }

  it("gives the companion's playEffect the recording's answers, and a NotSupportedError where it has none", async () => {
    // The golden recording: one 200 ms "dual-rumble" on the pad at index 1.
    const golden = readRecording();
    const effect = golden.find((l) => l.kind === "page-sends" && l.id === "play-effect");
    const got = await run(async ({ golden, index }) => {
      const { createReplay } = await import("/page/replay.js");
      const { connectGamepads } = await import("/page/gamepads.js");
      const replay = createReplay(golden);
      const conn = connectGamepads(replay.transport, { schedule() {} });
      await replay.advanceTo(2000);
      await conn.ready;
      const actuator = conn.getGamepads()[index].vibrationActuator;
      const outcome = (p) => p.then((r) => `${replay.time} ${r}`, (e) => `${replay.time} ${e.name}`);
      const played = outcome(actuator.playEffect("dual-rumble", { duration: 1000, strongMagnitude: 0.5 }));
      // Refused before the replay moves on.
      const triggers = await outcome(actuator.playEffect("trigger-rumble", { duration: 100, leftTrigger: 1 }));
      await replay.advanceTo(2500);
      return { effects: [...actuator.effects], played: await played, triggers };
    }, { golden, index: effect.params[0] });
    assert.deepEqual(got.effects, ["dual-rumble", "trigger-rumble"], "the pad lists both, so the companion asks for both");
    assert.equal(got.played, "2200 complete", "the recorded 200 ms after the request");
    assert.equal(got.triggers, "2000 NotSupportedError");
  });
});
