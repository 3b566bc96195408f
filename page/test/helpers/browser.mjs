// Headless Chromium from the system (Debian's chromium), driven by
// playwright-core, with a fresh profile that is removed afterwards.
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const FLAGS = [
  "--headless",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  } catch {
    throw new Error("chromium is not on PATH (run page/test/run.sh, which installs it)");
  }
}

// Returns { context, errors, newPage, close }. Errors inside pages (console
// errors and uncaught exceptions) are collected in `errors` as
// { page: <its URL>, text }, so a test can show what went wrong there.
// `blinkFeatures` switches on features Chromium keeps behind a flag
// (--enable-blink-features).
export async function launchBrowser({ viewport = { width: 1000, height: 700 }, blinkFeatures = [] } = {}) {
  // run.sh sets BROWSER_TMP, so it can check that no browser outlived the run.
  const profile = mkdtempSync(join(process.env.BROWSER_TMP ?? tmpdir(), "profile-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    args: blinkFeatures.length ? [...FLAGS, `--enable-blink-features=${blinkFeatures.join(",")}`] : FLAGS,
    viewport,
  });
  const errors = [];
  context.on("weberror", (e) => errors.push({ page: e.page()?.url(), text: String(e.error()) }));
  return {
    context,
    errors,
    async newPage() {
      const page = await context.newPage();
      page.on("console", (m) => {
        if (m.type() === "error") errors.push({ page: page.url(), text: m.text() });
      });
      return page;
    },
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
