// The page's workspace and the native store agree: what the model writes is stored and loaded
// back as it was, through the real storage command of the headless runner.
process.env.TZ = "Europe/Moscow";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, describe, it } from "node:test";
import { build } from "./lib.js";
import { moveTask, replaceBoard } from "../../web/model/board.js";
import { applyRulesAndRepeats } from "../../web/model/rules.js";
import { recordHistory } from "../../web/model/history.js";
import { autoPay } from "../../web/model/financeRules.js";
import { addDays } from "../../web/model/dates.js";
import { FIXTURE_NOW } from "../../web/model/fixtures/build.js";

const invoke = join(build, "tools", "sorvik-invoke", "sorvik-invoke");
const fixture = JSON.parse(readFileSync(new URL("../../web/model/fixtures/workspace.json", import.meta.url), "utf8"));

// One run of the headless runner over these storage requests, after the load that opens the
// store; the answers in order, the load's first.
function storage(home, ...requests) {
  const input =
    [{ type: "load" }, ...requests].map((request) => JSON.stringify({ cmd: "storage", args: { request } })).join("\n") +
    "\n";
  const r = spawnSync(invoke, [], {
    input,
    env: { ...process.env, XDG_DATA_HOME: home },
    encoding: "utf8",
    maxBuffer: 1 << 30,
    timeout: 60000,
  });
  assert.equal(r.status, 0, r.stderr);
  const answers = r.stdout
    .trim()
    .split("\n")
    .map((l) => JSON.parse(l))
    .filter((a) => !("event" in a));
  for (const a of answers) assert.ok(!("err" in a), a.err);
  return answers.map((a) => a.ok);
}

// What the store writes for keys the page may leave out: a task's details always say whether
// the cover fits, and the sounds always name the calendar's (none).
function withStoredDefaults(workspace) {
  const copy = structuredClone(workspace);
  delete copy.uploads;
  const boards = [...copy.boards, ...(copy.design.templates ?? []).map((t) => t.board)];
  for (const board of boards) for (const task of board.items) if (task.details) task.details.fit ??= false;
  copy.design.alerts.sounds.calendar ??= null;
  return copy;
}

describe("the model and the native store", () => {
  const home = mkdtempSync(join(tmpdir(), "sorvik-agree-"));
  after(() => rmSync(home, { recursive: true, force: true }));
  let stored;

  it("stores the fixture workspace and loads it back equal", () => {
    const [first, done, loaded] = storage(home, { type: "initialize", workspace: fixture }, { type: "load" });
    assert.equal(first, null);
    assert.equal(done, null);
    assert.deepStrictEqual(loaded, withStoredDefaults(fixture));
    // The uploads were stored as attachments, not as part of the workspace.
    for (const [id, data] of Object.entries(fixture.uploads)) {
      const [, bytes] = storage(home, { type: "attachment", id });
      assert.equal(bytes, data, id);
    }
    stored = loaded;
  });

  it("stores the workspace after a round of model operations and loads it back equal", () => {
    assert.ok(stored);
    const now = FIXTURE_NOW + 30 * 86400000;
    const today = addDays(0, now);
    let ws = stored;
    // Moves through the rules and repeats: everything open on the first board is finished, and
    // a waiting task is started; the repeating one brings its next copy.
    const before = ws;
    let board = ws.boards[0];
    const done = board.cols.findIndex((c) => c.stage === "done");
    const doing = board.cols.findIndex((c) => c.stage === "doing");
    for (const task of board.items.filter((t) => t.col !== done && t.details?.repeat))
      board = moveTask(board, task.id, done, null);
    const waiting = board.items.find((t) => t.col === 0 && !t.details?.repeat);
    board = moveTask(board, waiting.id, doing, null);
    const ruled = applyRulesAndRepeats(before, replaceBoard(ws, 0, board), today);
    assert.ok(ruled.workspace.boards[0].items.length > before.boards[0].items.length, "a repeat made its copy");
    ws = recordHistory(before, ruled.workspace, now);
    // A month later the automatic bills are paid.
    const paid = autoPay(ws, today);
    assert.notEqual(paid.personal.finance, ws.personal.finance, "a bill was paid");
    ws = paid;

    const [, saved] = storage(home, { type: "save", workspace: ws });
    assert.equal(saved, null);
    // Read back by a later run, as after a restart.
    const [loaded] = storage(home);
    assert.deepStrictEqual(loaded, withStoredDefaults(ws));
  });
});
