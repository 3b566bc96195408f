// The examples of the download's README.txt (packaging/README.txt.in), and
// the adapter of page/README.md, run with nothing but the page files the
// download holds (gamepads.js, gamepads.d.ts, replay.js, recording.jsonl)
// beside them: the TypeScript example compiles with the command the text
// gives, the replay page plays the recording in Chromium, and the host
// adapter pairs replies with their requests.
import { after, afterEach, before, describe, it } from "./helpers/test.mjs";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "./helpers/browser.mjs";
import { startServer } from "./helpers/server.mjs";
import { RECORDING, pageId, readRecording, toScript } from "./helpers/recording.mjs";

const PAGE_DIR = fileURLToPath(new URL("../", import.meta.url));
const read = (path) => readFileSync(fileURLToPath(new URL(path, new URL("../../", import.meta.url))), "utf8");
const README_TXT = read("packaging/README.txt.in");
const PAGE_README = read("page/README.md");
const SHIPPED = ["gamepads.js", "gamepads.d.ts", "replay.js"];

// The examples that name their file in their first line ("  // game.ts",
// "  <!-- replay-test.html -->"): in README.txt indented by two spaces, in
// a Markdown file fenced.
function examples(text) {
  const found = {};
  const named = /^(?:\/\/|<!--) ([\w.-]+\.(?:js|ts|html))\b/;
  const lines = text.split(/\r?\n/);
  for (let i = 0; i < lines.length; i++) {
    const fenced = lines[i].startsWith("```");
    const first = fenced ? lines[i + 1] : lines[i].startsWith("  ") ? lines[i].slice(2) : null;
    const name = first === null || first === undefined ? null : named.exec(first)?.[1];
    if (!name) continue;
    const body = [];
    if (fenced) {
      for (i++; i < lines.length && !lines[i].startsWith("```"); i++) body.push(lines[i]);
    } else {
      for (; i < lines.length && (lines[i] === "" || lines[i].startsWith("  ")); i++) body.push(lines[i].slice(2));
    }
    found[name] = body.join("\n").trimEnd() + "\n";
  }
  return found;
}

const fromText = examples(README_TXT);
const fromPage = examples(PAGE_README);

let folder;
let server;
let browser;

