// The repository's documents name files and link to each other: every path
// they name in backticks, every file of README.md's table of the module's
// files and every relative link (with its anchor) must lead somewhere, so a
// file renamed or removed shows as a document to fix; and that table names
// every file of the module, so a new one is placed in it.
import { describe, it } from "./helpers/test.mjs";
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { join, posix } from "node:path";
import { fileURLToPath } from "node:url";

const ROOT = fileURLToPath(new URL("../../", import.meta.url));
const DOCUMENTS = [
  "README.md", "page/README.md", "hostsim/README.md", "standin/README.md",
  ...readdirSync(join(ROOT, "docs")).filter((name) => name.endsWith(".md")).map((name) => `docs/${name}`),
];
const read = (path) => readFileSync(join(ROOT, path), "utf8");

// Whether a path exists, "*" standing for any part of a name.
function exists(path) {
  let places = [ROOT];
  for (const part of path.split("/").filter(Boolean)) {
    const pattern = new RegExp(`^${part.replace(/[.+?^${}()|[\]\\]/g, "\\$&").replace(/\*/g, ".*")}$`);
    places = places.flatMap((place) => {
      if (!part.includes("*")) return existsSync(join(place, part)) ? [join(place, part)] : [];
      try {
        return readdirSync(place).filter((name) => pattern.test(name)).map((name) => join(place, name));
      } catch {
        return [];
      }
    });
  }
  return places.length > 0;
}

// A heading's anchor as a Markdown page gets it: lower case, punctuation
// dropped, spaces as "-".
function anchors(text) {
  return new Set([...text.matchAll(/^#+ (.+)$/gm)].map((m) => m[1].toLowerCase().replace(/[^\p{L}\p{N} _-]/gu, "").replace(/ /g, "-")));
}

describe("the documents' paths and links", () => {
  for (const document of DOCUMENTS) {
    const text = read(document);
    const folder = posix.dirname(document);
    it(`${document} names only files that are there`, () => {
      const missing = [];
      for (const [, path] of text.matchAll(/`([\w.*-]+(?:\/[\w.*-]*)+)`/g)) {
        if (path.startsWith("build/")) continue; // made by the build
        if (!exists(path) && !exists(posix.join(folder, path))) missing.push(path);
      }
      assert.deepEqual(missing, []);
    });
    it(`${document} links only to files and headings that are there`, () => {
      const broken = [];
      for (const [, target, anchor] of text.matchAll(/\]\(([^)#\s]*)(?:#([^)\s]+))?\)/g)) {
        if (/^[a-z]+:/.test(target)) continue;
        const path = target === "" ? document : posix.normalize(posix.join(folder, target));
        if (!existsSync(join(ROOT, path))) broken.push(target);
        else if (anchor && !anchors(read(path)).has(anchor)) broken.push(`${target}#${anchor}`);
      }
      assert.deepEqual(broken, []);
    });
  }

  it("README.md's table of the module's files names the files of gameinput/, each of them", () => {
    const table = read("README.md").split("The module's files, by role:")[1]?.split("\n\n")[1];
    assert.ok(table, "README.md has the table");
    const names = [...table.matchAll(/`([^`]+)`/g)].map((m) => m[1]).filter((name) => /^[\w*-]+\.[\w*]+$/.test(name));
    assert.ok(names.length > 10, `the table names the module's files: ${names}`);
    assert.deepEqual(names.filter((name) => !exists(`gameinput/${name}`)), []);
    // And every file of the module is in it, its build file aside.
    const named = (file) => names.some((name) => new RegExp(`^${name.replace(/\./g, "\\.").replace(/\*/g, ".*")}$`).test(file));
    const files = readdirSync(join(ROOT, "gameinput"), { withFileTypes: true }).filter((e) => e.isFile() && e.name !== "CMakeLists.txt");
    assert.deepEqual(files.map((e) => e.name).filter((file) => !named(file)), [], "files of gameinput/ the table does not name");
  });
});
