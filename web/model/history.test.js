import { describe, expect, test } from "vitest";
import { recordHistory } from "./history.js";
import { board, at, deepFreeze, details, task, workspace } from "./testkit.js";

const steps = (...oks) => [{ name: "Л", steps: oks.map((ok, i) => ({ text: "ш" + i, ok })) }];
const withRules = (boards, rules, extra = {}) =>
  deepFreeze(workspace(boards, { design: { ...workspace([]).design, rules, ...extra } }));
const setTask = (ws, id, change) => ({
  ...ws,
  boards: ws.boards.map((b) =>
    b.items.some((t) => t.id === id) ? { ...b, items: b.items.map((t) => (t.id === id ? change(t) : t)) } : b,
  ),
});
const findTask = (ws, id) => ws.boards.flatMap((b) => b.items).find((t) => t.id === id);

describe("history", () => {
  const now = at(2025, 3, 14, 10, 30);
  const base = () =>
    withRules([board({ items: [task({ id: "a", col: 1 }), task({ id: "b" })] })], [], {
      trackingSince: "2025-01-01T00:00",
    });
  const kinds = (ws, id) => (findTask(ws, id).details?.history ?? []).map((m) => m.kind);

  test.each([
    ["finishing", (t) => ({ ...t, col: 2 }), ["finished"]],
    ["moving to another stage", (t) => ({ ...t, col: 0 }), ["moved"]],
    ["ticking a step", (t) => ({ ...t, details: details({ lists: steps(true, false) }) }), ["progress"]],
    ["changing the due day", (t) => ({ ...t, due: "2025-03-20" }), ["deadline"]],
    ["editing only the description", (t) => ({ ...t, desc: "новое" }), []],
  ])("%s", (_, change, expected) => {
    const prev = base();
    const next = recordHistory(prev, setTask(prev, "a", change), now);
    expect(kinds(next, "a")).toEqual(expected);
    expect(kinds(next, "b")).toEqual([]);
  });

  test("finishing then reopening records finished, then reopened", () => {
    const prev = base();
    const done = recordHistory(
      prev,
      setTask(prev, "a", (t) => ({ ...t, col: 2 })),
      now,
    );
    const back = recordHistory(
      done,
      setTask(done, "a", (t) => ({ ...t, col: 1 })),
      now + 60000,
    );
    expect(kinds(back, "a")).toEqual(["finished", "reopened"]);
    expect(findTask(back, "a").details.history[1]).toEqual({
      at: "2025-03-14T10:31",
      kind: "reopened",
      column: "В работе",
      stage: "doing",
      percent: 0,
      done: 0,
      total: 0,
      due: "",
    });
  });

  test("recording a new task twice gives one created milestone", () => {
    const prev = base();
    const added = {
      ...prev,
      boards: [
        {
          ...prev.boards[0],
          items: [...prev.boards[0].items, task({ id: "n", due: "2025-03-20", details: details({ time: "09:00" }) })],
        },
      ],
    };
    const once = recordHistory(prev, added, now);
    const twice = recordHistory(prev, once, now);
    expect(kinds(twice, "n")).toEqual(["created"]);
    expect(findTask(twice, "n").details.history[0].due).toBe("2025-03-20 09:00");
  });

  test("an unchanged workspace stays the same and tracking starts once", () => {
    const prev = base();
    expect(recordHistory(prev, prev, now)).toBe(prev);
    const untracked = deepFreeze(workspace([board()]));
    expect(recordHistory(untracked, untracked, now).design.trackingSince).toBe("2025-03-14T10:30");
  });
});
