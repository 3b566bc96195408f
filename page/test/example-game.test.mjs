// The example game (example-game.html) playing the default recording in
// headless Chromium, on Playwright's clock, paused, so that scenario time
// moves only as the test runs it on. What it drew is read from the canvas's pixels: the
// character by its colour, the prompt's button by its face style's colour.
import { after, afterEach, before, describe, it } from "./helpers/test.mjs";
import assert from "node:assert/strict";
import { launchBrowser } from "./helpers/browser.mjs";
import { startServer } from "./helpers/server.mjs";
import { RECORDING_FROM_PAGE, firstGamepad, pressesOf, readRecording, toScript } from "./helpers/recording.mjs";
import { openOnClock } from "./helpers/downloaded-pages.mjs";

const script = toScript(readRecording());
const presses = pressesOf(script);
// The player is the first gamepad the page shows; these find in the
// recording when it does what the game must answer.
const playerAt = (k) => firstGamepad(script.polls[k].report);
const pollWhen = (test) => script.polls.findIndex((poll, k) => playerAt(k) && test(playerAt(k), poll));
const rest = script.polls[pollWhen((pad) => pad.axes[0] === 0)].t;
const pushedRight = script.polls[pollWhen((pad, poll) => poll.t > rest && pad.axes[0] > 0.5)].t;
const jumpPress = presses.find((p) => p.button === 0 && p.index === firstGamepad(script.polls.find((poll) => poll.t >= p.t).report)?.index);
const tap = presses.find((p) => p.betweenPolls && p.button === 0);
const sonyPoll = script.polls[pollWhen((pad) => pad.labels?.[0] === "Cross")];

// Colours of example-game.js, written out here on purpose.
const CHARACTER = [0xf2, 0xc9, 0x4c];
const FACES = { xbox: [0x5f, 0xd0, 0x68], playstation: [0x6f, 0x9c, 0xff] };

let server;
let browser;
let page;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
  page = await openOnClock(browser, server.url(`/page/example-game.html?${new URLSearchParams({ replay: RECORDING_FROM_PAGE })}`));
});

after(async () => {
  await browser?.close();
  await server?.close();
});

afterEach(() => {
  assert.deepEqual(browser.errors.splice(0), [], "no errors inside the page");
});

// Runs the page's clock until the game's scenario time reaches `t`, then
// reads back what the canvas shows.
async function drawnAt(t) {
  for (let steps = 0; (await page.evaluate(() => window.exampleGame.time)) < t; steps++) {
    assert.ok(steps < 1000, `the game's time reaches ${t}`);
    await page.clock.runFor(10);
  }
  await page.clock.runFor(17); // one frame more, drawn at that time
  return page.evaluate(({ CHARACTER, FACES }) => {
    const canvas = document.getElementById("game");
    const { data, width, height } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    const is = (at, [r, g, b]) => data[at] === r && data[at + 1] === g && data[at + 2] === b;
    const box = { left: width, right: -1, top: height, bottom: -1 };
    const faces = {};
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const at = 4 * (y * width + x);
        if (is(at, CHARACTER)) Object.assign(box, { left: Math.min(box.left, x), right: Math.max(box.right, x), top: Math.min(box.top, y), bottom: y });
        for (const [style, colour] of Object.entries(FACES)) if (is(at, colour)) faces[style] = (faces[style] ?? 0) + 1;
      }
    }
    const { taps, button, time } = window.exampleGame;
    return { x: (box.left + box.right) / 2, bottom: box.bottom, faces: Object.keys(faces).sort(), taps, button, time };
  }, { CHARACTER, FACES });
}

describe("the example game on the recording", () => {
  it("finds in the recording what it plays: a stick at rest then pushed, a press of A, Sony's pad, a tap between polls", () => {
    assert.ok(rest < pushedRight, `the stick rests at ${rest} and is pushed right at ${pushedRight}`);
    assert.ok(jumpPress && jumpPress.t > pushedRight, "the first pad presses A after its stick moved");
    assert.ok(sonyPoll, "a pad with Sony's labels is the first gamepad at some time");
    assert.ok(tap, "A is tapped between two polls");
  });

  let ground;
  let startX;
  it("draws the character on the ground and the prompt in an Xbox pad's labels, before anything moves", async () => {
    const drawn = await drawnAt(rest);
    ({ bottom: ground, x: startX } = drawn);
    assert.ok(ground > 0, "the character is drawn");
    assert.deepEqual({ faces: drawn.faces, button: drawn.button, taps: drawn.taps }, { faces: ["xbox"], button: "A", taps: 0 });
  });

  it("moves the character right while the left stick is pushed right", async () => {
    const drawn = await drawnAt(pushedRight + 100);
    assert.ok(drawn.x > startX + 10, `from ${startX} to ${drawn.x}`);
    assert.equal(drawn.bottom, ground, "still on the ground");
  });

  it("jumps when A goes down, and lands", async () => {
    assert.ok((await drawnAt(jumpPress.t + 150)).bottom < ground - 20, "in the air");
    assert.equal((await drawnAt(jumpPress.t + 700)).bottom, ground, "landed");
  });

  it("prompts in Sony's labels while a Sony pad is the player", async () => {
    const drawn = await drawnAt(sonyPoll.t + 20);
    assert.deepEqual({ faces: drawn.faces, button: drawn.button }, { faces: ["playstation"], button: "\u2715" });
  });

  it("jumps on a tap between two polls and counts every tap", async () => {
    const drawn = await drawnAt(tap.t + 150);
    assert.ok(drawn.bottom < ground - 20, `in the air ${drawn.time - tap.t} ms after the tap at ${tap.t}`);
    assert.equal(drawn.taps, presses.filter((p) => p.t <= drawn.time).length);
  });
});
