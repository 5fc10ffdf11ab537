import { expect, test, vi } from "vitest";
import { loadInitialWorkspace } from "./load.js";

const NOW = Date.UTC(2025, 2, 14, 10);
const DAY = 86400000;
const legacyText = JSON.stringify({
  version: 1,
  current: 0,
  design: { key: "#3574da" },
  boards: [{ name: "Старая доска", cols: ["Сделать", "Делаю", "Готово"], items: [] }],
});

function storage(replies) {
  const requests = [];
  const call = vi.fn(async (request) => {
    requests.push(request);
    const reply = replies[request.type];
    if (reply instanceof Error) throw reply.message;
    return typeof reply === "function" ? reply(request) : (reply ?? null);
  });
  return { call, requests };
}

test("a stored workspace with today's automatic backup loads without a backup", async () => {
  const stored = { version: 1, boards: [] };
  const s = storage({ info: { portable: false, backups: [{ kind: "auto", at: NOW - 3600000 }] }, load: stored });
  const readLegacy = vi.fn(() => legacyText);
  expect(await loadInitialWorkspace(s.call, readLegacy, NOW)).toEqual({
    workspace: stored,
    warning: "",
    portable: false,
    imported: false,
  });
  expect(s.requests.map((r) => r.type)).toEqual(["info", "load"]);
  expect(readLegacy).not.toHaveBeenCalled();
});

test("info and load are both sent before either answers; a failed info is the error", async () => {
  let release;
  const held = new Promise((ok) => (release = ok));
  const sent = [];
  const call = vi.fn(async (request) => {
    sent.push(request.type);
    await held;
    if (request.type === "info") throw "Нет доступа к данным";
    return null;
  });
  const loading = loadInitialWorkspace(call, () => null, NOW);
  await Promise.resolve();
  expect(sent).toEqual(["info", "load"]);
  release();
  await expect(loading).rejects.toBe("Нет доступа к данным");
  expect(sent).toEqual(["info", "load"]);
});

test("a first load with the legacy copy imports it, initializes and backs up as an import", async () => {
  const s = storage({ info: { portable: false, backups: [{ kind: "auto", at: NOW }] }, load: null });
  const result = await loadInitialWorkspace(s.call, () => legacyText, NOW);
  expect(result.imported).toBe(true);
  expect(result.workspace.boards[0].cols.map((c) => c.stage)).toEqual(["todo", "doing", "done"]);
  expect(result.workspace.design.cardWidth).toBe(300);
  expect(s.requests.map((r) => r.type)).toEqual(["info", "load", "initialize", "backup"]);
  expect(s.requests[2].workspace).toBe(result.workspace);
  expect(s.requests[3]).toEqual({ type: "backup", kind: "import" });
});

test("a portable first start never reads the legacy copy and starts from the demo", async () => {
  const s = storage({ info: { portable: true, backups: [] }, load: null });
  const readLegacy = vi.fn(() => legacyText);
  const result = await loadInitialWorkspace(s.call, readLegacy, NOW);
  expect(readLegacy).not.toHaveBeenCalled();
  expect([result.imported, result.portable, result.workspace.personal.start, result.workspace.boards.length]).toEqual([
    false,
    true,
    "today",
    5,
  ]);
  expect(s.requests.map((r) => r.type)).toEqual(["info", "load", "initialize", "backup"]);
  expect(s.requests[3].kind).toBe("auto");
});

test.each([
  ["yesterday's automatic copy", [{ kind: "auto", at: NOW - DAY }], true],
  ["a manual copy today", [{ kind: "manual", at: NOW }], true],
  ["an automatic copy at today's first UTC millisecond", [{ kind: "auto", at: Math.floor(NOW / DAY) * DAY }], false],
])("the start-of-day backup with %s", async (_, backups, expected) => {
  const s = storage({ info: { portable: false, backups }, load: { version: 1 } });
  await loadInitialWorkspace(s.call, () => null, NOW);
  expect(s.requests.some((r) => r.type === "backup")).toBe(expected);
});

test("a failing backup becomes the warning; any other failure is thrown", async () => {
  const s = storage({ info: { backups: [] }, load: { version: 1 }, backup: new Error("Нет места") });
  expect((await loadInitialWorkspace(s.call, () => null, NOW)).warning).toBe(
    "Не удалось создать резервную копию. Нет места",
  );
  const locked = storage({ info: { backups: [] }, load: new Error("Введите пароль хранилища.") });
  await expect(loadInitialWorkspace(locked.call, () => null, NOW)).rejects.toBe("Введите пароль хранилища.");
  const broken = storage({ info: { backups: [] }, load: null });
  await expect(loadInitialWorkspace(broken.call, () => "{", NOW)).rejects.toThrow(SyntaxError);
});
