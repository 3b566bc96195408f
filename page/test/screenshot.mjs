// Makes page/viewer-screenshot.png: the viewer replaying the default
// recording, held at one moment (after the index reuse, both pads busy), or
// another recording (its path relative to page/viewer.html), into another
// file of page/.
//   node test/screenshot.mjs [at-ms] [recording] [file]
import { writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "./helpers/browser.mjs";
import { startServer } from "./helpers/server.mjs";
import { RECORDING_FROM_PAGE } from "./helpers/recording.mjs";

const at = Number(process.argv[2] ?? 4166.667);
const recording = process.argv[3] ?? RECORDING_FROM_PAGE;
const out = fileURLToPath(new URL(`../${process.argv[4] ?? "viewer-screenshot.png"}`, import.meta.url));

const server = await startServer();
const browser = await launchBrowser({ viewport: { width: 920, height: 560 } });
try {
  const page = await browser.newPage();
  const query = new URLSearchParams({ replay: recording, speed: "0", at: String(at) });
  await page.goto(server.url(`/page/viewer.html?${query}`));
  await page.waitForFunction(() => ["paused", "ended", "error"].includes(window.viewerState?.status));
  const status = await page.evaluate(() => window.viewerState.status);
  if (status === "error") throw new Error(await page.evaluate(() => window.viewerState.error));
  writeFileSync(out, await page.screenshot({ fullPage: true }));
  console.log(`wrote ${out} at t=${at} ms`);
} finally {
  await browser.close();
  await server.close();
}
