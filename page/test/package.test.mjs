// The package a game developer installs: what `npm pack` would publish, its
// version against the DLL's, and the pins of the tools the tests use.
import { describe, it } from "./helpers/test.mjs";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

const PAGE_DIR = fileURLToPath(new URL("../", import.meta.url));
const read = (path) => readFileSync(new URL(path, new URL("../", import.meta.url)), "utf8");
const pkg = JSON.parse(read("package.json"));
const lock = JSON.parse(read("package-lock.json"));

describe("page/package.json", () => {
  it("packs exactly the companion, the host adapter, the replay, their declarations, README and package.json", () => {
    const [packed] = JSON.parse(execFileSync("npm", ["pack", "--dry-run", "--json"], { cwd: PAGE_DIR, encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] }));
    assert.deepEqual(packed.files.map((f) => f.path).sort(), ["README.md", "gamepads.d.ts", "gamepads.js", "host-transport.d.ts", "host-transport.js", "package.json", "replay.d.ts", "replay.js"]);
    assert.equal(packed.id, `${pkg.name}@${pkg.version}`);
  });

  it("is an ES module whose entries and types are packed files", () => {
    assert.equal(pkg.private, undefined, "publishable");
    assert.equal(pkg.type, "module", "what TypeScript's nodenext needs to take the files as ES modules");
    assert.deepEqual(pkg.exports, {
      ".": { types: "./gamepads.d.ts", default: "./gamepads.js" },
      "./host-transport.js": { types: "./host-transport.d.ts", default: "./host-transport.js" },
      "./replay.js": { types: "./replay.d.ts", default: "./replay.js" },
    });
    assert.equal(pkg.types, "./gamepads.d.ts");
    for (const entry of Object.values(pkg.exports)) {
      for (const path of [entry.types, entry.default]) assert.ok(pkg.files.includes(path.replace("./", "")), `${path} is in files`);
    }
  });

  it("has the DLL's version", () => {
    const cmake = read("../CMakeLists.txt");
    const version = /project\([^)]*\bVERSION\s+([0-9.]+)/.exec(cmake)?.[1];
    assert.ok(version, "the top-level CMakeLists.txt names a version");
    assert.equal(pkg.version, version);
    assert.equal(lock.version, version, "package-lock.json agrees");
  });

  it("pins every tool exactly, as the lockfile has it", () => {
    for (const [name, version] of Object.entries(pkg.devDependencies)) {
      assert.match(version, /^\d+\.\d+\.\d+$/, `${name} pinned exactly`);
      assert.equal(lock.packages[`node_modules/${name}`]?.version, version, `${name} in package-lock.json`);
    }
    assert.equal(pkg.dependencies, undefined, "the companion itself depends on nothing");
  });
});
