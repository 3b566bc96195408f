// The examples of the documents (the download's README.txt, from
// packaging/README.txt.in, page/README.md, the reference and the other
// READMEs), run with nothing but the files of the download's page/ folder
// beside them (SHIPPED, and recording.jsonl). An example shown in two
// documents is the same in both, and one named as a shipped file is that
// file. Every example of README.txt and page/README.md runs on the
// recording without an error, and none that has a frame loop waits for
// "init" to answer before it draws. The TypeScript example compiles with
// the commands page/README.md gives; the quick start page, the example game
// and the viewer play the recording in Chromium; the host adapter pairs
// replies with their requests.
import { after, afterEach, before, describe, it } from "./helpers/test.mjs";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "./helpers/browser.mjs";
import { startServer } from "./helpers/server.mjs";
import { RECORDING, presentAfterEachPoll, pressesOf, readRecording, toScript } from "./helpers/recording.mjs";
import { exampleGame, openOnClock, playToEnd, quickStart } from "./helpers/downloaded-pages.mjs";
import ts from "typescript";
import { LABELS, entry, reportOf } from "./helpers/controllers.mjs";

const PAGE_DIR = fileURLToPath(new URL("../", import.meta.url));
const read = (path) => readFileSync(fileURLToPath(new URL(path, new URL("../../", import.meta.url))), "utf8");
// Every document that may show an example.
const DOCUMENTS = ["packaging/README.txt.in", "page/README.md", "README.md", "docs/reference.md", "hostsim/README.md", "standin/README.md"];
const TEXTS = Object.fromEntries(DOCUMENTS.map((path) => [path, read(path)]));
const PAGE_README = TEXTS["page/README.md"];
// The files of the download's page/ folder, as packaging/CMakeLists.txt
// installs them there (recording.jsonl, which it renames, aside).
const SHIPPED = [...read("packaging/CMakeLists.txt").matchAll(/install\(FILES\s([^)]*?)\sDESTINATION page\)/g)]
  .flatMap((m) => m[1].trim().split(/\s+/))
  .map((file) => file.replace("${page}/", "page/").replace("${CMAKE_CURRENT_SOURCE_DIR}/", "packaging/"));
const REPO = fileURLToPath(new URL("../../", import.meta.url));

// The examples that name their file in their first line ("  // game.ts"):
// in README.txt indented by two spaces, up to the next that names one, in a
// Markdown file fenced.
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
      body.push(first);
      for (i++; i < lines.length && (lines[i] === "" || lines[i].startsWith("  ")) && !named.test(lines[i].slice(2)); i++) body.push(lines[i].slice(2));
      i--;
    }
    found[name] = body.join("\n").trimEnd() + "\n";
  }
  return found;
}

// Every example a document shows, named or not: a Markdown file's js, ts and
// html fences; in README.txt each block indented by two spaces that starts
// as code does.
function codeOf(text) {
  const found = [];
  const lines = text.split(/\r?\n/);
  for (let i = 0; i < lines.length; i++) {
    const fence = /^```(js|ts|html)$/.exec(lines[i]);
    if (fence) {
      const body = [];
      for (i++; i < lines.length && !lines[i].startsWith("```"); i++) body.push(lines[i]);
      found.push({ language: fence[1], text: body.join("\n") + "\n" });
    } else if (lines[i - 1] === "" && /^ {2}(import |const |let |\/\/ |<!-- )/.test(lines[i])) {
      const body = [];
      for (; i < lines.length && (lines[i] === "" || lines[i].startsWith("  ")); i++) body.push(lines[i].slice(2));
      const code = body.join("\n").trimEnd() + "\n";
      found.push({ language: code.startsWith("<!--") ? "html" : "js", text: code });
    }
  }
  return found;
}

const byDocument = Object.fromEntries(DOCUMENTS.map((path) => [path, examples(TEXTS[path])]));
// Every example by its name, from whichever document shows it.
const named = Object.assign({}, ...Object.values(byDocument));

let folder;
let server;
let browser;
// Playwright's clock is its context's: the pages on a paused clock get a
// browser of their own.
let onClock;

