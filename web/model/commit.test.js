import { describe, expect, test } from "vitest";
import { PAID_NOTICE, commitChange, dayJobs } from "./commit.js";
import { demoWorkspace } from "./demo.js";
import { defaultFinance } from "./finance.js";
import { deepFreeze, workspace } from "./testkit.js";

const NOW = new Date(2025, 2, 14, 12).getTime();
const start = (alerts = {}) => {
  const ws = demoWorkspace(NOW);
  return deepFreeze({
    ...ws,
    design: { ...ws.design, trackingSince: "2025-03-01T09:00", alerts: { ...ws.design.alerts, ...alerts } },
  });
};
const finishFirst = (ws) => {
  const board = ws.boards[0];
  const done = board.cols.findIndex((c) => c.stage === "done");
  return {
    ...ws,
    boards: [{ ...board, items: [{ ...board.items[0], col: done }, ...board.items.slice(1)] }, ...ws.boards.slice(1)],
  };
};

describe("commitChange", () => {
  test("a change outside the boards passes untouched", () => {
    const ws = start();
    const next = { ...ws, current: 1 };
    expect(commitChange(ws, next, NOW)).toEqual({ workspace: next, notice: "", joy: false });
  });

  test.each([
    ["with the mascot shown", true, true],
    ["with the mascot hidden", false, false],
  ])("finishing a task records its history and cheers %s", (_, showPet, joy) => {
    const ws = start({ showPet });
    const result = commitChange(ws, finishFirst(ws), NOW);
    expect(result.joy).toBe(joy);
    expect(result.workspace.boards[0].items[0].details.history.map((m) => m.kind)).toContain("finished");
  });

  test("a board change that finishes nothing does not cheer", () => {
    const ws = start();
    const board = ws.boards[0];
    const renamed = {
      ...ws,
      boards: [
        { ...board, items: [{ ...board.items[0], name: "Другое имя" }, ...board.items.slice(1)] },
        ...ws.boards.slice(1),
      ],
    };
    expect(commitChange(ws, renamed, NOW).joy).toBe(false);
  });
});

describe("dayJobs", () => {
  const bill = {
    id: "bill",
    kind: "bill",
    name: "Музыка",
    account: "cash",
    category: "cat6",
    amount: 29900,
    due: "2025-03-05",
    frequency: "month",
    anchor: 5,
    remind: 1,
    paused: false,
    auto: true,
  };
  const withBill = (plan) =>
    deepFreeze(
      workspace([], {
        design: { ...workspace([]).design, trackingSince: "2025-03-01T09:00" },
        personal: { ...workspace([]).personal, finance: { ...defaultFinance(), plans: [plan] } },
      }),
    );

  test.each([
    ["pays a due bill through the commit path", bill, true, true, PAID_NOTICE],
    ["leaves bills alone while a dialog is open", bill, false, false, ""],
    ["has nothing to pay before the due day", { ...bill, due: "2025-04-05" }, true, false, ""],
  ])("%s", (_, plan, payBills, commit, notice) => {
    const ws = withBill(plan);
    const result = dayJobs(ws, "2025-03-14", NOW, { payBills });
    expect(result.commit).toBe(commit);
    expect(result.notice).toBe(notice);
    expect(result.error).toBeNull();
    if (!commit) expect(result.workspace).toBe(ws);
  });

  test("a failing bill is reported and the rest of the day still runs", () => {
    const ws = deepFreeze({
      ...withBill(bill),
      personal: { ...withBill(bill).personal, finance: { ...defaultFinance(), day: 0, plans: [bill] } },
    });
    const result = dayJobs(ws, "2025-03-14", NOW);
    expect(result.error?.message).toBe("Выберите начало месяца с 1 по 28 число.");
    expect(result.commit).toBe(false);
  });

  test("history tracking starts on the first day", () => {
    const ws = deepFreeze(workspace([]));
    const result = dayJobs(ws, "2025-03-14", NOW);
    expect(result.workspace.design.trackingSince).toBe("2025-03-14T12:00");
    expect(result.commit).toBe(false);
  });
});
