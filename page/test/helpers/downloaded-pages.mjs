// The download's pages played on its recording, on Playwright's clock, and
// what each should show by then, found in the recording: the tests of the
// documents' examples run them with the page files of the repository, the
// release archive's test with the archive's own.
import { firstGamepad, pageId, pressesOf, toScript } from "./recording.mjs";

// Opens `url` on Playwright's clock, paused, so that time moves only as the
// test runs it on, and waits (in real time: the page fetches its recording
// meanwhile) until the page has asked for its first animation frame. It
// counts the frames asked for in window.framesAsked.
export async function openOnClock(browser, url) {
  const page = await browser.newPage();
  await page.clock.install({ time: 0 });
  await page.clock.pauseAt(1000);
  await page.addInitScript(() => {
    const ask = window.requestAnimationFrame.bind(window);
    window.framesAsked = 0;
    window.requestAnimationFrame = (callback) => (window.framesAsked++, ask(callback));
  });
  await page.goto(url);
  for (let waited = 0; !(await page.evaluate(() => window.framesAsked > 0)); waited += 10) {
    if (waited > 5000) throw new Error(`${url} asked for no animation frame while its clock stood still`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  return page;
}

// Runs a page's clock past the end of the recording (`lines`).
export async function playToEnd(page, lines) {
  await page.clock.runFor(lines.at(-1).t + 500);
}

// quick-start.html under `url`: what it shows at the end, and what it should.
export async function quickStart(browser, url, lines) {
  const script = toScript(lines);
  const presses = pressesOf(script);
  const tap = presses.find((p) => p.betweenPolls);
  const pad = firstGamepad(script.polls.at(-1).report);
  const labelOf = (press) => {
    const poll = script.polls.find((p) => p.t >= press.t);
    return poll.report.find((p) => p.index === press.index).labels?.[press.button] || press.button;
  };
  const page = await openOnClock(browser, url);
  await playToEnd(page, lines);
  const shown = await page.evaluate(() => ["pad", "prompt", "taps"].map((id) => document.getElementById(id).textContent));
  await page.close();
  return {
    tap,
    got: { pad: shown[0].split("\n")[0], prompt: shown[1], taps: shown[2].split("\n")[0], tapShown: shown[2].split("\n").includes(`${tap.t.toFixed(0)} ms  pad ${tap.index} ${labelOf(tap)}`) },
    expected: { pad: pageId(pad), prompt: `Press ${pad.labels?.[0] || "A"} to jump`, taps: `${presses.length} taps`, tapShown: true },
  };
}

// example-game.html under `url`: the taps it counted by the end, and how many
// there are.
export async function exampleGame(browser, url, lines) {
  const page = await openOnClock(browser, url);
  await playToEnd(page, lines);
  const got = await page.evaluate(() => ({ taps: window.exampleGame.taps, status: window.exampleGame.status }));
  await page.close();
  return { got, expected: { taps: pressesOf(toScript(lines)).length, status: "" } };
}
