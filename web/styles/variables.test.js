// Every custom property a sheet or a component reads is set somewhere: a `var(--x)` that nothing
// defines falls back silently (or draws nothing), whatever fallback it names.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { expect, test } from "vitest";

const WEB = resolve(import.meta.dirname, "..");

function files(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return files(path);
    return /\.(css|js|jsx|html)$/.test(name) && !/\.test\.(js|jsx)$/.test(name) && !/testkit/.test(name) ? [path] : [];
  });
}

// Set by a declaration in a sheet, or by a component as a style key or `setProperty`.
const DEFINED = [/(--[\w-]+)\s*:(?!:)/g, /["'`](--[\w-]+)["'`]\s*[:,]/g];
const READ = /var\(\s*(--[\w-]+)/g;

function undefinedVariables(sources) {
  const defined = new Set();
  for (const { text } of sources)
    for (const pattern of DEFINED) for (const [, name] of text.matchAll(pattern)) defined.add(name);
  const missing = [];
  for (const { name: file, text } of sources)
    for (const [, name] of text.matchAll(READ)) if (!defined.has(name)) missing.push(`${file}: ${name}`);
  return missing;
}

test("no sheet or component reads a custom property nothing sets", () => {
  const sources = files(WEB).map((path) => ({ name: relative(WEB, path), text: readFileSync(path, "utf8") }));
  expect(undefinedVariables(sources)).toEqual([]);
});

test("a read of a property set nowhere is told, with its fallback or without", () => {
  const sources = [
    {
      name: "a.css",
      text: "#mk .shell { --sub: #ccc; } #mk .x { color: var(--sub); border-color: var(--text-2, var(--dim)); }",
    },
    { name: "b.jsx", text: 'const tone = "var(--key-text, var(--key))"; const s = { "--key": "#fff" };' },
  ];
  expect(undefinedVariables(sources)).toEqual(["a.css: --text-2", "a.css: --dim", "b.jsx: --key-text"]);
});
