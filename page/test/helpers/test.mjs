// node:test with a limit on each test, so a test that waits for an answer
// that never comes fails in seconds instead of holding up the whole run.
import { it as nodeIt } from "node:test";

export { after, afterEach, before, beforeEach, describe } from "node:test";

// Far above what any test needs; only a wait that would never end reaches it.
const LIMIT_MS = 20_000;

export function it(name, fn) {
  return nodeIt(name, { timeout: LIMIT_MS }, fn);
}