before(async () => {
  folder = mkdtempSync(join(process.env.BROWSER_TMP ?? tmpdir(), "download-"));
  for (const file of SHIPPED) copyFileSync(join(REPO, file), join(folder, basename(file)));
  for (const [name, text] of Object.entries(named)) {
    if (!SHIPPED.some((file) => basename(file) === name)) writeFileSync(join(folder, name), text);
  }
  // The download's recording.jsonl is the golden one.
  copyFileSync(RECORDING, join(folder, "recording.jsonl"));
  // A browser asks every server for one; its 404 would count as an error.
  writeFileSync(join(folder, "favicon.ico"), "");
  writeFileSync(join(folder, "blank.html"), '<!doctype html><meta charset="utf-8"><link rel="icon" href="data:,">');
  server = await startServer(folder);
  browser = await launchBrowser();
  onClock = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await onClock?.close();
  await server?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

afterEach(() => {
  assert.deepEqual([...browser.errors.splice(0), ...onClock.errors.splice(0)], [], "no errors inside the page");
});

describe("the documents' examples with the download's page files alone", () => {
  it("has the examples these tests run", () => {
    for (const name of ["game.ts", "prompt.js"]) assert.ok(byDocument["page/README.md"][name], `page/README.md shows ${name}`);
  });

  it("shows an example the same wherever it shows it, and a shipped file as that file", () => {
    for (const [path, found] of Object.entries(byDocument)) {
      for (const [name, text] of Object.entries(found)) {
        assert.equal(text, named[name], `${path} shows ${name} as the other documents do`);
        const file = SHIPPED.find((f) => basename(f) === name);
        if (file) assert.equal(text, read(file), `${path} shows ${name} as ${file} is`);
      }
    }
  });

  it("points to the adapter's files instead of holding their text", () => {
    for (const [path, text] of Object.entries(TEXTS)) {
      assert.ok(!text.includes("waiting.set(asyncId, resolve)"), `${path} holds no copy of host-transport.js`);
    }
    for (const path of ["packaging/README.txt.in", "page/README.md"]) {
      assert.match(TEXTS[path], /import \{ hostTransport \} from "\.\/host-transport\.js";/, `${path} shows how to import the adapter`);
    }
  });

  // Each command page/README.md gives, run where it says: nodenext beside
  // a package.json of "type": "module".
  const commands = PAGE_README.split(/\r?\n/).map((l) => l.trim()).filter((l) => l.startsWith("npx -p typescript tsc "));
  it("gives a tsc command for bundler and one for nodenext", () => {
    assert.deepEqual(commands.map((c) => /--moduleResolution (\w+)/.exec(c)?.[1]), ["bundler", "nodenext"]);
    // What strict projects turn on beyond --strict, which the examples must pass too.
    for (const c of commands) assert.match(c, /--strict --noUncheckedIndexedAccess --exactOptionalPropertyTypes /, c);
  });
  for (const command of commands) {
    it(`compiles game.ts with ${/--moduleResolution (\w+)/.exec(command)?.[1]} resolution, strict, as page/README.md says`, () => {
      const args = command.slice("npx -p typescript tsc ".length).split(/\s+/);
      let cwd = folder;
      if (command.includes("nodenext")) {
        cwd = join(folder, "nodenext");
        mkdirSync(cwd);
        for (const name of ["game.ts", "gamepads.js", "gamepads.d.ts", "host-transport.js", "host-transport.d.ts"]) copyFileSync(join(folder, name), join(cwd, name));
        writeFileSync(join(cwd, "package.json"), '{"type": "module"}\n');
      }
      // The pinned TypeScript of the page tests stands in for what npx fetches.
      const tsc = join(PAGE_DIR, "node_modules", ".bin", "tsc");
      try {
        execFileSync(tsc, args, { cwd, encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
      } catch (e) {
        assert.fail(`tsc ${args.join(" ")} failed:\n${e.stdout}${e.stderr}`);
      }
    });
  }

  it("shows the quick start's page in README.txt as quick-start.html is", () => {
    assert.equal(byDocument["packaging/README.txt.in"]["quick-start.html"], read("packaging/quick-start.html"));
    assert.ok(read("packaging/quick-start.html").split("\n").length <= 40, "under 40 lines");
  });

  // README.txt's timeline of recording.jsonl against the recording itself:
  // each name that connects, the rumble and its pad, the home press, the tap
  // between two polls with the polls around it, the end.
  it("says in README.txt what recording.jsonl holds, and when", () => {
    const section = TEXTS["packaging/README.txt.in"].split("What recording.jsonl holds\n")[1]?.split("\n\n\n")[0];
    assert.ok(section, "README.txt has the section");
    // A row is a time and its text, continued on the lines indented under it.
    const rows = [];
    for (const l of section.split("\n")) {
      if (/^ {2}\s*\d+ {2}/.test(l)) rows.push(l.trim());
      else if (/^ {8}\S/.test(l) && rows.length) rows[rows.length - 1] += ` ${l.trim()}`;
    }
    const row = (t) => rows.find((r) => r.startsWith(`${Math.round(t)} `)) ?? "";
    const lines = readRecording();
    const script = toScript(lines);
    for (const l of lines.filter((l) => l.kind === "log" && / connected: /.test(l.text))) {
      const [, index, name] = /Device index (\d+) connected: '(.*)'/.exec(l.text);
      assert.ok(section.includes(`"${name}"`), `README.txt names "${name}"`);
      assert.match(row(l.t), new RegExp(`\\b${index}\\b`), `the row at ${l.t} names index ${index}`);
    }
    const effect = lines.find((l) => l.kind === "page-sends" && l.id === "play-effect");
    const reply = lines.find((l) => l.kind === "message" && l.id === "" && l.asyncId === effect.asyncId);
    assert.match(row(effect.t), new RegExp(`pad ${effect.params[0]} .*"${effect.params[1]}"`), "the rumble's row names its pad and type");
    assert.ok(row(effect.t).includes(`${Math.round(reply.t)}, answered "${reply.params.find((p) => p.name === "result").value}"`), "and when it ends, with its answer");
    const home = pressesOf(script).find((p) => p.button === 16);
    assert.match(row(home.t), new RegExp(`pad ${home.index}'s home button`), `the home press at ${home.t}`);
    const tap = pressesOf(script).find((p) => p.betweenPolls);
    const after = script.polls.find((p) => p.t > tap.t);
    const before = script.polls.filter((p) => p.t < tap.t).at(-1);
    assert.match(row(tap.t), new RegExp(`pad ${tap.index} A down`), `the tap at ${tap.t}`);
    assert.ok(row(tap.t).includes(`between the polls at ${before.t} and ${after.t}`), "between the polls around it");
    assert.ok(row(lines.at(-1).t).includes("the end"), "the end");
  });

  it("plays recording.jsonl in quick-start.html: a pad, its prompt, every tap and the one between two polls", async () => {
    const { got, expected } = await quickStart(onClock, server.url("/quick-start.html"), readRecording());
    assert.deepEqual(got, expected);
  });

  it("plays recording.jsonl in example-game.html, counting every tap", async () => {
    const { got, expected } = await exampleGame(onClock, server.url("/example-game.html?replay=recording.jsonl"), readRecording());
    assert.deepEqual(got, expected);
  });

  it("plays recording.jsonl in viewer.html", async () => {
    const script = toScript(readRecording());
    const last = presentAfterEachPoll(script).at(-1);
    const page = await browser.newPage();
    await page.goto(server.url("/viewer.html?replay=recording.jsonl&speed=0"));
    await page.waitForFunction(() => ["paused", "ended", "error"].includes(window.viewerState?.status));
    const state = await page.evaluate(() => window.viewerReplay.advanceTo(window.viewerReplay.end).then((s) => ({ status: s.status, error: s.error, pads: s.pads.map((p) => p.index) })));
    await page.close();
    assert.deepEqual(state, { status: "ended", error: null, pads: last.map((p) => p.index) });
  });

  {
    const file = "host-transport.js";
    it("pairs replies with requests by async id through the host adapter, host-transport.js", async () => {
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

  // The button prompt for pads of each family, and for pads without labels:
  // what the example writes, by hand.
  const gamepad = (vendorId, labels) => reportOf([entry({ kind: "gamepad", index: 0, id: "Pad", vendorId, productId: 1, buttons: labels?.length ?? 16, labels })]);
  const PROMPTS = [
    { name: "an Xbox pad", report: gamepad(0x045e, LABELS.xbox), text: "Press A to jump", style: "xbox" },
    { name: "a pad with Sony's icons", report: gamepad(0x054c, LABELS.playstation), text: "Press \u2715 to jump", style: "playstation" },
    { name: "a pad with Nintendo's letters", report: gamepad(0x057e, LABELS.nintendo), text: "Press B to jump", style: "nintendo" },
    { name: "a pad of a module from before labels", report: gamepad(0x045e, undefined), text: "Press A to jump", style: "xbox" },
    { name: "a browser's own pad, before the module's are there", report: null, text: "Press A to jump", style: "xbox" },
  ];
  for (const { name, report, text, style } of PROMPTS) {
    it(`draws page/README.md's button prompt for ${name}`, async () => {
      const page = await browser.newPage();
      await page.goto(server.url("/blank.html"));
      const got = await page.evaluate(
        async ({ report, code }) => {
          const { connectGamepads } = await import("./gamepads.js");
          // A browser pad of its own, as this Chromium has none.
          const own = { id: "Browser Pad", index: 0, connected: true, buttons: [], axes: [] };
          Object.defineProperty(Navigator.prototype, "getGamepads", { value: () => [own, null, null, null], configurable: true });
          let handler = null;
          const conn = connectGamepads({ request: async () => ({ isOk: true }), post() {}, listen: (h) => (handler = h) }, { schedule() {} });
          conn.install();
          await conn.ready;
          if (report !== null) handler("input-update", { data: report });
          window.hint = document.createElement("div");
          new Function(code)();
          conn.close();
          return { text: hint.textContent, style: hint.dataset.style };
        },
        { report, code: named["prompt.js"] },
      );
      await page.close();
      assert.deepEqual(got, { text, style });
    });
  }
});

// The page every JavaScript example runs in: what the examples take as given
// (connectGamepads, a transport, the host's page API, a connection, the
// functions a game would have),
// over the replay of recording.jsonl, or over a host that never answers
// ("silent"), in which only an example's own frame loop asks for animation
// frames: the companion polls only once "init" has answered. The runner's
// own loop asks for its first frame only once the example is loaded.
const RUNNER = `<!doctype html>
<meta charset="utf-8">
<link rel="icon" href="data:,">
<script type="module">
  import { connectGamepads } from "./gamepads.js";
  import { createReplay, parseRecording } from "./replay.js";
  const params = new URLSearchParams(location.search);
  const replay = createReplay(parseRecording(await (await fetch("recording.jsonl")).text()));
  const transport = params.has("silent") ? { request: () => new Promise(() => {}), post() {}, listen() {} } : replay.transport;
  const TYPES = { boolean: "Boolean", number: "Number", string: "String" };
  const records = (params) => Object.entries(params).map(([name, value]) => ({ name, type: TYPES[typeof value], value }));
  window.transport = transport;
  window.connectGamepads = connectGamepads;
  window.hostApi = {
    postMessage(component, id, asyncId, params) {
      if (asyncId === -1) return transport.post(id);
      // A host gives no reply to what the module does not answer.
      transport.request(id, params.map((p) => p.value)).then((reply) => handlers.forEach((h) => h("", asyncId, records(reply))), () => {});
    },
    onMessage(component, handler) {
      handlers.push(handler);
    },
  };
  const handlers = [];
  transport.listen((id, params) => handlers.forEach((h) => h(id, -1, records(params))));
  let connection = null;
  Object.defineProperty(window, "gamepads", { get: () => (connection ??= connectGamepads(transport, { inputFrames: true })) });
  // The game's own functions: each call's arguments kept, in order.
  window.calls = {};
  for (const name of ["jump", "onPress", "onRelease", "steer", "aim"]) window[name] = (...args) => (window.calls[name] ??= []).push(args);
  window.hint = document.body.appendChild(document.createElement("p"));
  try {
    await import("./" + params.get("example"));
  } catch (e) {
    reportError(e);
  }
  const start = performance.now();
  const tick = () => (params.has("silent") || replay.advanceTo(performance.now() - start), requestAnimationFrame(tick));
  requestAnimationFrame(tick);
</script>
`;

describe("page/README.md's gyro-aim.js on the recording", () => {
  it("aims 942 pixels right by the Sony pad's quarter turn, 471 up while it is tipped up, and back", async () => {
    assert.ok(named["gyro-aim.js"], "page/README.md shows gyro-aim.js");
    writeFileSync(join(folder, "run-example.html"), RUNNER);
    const page = await openOnClock(onClock, server.url("/run-example.html?example=gyro-aim.js"));
    const at = async (ms) => {
      await page.clock.runFor(ms);
      return page.evaluate(() => window.calls.aim?.at(-1) ?? null);
    };
    const beforeTurn = await at(1150);
    const turned = await at(2400 - 1150);
    const tipped = await at(2860 - 2400);
    const end = await at(readRecording().at(-1).t + 500 - 2860);
    await page.close();
    // 600 pixels a radian: pi/2 is 942.48, pi/4 471.24.
    const near = (got, want) => got !== null && Math.abs(got[0] - want[0]) < 0.5 && Math.abs(got[1] - want[1]) < 0.5;
    assert.ok(near(beforeTurn, [0, 0]), `before the turn: ${beforeTurn}`);
    assert.ok(near(turned, [942.48, 0]), `after the quarter turn: ${turned}`);
    assert.ok(near(tipped, [942.48, -471.24]), `tipped up: ${tipped}`);
    assert.ok(near(end, [942.48, 0]), `laid flat again: ${end}`);
  });
});

describe("every example of README.txt and page/README.md on the recording", () => {
  const lines = readRecording();
  const all = ["packaging/README.txt.in", "page/README.md"].flatMap((path) => codeOf(TEXTS[path]).map((example, k) => ({ path, k, ...example })));
  const label = ({ path, k, text }) => `${path}, example ${k + 1} (${text.split("\n")[0].slice(0, 60)})`;

  it("finds the examples of both", () => {
    assert.ok(all.filter((e) => e.path === "packaging/README.txt.in").length >= 2, "README.txt's");
    assert.ok(all.filter((e) => e.path === "page/README.md").length >= 6, "page/README.md's");
  });

  for (const example of all) {
    const file = `example-${example.path.replace(/\W/g, "-")}-${example.k + 1}`;
    // A page is opened itself; a script (TypeScript as tsc would emit it) in the runner.
    const open = async (query = "") => {
      if (example.language === "html") {
        writeFileSync(join(folder, `${file}.html`), example.text);
        return openOnClock(onClock, server.url(`/${file}.html`));
      }
      const code = example.language === "ts" ? ts.transpileModule(example.text, { compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 } }).outputText : example.text;
      writeFileSync(join(folder, `${file}.js`), code);
      writeFileSync(join(folder, "run-example.html"), RUNNER);
      return openOnClock(onClock, server.url(`/run-example.html?example=${file}.js${query}`));
    };

    it(`runs ${label(example)} without an error`, async () => {
      const page = await open();
      await playToEnd(page, lines);
      await page.close();
    });

    if (example.language !== "html" && example.text.includes("requestAnimationFrame(")) {
      it(`draws ${label(example)} every frame while "init" has no answer`, async () => {
        const page = await open("&silent");
        const before = await page.evaluate(() => window.framesAsked);
        await page.clock.runFor(1000);
        // The runner's own loop asks for one frame a frame; the example's for more.
        const asked = (await page.evaluate(() => window.framesAsked)) - before;
        await page.close();
        assert.ok(asked >= 2 * 55, `the page asked for ${asked} frames in a second`);
      });
    }
  }
});
