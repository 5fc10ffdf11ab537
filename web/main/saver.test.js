import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { WorkspaceSaver, flushBeforeExit, guardedCall } from "./saver.js";
import { createStorageClient } from "../api/storage.js";
import { createHolds } from "../components/holds.js";

// A scripted storage: every request is recorded; `fail` holds texts to refuse with, by type.
function scriptedStorage() {
  const requests = [];
  const fail = {};
  let hold = null;
  const call = vi.fn(async (request) => {
    requests.push(request);
    if (hold && request.type === "save") await hold;
    const error = fail[request.type];
    if (error) throw error;
    return request.type === "restore" ? { restored: true } : null;
  });
  return {
    requests,
    fail,
    call,
    holdSaves() {
      let release;
      hold = new Promise((ok) => (release = ok));
      return () => {
        hold = null;
        release();
      };
    },
    types: () => requests.map((r) => r.type),
  };
}

function makeSaver(storage, options = {}) {
  const notices = [];
  const statuses = [];
  const uploads = createStorageClient({ invoke: async () => null, invokeText: async () => null });
  const saver = new WorkspaceSaver({
    call: storage.call,
    notify: (text) => notices.push(text),
    status: (s) => statuses.push(s),
    uploads,
    ...options,
  });
  return { saver, notices, statuses, uploads };
}

const ws = (n) => ({ n, boards: [], personal: {} });
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("saves", () => {
  test("ten quick saves give two requests, the second carrying the tenth workspace", async () => {
    const storage = scriptedStorage();
    const { saver, statuses } = makeSaver(storage);
    const release = storage.holdSaves();
    const all = Array.from({ length: 10 }, (_, i) => ws(i + 1));
    const done = all.map((w) => saver.save(w));
    await settle();
    release();
    await Promise.all(done);
    expect(storage.requests.map((r) => [r.type, r.workspace?.n])).toEqual([
      ["save", 1],
      ["save", 10],
    ]);
    expect(statuses.at(-1)).toBe("saved");
  });

  test("a deferred save followed within 450 ms by a save writes once, the later workspace", async () => {
    const storage = scriptedStorage();
    const { saver, statuses } = makeSaver(storage);
    saver.defer(ws(1));
    await vi.advanceTimersByTimeAsync(300);
    expect(storage.requests).toEqual([]);
    await saver.save(ws(2));
    await vi.advanceTimersByTimeAsync(1000);
    expect(storage.requests.map((r) => r.workspace.n)).toEqual([2]);
    expect(statuses).toEqual(["saving", "saving", "saved"]);
  });

  test("a deferred save alone is written 450 ms after the last change", async () => {
    const storage = scriptedStorage();
    const { saver } = makeSaver(storage);
    saver.defer(ws(1));
    await vi.advanceTimersByTimeAsync(400);
    saver.defer(ws(2));
    await vi.advanceTimersByTimeAsync(449);
    expect(storage.requests).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(storage.requests.map((r) => r.workspace.n)).toEqual([2]);
  });

  test("a failed write shows its text, reports retry, and is written again by the next flush", async () => {
    const storage = scriptedStorage();
    const { saver, notices, statuses } = makeSaver(storage);
    storage.fail.save = "Диск заполнен";
    await saver.save(ws(1));
    expect(notices).toEqual(["Не удалось сохранить изменения. Диск заполнен"]);
    expect(statuses).toEqual(["saving", "retry"]);
    // No idle timer after a failure: nothing more is sent by itself.
    await vi.advanceTimersByTimeAsync(5000);
    expect(storage.types()).toEqual(["save"]);
    // "Повторить" while it still fails.
    await expect(saver.flush()).rejects.toBe("Диск заполнен");
    expect(notices.at(-1)).toBe("Изменения не сохранены. Диск заполнен");
    delete storage.fail.save;
    await saver.flush();
    expect(storage.requests.map((r) => [r.type, r.workspace?.n])).toEqual([
      ["save", 1],
      ["save", 1],
      ["save", 1],
      ["backup", undefined],
    ]);
    expect(notices.at(-1)).toBe("");
    expect(statuses.at(-1)).toBe("saved");
  });

  test("a newer change written makes a failed one obsolete", async () => {
    const storage = scriptedStorage();
    const { saver } = makeSaver(storage);
    storage.fail.save = "Диск заполнен";
    await saver.save(ws(1));
    delete storage.fail.save;
    await saver.save(ws(2));
    await saver.flush();
    expect(storage.requests.map((r) => [r.type, r.workspace?.n])).toEqual([
      ["save", 1],
      ["save", 2],
      ["backup", undefined],
    ]);
  });
});

