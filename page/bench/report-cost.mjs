// The page benchmark: the companion's handling of one report (parsing,
// checking and the new frozen snapshots, everything a game's frame pays)
// against JSON.parse of the same text alone, for 1, 4 and 16 pads whose
// state changes every report, in headless Chromium. Prints the table, writes
// it to bench/results/page-results.md and exits 1 when the target is missed.
//   node page/bench/report-cost.mjs
import { writeFileSync, mkdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { execFileSync } from "node:child_process";
import { launchBrowser } from "../test/helpers/browser.mjs";
import { startServer } from "../test/helpers/server.mjs";
import { d, toText } from "../test/helpers/module-json.mjs";

const PADS = [1, 4, 16];
const STEPS = 64;
const REPETITIONS = 15;
const TARGET = { pads: 4, limit: 1.3 };
const RESULTS = fileURLToPath(new URL("../../bench/results/page-results.md", import.meta.url));

const analog = (v) => Math.fround(Math.round(Math.max(-1, Math.min(1, v)) * 32767) / 32767);

// An extended report of `count` pads at step s; every pad changes every step.
function report(count, s) {
  const gamepads = Array.from({ length: count }, (_, p) => {
    const a = ((s + 8 * p) / STEPS) * 2 * Math.PI;
    const buttons = Array.from({ length: 16 }, (_, i) => {
      const pressed = (s + p + i) % 5 === 0;
      return { pressed, value: d(pressed ? 1 : 0) };
    });
    const trigger = analog(s / (STEPS - 1));
    buttons[6] = { pressed: trigger >= 0.5, value: d(trigger) };
    buttons[7] = { pressed: false, value: d(0) };
    return {
      axes: [d(analog(Math.cos(a))), d(analog(-Math.sin(a))), d(analog(0.5 * Math.sin(a))), d(-0)],
      buttons,
      id: `Zarvel Pad ${p}`,
      index: p,
      productId: 0x0b12 + p,
      vendorId: 0x045e,
      vibrationEffects: ["dual-rumble", "trigger-rumble"],
    };
  });
  return toText({ gamepads });
}

const server = await startServer();
const browser = await launchBrowser();
const rows = [];
try {
  const page = await browser.newPage();
  await page.goto(server.url("/page/test/browser/harness.html"));
  await page.evaluate(async () => (window.bench = await import("/page/bench/report-cost.js")));
  const version = await page.evaluate(() => navigator.userAgent.match(/Chrome\/[\d.]+/)?.[0] ?? navigator.userAgent);
  for (const count of PADS) {
    const texts = Array.from({ length: STEPS }, (_, s) => report(count, s));
    await page.evaluate((texts) => window.bench.check(texts), texts);
    // About the same amount of text per timed run whatever the pad count.
    const reports = Math.round(40000 / count);
    const got = await page.evaluate(({ texts, reports, reps }) => window.bench.measure(texts, reports, reps), { texts, reports, reps: REPETITIONS });
    rows.push({ count, bytes: texts[0].length, ...got, ratio: got.handle / got.parse });
  }
  if (browser.errors.length) throw new Error(JSON.stringify(browser.errors));

  const cpu = execFileSync("sh", ["-c", "grep -m1 'model name' /proc/cpuinfo | cut -d: -f2"], { encoding: "utf8" }).trim();
  const at = rows.find((r) => r.count === TARGET.pads);
  const met = at.ratio <= TARGET.limit;
  const lines = [
    `Headless ${version.replace("Chrome", "Chromium")} (Debian), ${cpu}; time per report, median of ${REPETITIONS} interleaved runs, every pad changing every report.`,
    "",
    "| gamepads | companion handles the report (ns) | JSON.parse alone (ns) | handling / parse | bytes of \"data\" |",
    "|---:|---:|---:|---:|---:|",
    ...rows.map((r) => `| ${r.count} | ${Math.round(r.handle)} | ${Math.round(r.parse)} | ${r.ratio.toFixed(2)} | ${r.bytes} |`),
    "",
    "| target | measured | limit | |",
    "|---|---:|---:|---|",
    `| handling with ${TARGET.pads} gamepads / JSON.parse alone | ${at.ratio.toFixed(2)} | at most ${TARGET.limit} | ${met ? "met" : "missed"} |`,
    "",
  ];
  const table = lines.join("\n");
  mkdirSync(fileURLToPath(new URL(".", `file://${RESULTS}`)), { recursive: true });
  writeFileSync(RESULTS, table);
  console.log(table);
  process.exitCode = met ? 0 : 1;
} finally {
  await browser.close();
  await server.close();
}
