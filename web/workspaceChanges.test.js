// Views never build a changed workspace or board themselves: they call a named operation of the
// model and hand its result to the commit path. This finds the object spreads that would.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { describe, expect, test } from "vitest";

const WEB = resolve(import.meta.dirname);
const VIEW_FOLDERS = ["main", "dialogs", "sections"];
// `{ ...workspace`, `{...ws.design`, `{ ...board,`, `{ ...b }` and the like; the name must end there.
const SPREAD = /\{\s*\.\.\.\s*(workspace|ws|board|b)(?![\w$])/g;

function workspaceSpreads(source) {
  const found = [];
  for (const [index, line] of source.split("\n").entries()) {
    for (const match of line.matchAll(SPREAD)) found.push({ line: index + 1, text: match[0] });
  }
  return found;
}

function views(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return views(path);
    return /\.(js|jsx)$/.test(name) && !/\.test\.(js|jsx)$/.test(name) && !/testkit/.test(name) ? [path] : [];
  });
}

describe("the spread finder", () => {
  test.each([
    ["commit({ ...workspace, current: 2 })", 1],
    ["commit({...ws, boards})", 1],
    ["const next = { ...board, items };", 1],
    ["boards.map((b) => ({ ...b, fav: !b.fav }))", 1],
    ["({ ...workspace.design, ...fields })", 1],
    ["{ ...  workspace }", 1],
    ["setPage((p) => ({ ...p, findOpen: true }))", 0],
    ["return { ...next, ...flags };", 0],
    ["const made = { ...boardFromTemplate(t) };", 0],
    ["const list = [...workspace.boards, made];", 0],
    ["{ ...boards[0] }", 0],
    ["({ ...t, bin: value })", 0],
  ])("%s", (source, count) => expect(workspaceSpreads(source)).toHaveLength(count));
});

test("no view under main, dialogs or sections spreads a workspace or a board to change it", () => {
  const wrong = [];
  for (const folder of VIEW_FOLDERS) {
    for (const file of views(join(WEB, folder))) {
      for (const { line, text } of workspaceSpreads(readFileSync(file, "utf8")))
        wrong.push(`${relative(WEB, file)}:${line} ${text}`);
    }
  }
  expect(wrong).toEqual([]);
});
