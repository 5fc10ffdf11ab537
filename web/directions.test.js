// The folders of the front-end import one way: the model and the shell module import nothing
// of ours, the api only those two, shared widgets only the model, and the windows and pages
// the model, the api and the widgets. The main window also loads the pages and the panel host.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { expect, test } from "vitest";

const WEB = resolve(import.meta.dirname);
const VIEWS = ["model", "api", "components"];
const ALLOWED = {
  model: ["model"],
  api: ["api", "model", "shell.js"],
  components: ["components", "model"],
  main: ["main", ...VIEWS, "sections", "dialogs"],
  dialogs: ["dialogs", ...VIEWS],
  sections: ["sections", ...VIEWS],
  shot: ["shot", ...VIEWS],
  workers: ["workers", ...VIEWS],
};

function files(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return files(path);
    return /\.(js|jsx)$/.test(name) && !/\.test\.(js|jsx)$/.test(name) && !/testkit/.test(name) ? [path] : [];
  });
}

const topOf = (path) => relative(WEB, path).split(/[\\/]/)[0];

test("every import of ours points the allowed way", () => {
  const wrong = [];
  for (const file of files(WEB)) {
    const from = topOf(file);
    const allowed = ALLOWED[from];
    const source = readFileSync(file, "utf8");
    for (const [, target] of source.matchAll(
      /(?:import|export)\s[^'"]*?from\s+["']([^"']+)["']|import\(\s*["']([^"']+)["']\s*\)/g,
    )) {
      if (!target?.startsWith(".")) continue;
      const to = topOf(resolve(dirname(file), target));
      if (from === "shell.js" || (allowed && !allowed.includes(to))) wrong.push(`${relative(WEB, file)} → ${target}`);
    }
    for (const [, target] of source.matchAll(/import\(\s*["']([^"']+)["']\s*\)/g)) {
      const to = topOf(resolve(dirname(file), target));
      if (allowed && !allowed.includes(to)) wrong.push(`${relative(WEB, file)} → ${target}`);
    }
  }
  expect(wrong).toEqual([]);
});
