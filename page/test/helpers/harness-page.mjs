// One browser page for a test file, opened afresh on the companion harness
// (browser/harness.html) before every test, which fails on any error inside
// the page.
import { after, afterEach, before, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser } from "./browser.mjs";
import { startServer } from "./server.mjs";

// Registers the hooks (in the suite it is called in); the returned object's
// `page` is the current page. `options` go to launchBrowser.
export function useHarnessPage(options = {}) {
  const current = { page: null };
  let server;
  let browser;

  before(async () => {
    server = await startServer();
    browser = await launchBrowser(options);
    current.page = await browser.newPage();
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  beforeEach(async () => {
    await current.page.goto(server.url("/page/test/browser/harness.html"));
    await current.page.waitForFunction(() => window.harness !== undefined);
    browser.errors.length = 0;
  });

  afterEach(() => {
    assert.deepEqual(browser.errors, [], "no errors inside the page");
  });

  return current;
}
