// The release archive as a web developer gets it, unpacked in ARCHIVE (run
// by tests/windows/check_release_archive.sh through `run.sh --archive`):
// from its files alone, its quick start page and example game play its
// recording in Chromium, its page/ folder installs as an npm package with
// no registry, and a strict TypeScript project compiles against it, the
// host adapter included, with a listener on `window`.
import { after, afterEach, before, describe, it } from "../helpers/test.mjs";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "../helpers/browser.mjs";
import { startServer } from "../helpers/server.mjs";
import { readRecording } from "../helpers/recording.mjs";
import { exampleGame, quickStart } from "../helpers/downloaded-pages.mjs";

const ARCHIVE = process.env.ARCHIVE;
if (!ARCHIVE) throw new Error("ARCHIVE names no unpacked release archive (run.sh --archive DIR sets it)");
const PAGE = join(ARCHIVE, "page");
const TSC = fileURLToPath(new URL("../../node_modules/.bin/tsc", import.meta.url));
const STRICTEST = JSON.parse(readFileSync(new URL("../types/tsconfig.json", import.meta.url), "utf8")).compilerOptions;
const lines = readRecording(join(PAGE, "recording.jsonl"));

let project;
let server;
let browser;

before(async () => {
  project = mkdtempSync(join(process.env.BROWSER_TMP ?? tmpdir(), "game-"));
  server = await startServer(PAGE);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (project) rmSync(project, { recursive: true, force: true });
});

afterEach(() => {
  // A browser asks every server for a favicon; the archive has none.
  assert.deepEqual(browser.errors.splice(0).filter((e) => !e.text.includes("404")), [], "no errors inside the page");
});

const run = (command, args, cwd) => {
  try {
    return execFileSync(command, args, { cwd, encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
  } catch (e) {
    assert.fail(`${command} ${args.join(" ")} failed:\n${e.stdout}${e.stderr}`);
  }
};

describe("the release archive alone", () => {
  it("plays its recording in its quick start page: a pad, its prompt, and the tap between two polls counted", async () => {
    const { got, expected } = await quickStart(browser, server.url("/quick-start.html"), lines);
    assert.deepEqual(got, expected);
  });

  it("plays its recording in its example game", async () => {
    const { got, expected } = await exampleGame(browser, server.url("/example-game.html?replay=recording.jsonl"), lines);
    assert.deepEqual(got, expected);
  });

  it("installs page/ as an npm package without a registry, each entry found", () => {
    writeFileSync(join(project, "package.json"), JSON.stringify({ name: "a-game", version: "1.0.0", private: true, type: "module" }));
    run("npm", ["install", "--offline", "--no-audit", "--no-fund", PAGE], project);
    const entries = ["zarvel-gameinput-page", "zarvel-gameinput-page/host-transport.js", "zarvel-gameinput-page/replay.js"];
    const found = run("node", ["--input-type=module", "-e", `for (const e of ${JSON.stringify(entries)}) console.log(e, Object.keys(await import(e)).sort().join(" "))`], project);
    assert.deepEqual(found.trim().split("\n"), [
      "zarvel-gameinput-page connectGamepads",
      "zarvel-gameinput-page/host-transport.js hostTransport",
      "zarvel-gameinput-page/replay.js createReplay paramsToObject parseRecording",
    ]);
  });

  // The strictest settings a game may have, those of the declarations' own
  // type test (test/types/), against the installed package.
  const compile = (name, source) => {
    const folder = join(project, name);
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, "game.ts"), source);
    writeFileSync(join(folder, "tsconfig.json"), JSON.stringify({ compilerOptions: STRICTEST, files: ["game.ts"] }));
    run(TSC, ["-p", folder], project);
  };
  const IMPORTS = `import { connectGamepads } from "zarvel-gameinput-page";
import { hostTransport, type HostPageApi } from "zarvel-gameinput-page/host-transport.js";
import { createReplay, parseRecording } from "zarvel-gameinput-page/replay.js";

declare const hostApi: HostPageApi;
const gamepads = connectGamepads(hostTransport(hostApi), { inputFrames: true });
gamepads.install();
const replay = createReplay(parseRecording(""));
connectGamepads(replay.transport, { now: () => replay.time }).close();
`;

  it("compiles a strict TypeScript project against the package, the host adapter included", () => {
    compile("connection", `${IMPORTS}
gamepads.addEventListener("gamepadrawinputchanged", (e) => {
  for (const button of e.buttonsPressed) console.log(e.gamepad.index, button, e.gamepad.zarvelLabels[button]);
});
`);
  });

  it("compiles a strict TypeScript project with a listener on window", () => {
    compile("window", `${IMPORTS}
window.addEventListener("gamepadrawinputchanged", (e) => {
  for (const button of e.buttonsPressed) console.log(e.gamepad.index, button, e.gamepad.zarvelLabels[button]);
});
`);
  });
});