describe("the automatic backup", () => {
  test("2,000 ms of idleness after a burst of saves gives exactly one backup", async () => {
    const storage = scriptedStorage();
    const { saver } = makeSaver(storage);
    await saver.save(ws(1));
    await vi.advanceTimersByTimeAsync(1500);
    await saver.save(ws(2));
    await vi.advanceTimersByTimeAsync(1999);
    expect(storage.types()).toEqual(["save", "save"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(storage.requests.at(-1)).toEqual({ type: "backup", kind: "auto" });
    await vi.advanceTimersByTimeAsync(10000);
    expect(storage.types()).toEqual(["save", "save", "backup"]);
  });

  test("a failed backup shows its text and is tried again after the next write", async () => {
    const storage = scriptedStorage();
    const { saver, notices } = makeSaver(storage);
    storage.fail.backup = "Нет места";
    await saver.save(ws(1));
    await vi.advanceTimersByTimeAsync(2000);
    expect(notices.at(-1)).toBe("База сохранена, но не удалось обновить резервную копию. Нет места");
    delete storage.fail.backup;
    await saver.save(ws(2));
    await vi.advanceTimersByTimeAsync(2000);
    expect(storage.types()).toEqual(["save", "backup", "save", "backup"]);
    expect(notices.at(-1)).toBe("");
  });

  test("a load warning leaves the backup pending for the first flush", async () => {
    const storage = scriptedStorage();
    const { saver } = makeSaver(storage, { pendingBackup: true });
    await saver.flush();
    expect(storage.types()).toEqual(["backup"]);
  });
});

describe("confirmed saves and actions", () => {
  test("confirmed rejects while an earlier write still fails, and writes nothing of its own", async () => {
    const storage = scriptedStorage();
    const { saver } = makeSaver(storage);
    storage.fail.save = "Диск заполнен";
    await saver.save(ws(1));
    await expect(saver.confirmed(ws(2))).rejects.toBe("Диск заполнен");
    expect(storage.requests.map((r) => r.workspace?.n)).toEqual([1, 1]);
    delete storage.fail.save;
    await saver.confirmed(ws(3));
    expect(storage.requests.map((r) => [r.type, r.workspace?.n])).toEqual([
      ["save", 1],
      ["save", 1],
      ["save", 1],
      ["backup", undefined],
      ["save", 3],
    ]);
  });

  test("confirmed writes a waiting deferred save first", async () => {
    const storage = scriptedStorage();
    const { saver } = makeSaver(storage);
    saver.defer(ws(1));
    await saver.confirmed(ws(2));
    expect(storage.requests.map((r) => [r.type, r.workspace?.n])).toEqual([
      ["save", 1],
      ["backup", undefined],
      ["save", 2],
    ]);
  });

  test("a restore runs after pending writes, clears the uploads and refreshes the backup once", async () => {
    const storage = scriptedStorage();
    const { saver, uploads } = makeSaver(storage);
    uploads.registerUploads([{ id: "f" }], { f: "QQ==" });
    saver.defer(ws(1));
    const reply = await saver.action({ type: "restore", name: "copy" });
    expect(reply).toEqual({ restored: true });
    expect(storage.types()).toEqual(["save", "backup", "restore", "backup"]);
    expect(uploads.pending().size).toBe(0);
    await vi.advanceTimersByTimeAsync(10000);
    expect(storage.types()).toHaveLength(4);
  });

  test("flushOnClose repeats while saves arrive during it", async () => {
    const storage = scriptedStorage();
    const { saver } = makeSaver(storage);
    await saver.save(ws(1));
    let once = true;
    storage.call.mockImplementation(async (request) => {
      storage.requests.push(request);
      if (request.type === "backup" && once) {
        once = false;
        saver.save(ws(2));
      }
      return null;
    });
    await saver.flushOnClose();
    expect(storage.requests.map((r) => [r.type, r.workspace?.n])).toEqual([
      ["save", 1],
      ["backup", undefined],
      ["save", 2],
      ["backup", undefined],
    ]);
  });

  test("the diary's unwritten data holds back storage changes and the exit", async () => {
    const storage = scriptedStorage();
    const { saver } = makeSaver(storage);
    const holds = createHolds();
    const diary = holds.of("diary");
    diary.set({ writing: false, draft: { text: "черновик" } });
    const call = guardedCall(saver, holds);
    await expect(call({ type: "switch", existing: true, copy: false })).rejects.toThrow(
      "Сначала сохраните черновик в дневнике.",
    );
    await expect(call({ type: "info" })).resolves.toBe(null);
    await expect(flushBeforeExit(saver, holds)).rejects.toThrow("Сначала сохраните черновик в дневнике.");
    diary.set({ draft: undefined });
    // Text typed in the diary's editor and not yet saved is no draft: it holds nothing.
    diary.set({ editing: true });
    await expect(flushBeforeExit(saver, holds)).resolves.toBeUndefined();
    diary.set({ writing: true });
    await expect(flushBeforeExit(saver, holds)).rejects.toThrow("Сначала сохраните черновик в дневнике.");
    expect(storage.types()).toEqual(["info"]);
  });
});
