// The built page: which scripts a window loads before its view runs.
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { build } from "vite";

const out = mkdtempSync(join(tmpdir(), "sorvik-bundle-"));
let manifest;
let html;

beforeAll(async () => {
  await build({
    configFile: fileURLToPath(new URL("../../vite.config.js", import.meta.url)),
    logLevel: "silent",
    build: { outDir: out, manifest: "manifest.json" },
  });
  manifest = JSON.parse(readFileSync(join(out, "manifest.json"), "utf8"));
  html = readFileSync(join(out, "index.html"), "utf8");
}, 120000);

afterAll(() => rmSync(out, { recursive: true, force: true }));

const base = (file) => file.replace(/^assets\//, "").replace(/-[\w-]{8}\.(js|css)$/, "");

// Every chunk a key loads before it runs: its static imports, transitively.
function loaded(key, seen = new Set()) {
  for (const next of manifest[key].imports ?? []) {
    if (!seen.has(next)) {
      seen.add(next);
      loaded(next, seen);
    }
  }
  return seen;
}

describe("built page", () => {
  it("loads one module script, the entry index, which imports no other chunk", () => {
    const scripts = [...html.matchAll(/<script\b[^>]*>/g)].map(([tag]) => tag);
    expect(scripts).toHaveLength(1);
    expect(scripts[0]).toMatch(/type="module"/);
    expect(base(scripts[0].match(/src="\.\/([^"]+)"/)[1])).toBe("index");
    expect(html).not.toMatch(/modulepreload/);
    expect(manifest["index.html"].imports ?? []).toEqual([]);
    expect(base(manifest["index.html"].file)).toBe("index");
  });

  it("gives the screenshot view and the main module one shared chunk named screenshots", () => {
    const shot = [...loaded("shot/Screenshot.jsx")].map((key) => base(manifest[key].file));
    const main = [...loaded("main.jsx")].map((key) => base(manifest[key].file));
    expect(shot.sort()).toEqual(["index", "screenshots"]);
    expect(main).toContain("screenshots");
    expect(main).not.toContain("Screenshot");
  });

  it("gives each view its own style sheet beside the base one", () => {
    expect(manifest["index.html"].css.map(base)).toEqual(["index"]);
    expect(manifest["shot/Screenshot.jsx"].css.map(base)).toEqual(["Screenshot"]);
    expect(manifest["main.jsx"].css.map(base)).toEqual(["main"]);
  });
});