before(async () => {
  folder = mkdtempSync(join(process.env.BROWSER_TMP ?? tmpdir(), "download-"));
  for (const file of SHIPPED) copyFileSync(join(PAGE_DIR, file), join(folder, file));
  for (const [name, text] of Object.entries(fromText)) writeFileSync(join(folder, name), text);
  writeFileSync(join(folder, "page-readme-host-transport.js"), fromPage["host-transport.js"] ?? "");
  // The download's recording.jsonl is the golden one.
  copyFileSync(RECORDING, join(folder, "recording.jsonl"));
  // A browser asks every server for one; its 404 would count as an error.
  writeFileSync(join(folder, "favicon.ico"), "");
  writeFileSync(join(folder, "blank.html"), '<!doctype html><meta charset="utf-8"><link rel="icon" href="data:,">');
  server = await startServer(folder);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

afterEach(() => {
  assert.deepEqual(browser.errors.splice(0), [], "no errors inside the page");
});

describe("README.txt's examples with the download's page files alone", () => {
  it("has the examples these tests run", () => {
    for (const name of ["game.ts", "host-transport.js", "replay-test.html"]) assert.ok(fromText[name], `README.txt shows ${name}`);
    assert.ok(fromPage["host-transport.js"], "page/README.md shows host-transport.js");
  });

  it("compiles game.ts with the tsc command it gives", () => {
    const command = README_TXT.split(/\r?\n/).map((l) => l.trim()).find((l) => l.startsWith("npx -p typescript tsc "));
    assert.ok(command, "README.txt gives the npx form");
    const args = command.slice("npx -p typescript tsc ".length).split(/\s+/);
    // The pinned TypeScript of the page tests stands in for what npx fetches.
    const tsc = join(PAGE_DIR, "node_modules", ".bin", "tsc");
    try {
      execFileSync(tsc, args, { cwd: folder, encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
    } catch (e) {
      assert.fail(`tsc ${args.join(" ")} failed:\n${e.stdout}${e.stderr}`);
    }
  });

  it("replays a recording in replay-test.html", async () => {
    // What the page should print first: each arrival with its id, then A
    // going down, in the order of the recording.
    const expected = [];
    const present = new Set();
    for (const poll of toScript(readRecording()).polls) {
      for (const m of poll.messages) if (m.id === "gamepad-disconnected") present.delete(m.params.index);
      for (const pad of poll.report) {
        if (!present.has(pad.index)) expected.push(`connected ${pad.index} ${pageId(pad)}`);
        present.add(pad.index);
      }
      if (poll.report.some((p) => p.buttons[0].pressed)) break;
    }
    expected.push("A down");

    const page = await browser.newPage();
    await page.goto(server.url("/replay-test.html"));
    await page.waitForFunction((n) => document.getElementById("out").textContent.split("\n").length > n, expected.length);
    const out = await page.evaluate(() => document.getElementById("out").textContent.split("\n"));
    await page.close();
    assert.deepEqual(out.slice(0, expected.length), expected);
  });

  const ADAPTERS = [
    { name: "README.txt", file: "host-transport.js" },
    { name: "page/README.md", file: "page-readme-host-transport.js" },
  ];
  for (const { name, file } of ADAPTERS) {
    it(`pairs replies with requests by async id through the host adapter of ${name}`, async () => {
      const page = await browser.newPage();
      await page.goto(server.url("/blank.html"));
      const report = readRecording()
        .filter((l) => l.kind === "message" && l.id === "input-update")
        .map((l) => l.params[0].value)
        .find((data) => JSON.parse(data).gamepads.some((p) => p.index === 0 && p.vibrationEffects?.length));
      assert.ok(report, "the recording has a report with a rumbling pad at index 0");
      const got = await page.evaluate(
        async ({ file, report }) => {
          const { connectGamepads } = await import("./gamepads.js");
          const { hostTransport } = await import(`./${file}`);
          // A host page API: what the page posts, and a way to hand the page
          // what the module sends.
          const posted = [];
          let deliver = null;
          const hostApi = {
            postMessage: (component, id, asyncId, params) => posted.push({ component, id, asyncId, params }),
            onMessage: (component, handler) => (deliver = (...message) => handler(...message)),
          };
          const frames = [];
          const conn = connectGamepads(hostTransport(hostApi), { schedule: (cb) => frames.push(cb) });
          const init = posted.at(-1);
          deliver("", 7, []); // a reply nobody asked for
          deliver("", init.asyncId, [{ name: "isOk", type: "Boolean", value: true }]);
          await conn.ready;
          frames.shift()();
          deliver("input-update", -1, [{ name: "data", type: "String", value: report }]);
          const actuator = conn.getGamepads()[0].vibrationActuator;
          const played = actuator.playEffect("dual-rumble", { duration: 200, strongMagnitude: 1 });
          const reset = actuator.reset();
          const [playRequest, resetRequest] = posted.slice(-2);
          // The reset answers at once, the effect it ended after it.
          deliver("", resetRequest.asyncId, [{ name: "isOk", type: "Boolean", value: true }, { name: "result", type: "String", value: "complete" }]);
          deliver("", playRequest.asyncId, [{ name: "isOk", type: "Boolean", value: true }, { name: "result", type: "String", value: "preempted" }]);
          const results = { played: await played, reset: await reset };
          deliver("gamepad-disconnected", -1, [{ name: "index", type: "Number", value: 0 }]);
          return { posted, results, left: conn.getGamepads()[0] };
        },
        { file, report },
      );
      await page.close();
      const asyncIds = got.posted.map((m) => m.asyncId);
      assert.deepEqual(
        got.posted.map(({ asyncId, ...m }) => m),
        [
          { component: "zarvel-gameinput", id: "init", params: [{ type: "Boolean", value: true }] },
          { component: "zarvel-gameinput", id: "poll-gamepad-state", params: [] },
          {
            component: "zarvel-gameinput",
            id: "play-effect",
            params: [0, "dual-rumble", 200, 0, 1, 0, 0, 0].map((value) => ({ type: typeof value === "string" ? "String" : "Number", value })),
          },
          { component: "zarvel-gameinput", id: "reset-effects", params: [{ type: "Number", value: 0 }] },
        ],
      );
      assert.equal(asyncIds[1], -1, "a post carries -1");
      assert.equal(new Set([asyncIds[0], asyncIds[2], asyncIds[3]]).size, 3, "each request its own async id");
      assert.ok([asyncIds[0], asyncIds[2], asyncIds[3]].every((id) => id > 0));
      assert.deepEqual(got.results, { played: "preempted", reset: "complete" });
      assert.equal(got.left, null, "the event reached the companion");
    });
  }
});
