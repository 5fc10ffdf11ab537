import { describe, expect, test } from "vitest";
import {
  CAPTURE_ERRORS as E,
  applyCapture,
  applyShot,
  defaultTarget,
  optionName,
  processEntry,
  quickChoices,
  restoreEntry,
  shotChoices,
  taskFromFragment,
} from "./capture.js";
import { makeColumn } from "./records.js";
import { at, board, deepFreeze, financeSample, task, workspace } from "./testkit.js";

const NOW = at(2025, 3, 14, 12, 0);

function sample(fields = {}) {
  const b1 = board({ id: "b1", name: "Работа", items: [task({ id: "t1", name: "Старая" })] });
  const b2 = board({
    id: "b2",
    name: "Дом",
    cols: [makeColumn("Идеи", "doing"), makeColumn("Сделать", "todo"), makeColumn("Готово", "done")],
  });
  const done = board({ id: "b3", name: "Закрытая", cols: [makeColumn("Готово", "done")] });
  const binned = board({ id: "b4", name: "В корзине", bin: "trash" });
  const ws = workspace([b1, b2, done, binned]);
  return deepFreeze({
    ...ws,
    personal: { ...ws.personal, inbox: [], archive: [], notes: [], finance: financeSample(), ...fields.personal },
    reminders: fields.reminders ?? [],
    ...(fields.design ? { design: { ...ws.design, ...fields.design } } : {}),
  });
}

const target = (boardId, col, column) => ({ board: boardId, col, column });
const capture = (fields) => ({
  id: "c1",
  text: "Мысль",
  mode: "inbox",
  target: target("", -1, ""),
  files: [],
  uploads: {},
  ...fields,
});

describe("choices and targets", () => {
  test.each([
    ["Работа", "Работа"],
    ["", ""],
    ["я".repeat(60), "я".repeat(60)],
    ["я".repeat(61), "я".repeat(59) + "…"],
    // Counted in characters, an emoji is never split in two halves.
    ["📊".repeat(70), "📊".repeat(59) + "…"],
    ["слово ".repeat(20), ("слово ".repeat(10) + "слово ").slice(0, 59).trimEnd() + "…"],
  ])("the option for %j reads %j", (name, text) => expect(optionName(name)).toBe(text));

  test("only unbinned boards with an open lane are offered", () => {
    const choices = quickChoices(sample());
    expect(choices.boards.map((b) => [b.id, b.cols.map((c) => c.index)])).toEqual([
      ["b1", [0, 1]],
      ["b2", [0, 1]],
    ]);
    expect(choices.current).toBe("b1");
    expect(choices.finance.accounts.map((a) => a.id)).toEqual(["cash", "card", "usd"]);
    expect(choices.look).toHaveProperty("theme");
  });

  test.each([
    ["b2", undefined, target("b2", 1, "Сделать")],
    ["b2", 0, target("b2", 0, "Идеи")],
    ["b2", 7, target("b2", 0, "Идеи")],
    ["gone", undefined, target("b1", 0, "К выполнению")],
    [undefined, 1, target("b1", 1, "В работе")],
  ])("default target for board %j and lane %j", (id, lane, expected) => {
    expect(defaultTarget(quickChoices(sample()), id, lane)).toEqual(expected);
  });

  test("no board gives the empty target", () => {
    expect(defaultTarget({ boards: [] })).toEqual({ board: "", col: -1, column: "" });
  });

  test("screenshot choices name notes by their titles and tasks by board and name", () => {
    const ws = sample({
      personal: {
        notes: [
          { id: "n1", title: "", text: "Я".repeat(200) },
          { id: "n2", title: "x", deleted: 1 },
        ],
      },
    });
    const choices = shotChoices(ws);
    expect(choices.notes).toEqual([{ id: "n1", name: "Я".repeat(120) }]);
    expect(choices.tasks).toEqual([{ board: "b1", id: "t1", name: "Работа · Старая" }]);
    expect(choices.boards.map((b) => b.id)).toEqual(["b1", "b2"]);
  });
});

describe("applying a capture", () => {
  test.each([
    ["blank text and no files", capture({ text: "  " }), E.empty],
    ["a task into a renamed lane", capture({ mode: "task", target: target("b1", 0, "Старое имя") }), E.lane],
    ["a task into a done lane", capture({ mode: "task", target: target("b1", 2, "Готово") }), E.lane],
    ["a task into a binned board", capture({ mode: "task", target: target("b4", 0, "К выполнению") }), E.lane],
    ["a reminder in the past", capture({ mode: "remind", at: "2025-03-14T11:59" }), E.future],
    ["a reminder at this minute", capture({ mode: "remind", at: "2025-03-14T12:00" }), E.future],
    [
      "money without a sign",
      capture({ mode: "finance", text: "350 кофе", payment: { account: "cash", category: "", currency: "RUB" } }),
      E.finance,
    ],
    ["money without a payment", capture({ mode: "finance", text: "-350 кофе" }), E.finance],
    [
      "money with files",
      capture({
        mode: "finance",
        text: "-350",
        payment: { account: "cash", currency: "RUB" },
        files: [{ id: "f", name: "a" }],
      }),
      E.finance,
    ],
    [
      "money to a gone account",
      capture({ mode: "finance", text: "-350", payment: { account: "old", currency: "RUB" } }),
      E.account,
    ],
    [
      "money in another currency",
      capture({ mode: "finance", text: "-350", payment: { account: "usd", currency: "RUB" } }),
      E.currency,
    ],
  ])("%s fails", (_name, message, error) => {
    expect(() => applyCapture(sample(), message, NOW)).toThrow(error);
  });

  test.each([
    ["inbox", "inbox"],
    ["note", "notes"],
    ["remind", "inbox"],
  ])("mode %s puts the entry first in %s", (mode, bucket) => {
    const ws = sample({ personal: { [bucket]: [{ id: "old", text: "x" }] } });
    const next = applyCapture(ws, capture({ mode, text: "  Купить хлеб\nи молоко ", at: "2025-03-14T12:10" }), NOW);
    expect(next.personal[bucket][0]).toEqual({
      id: "c1",
      text: "Купить хлеб\nи молоко",
      files: [],
      links: [],
      created: NOW,
      updated: NOW,
    });
    expect(next.reminders).toEqual(
      mode === "remind" ? [{ id: "c1", at: "2025-03-14T12:10", name: "Купить хлеб" }] : [],
    );
  });

  test("a file without text is named by the file", () => {
    const file = { id: "f1", name: "скрин.png", size: 3, thumb: "" };
    expect(applyCapture(sample(), capture({ text: "", files: [file] }), NOW).personal.inbox[0]).toMatchObject({
      text: "скрин.png",
      files: [file],
    });
  });

  test("the same capture applied twice adds one entry", () => {
    const once = applyCapture(sample(), capture({}), NOW);
    expect(applyCapture(once, capture({ text: "другой" }), NOW)).toBe(once);
    const task = applyCapture(sample(), capture({ mode: "task", target: target("b1", 0, "К выполнению") }), NOW);
    expect(applyCapture(task, capture({ mode: "task", target: target("b1", 0, "К выполнению") }), NOW)).toBe(task);
  });

  test("a task capture: title from the first line, the rest as its description without pictures, files kept", () => {
    const file = { id: "p-1", name: "a.png", size: 1, thumb: "" };
    const next = applyCapture(
      sample(),
      capture({
        mode: "task",
        text: "Позвонить\nпро ![a](attachment:p-1) счёт",
        files: [file],
        target: target("b2", 1, "Сделать"),
      }),
      NOW,
    );
    const made = next.boards[1].items.at(-1);
    expect(made).toMatchObject({ id: "c1", name: "Позвонить", col: 1, desc: "про \n счёт" });
    expect(made.details.files).toEqual([file]);
    expect(made.details.history[0].kind).toBe("created");
  });

  test("a finance capture records the entry; a monthly one also a bill with its reminder", () => {
    const payment = { account: "card", category: "cat1", currency: "RUB" };
    const once = applyCapture(sample(), capture({ mode: "finance", text: "-350 кофе", payment }), NOW);
    expect(once.personal.finance.entries[0]).toMatchObject({
      id: "c1",
      kind: "expense",
      day: "2025-03-14",
      account: "card",
      amount: 35000,
      note: "кофе",
      category: "cat1",
    });
    expect(applyCapture(once, capture({ mode: "finance", text: "-350 кофе", payment }), NOW)).toBe(once);
    const monthly = applyCapture(
      sample(),
      capture({ mode: "finance", text: "-499 музыка каждый месяц", payment }),
      NOW,
    );
    const plan = monthly.personal.finance.plans[0];
    expect(plan).toMatchObject({
      id: "sub-c1",
      kind: "bill",
      name: "музыка",
      due: "2025-04-14",
      frequency: "month",
      anchor: 14,
      remind: 1,
      auto: false,
      paused: false,
    });
    expect(monthly.personal.finance.entries[0]).toMatchObject({ plan: "sub-c1", cycle: "2025-03-14" });
    expect(monthly.reminders.map((r) => r.at)).toEqual(["2025-04-13T09:00"]);
  });
});

describe("processing an inbox entry", () => {
  const entry = {
    id: "e1",
    text: "Купить краску\nбелую",
    files: [{ id: "f1", name: "цвет.png", size: 1, thumb: "" }],
    links: [{ board: "b1", task: "t1" }],
    created: 1,
    updated: 2,
  };
  const withEntry = (fields = {}) =>
    sample({ personal: { inbox: [entry], notes: fields.notes ?? [] }, reminders: fields.reminders ?? [] });
  const toTask = { kind: "task", target: target("b1", 0, "К выполнению") };
  const once = { id: "e1", at: "2025-03-20T10:00", name: "x" };
  const repeating = { id: "e1", at: "2025-03-20T10:00", name: "x", repeat: { kind: "daily", step: 1, until: null } };

  test.each([
    ["reminders without a decision", [once], toTask, "", E.choice],
    ["a repeating reminder transferred", [repeating], toTask, "transfer", E.transfer],
    ["two reminders transferred", [once, { ...once, id: "e1/later/1" }], toTask, "transfer", E.transfer],
    ["a transfer into a note", [once], { kind: "note", note: "" }, "transfer", E.transfer],
    ["a gone note", [], { kind: "note", note: "gone" }, "", E.note],
  ])("%s fails", (_name, reminders, action, choice, error) => {
    expect(() => processEntry(withEntry({ reminders }), "e1", action, choice, NOW)).toThrow(error);
  });

  test("an unknown entry changes nothing", () => {
    const ws = withEntry();
    expect(processEntry(ws, "nope", toTask, "", NOW)).toBe(ws);
  });

  test("into a task: the archive keeps the words and the result, the task the files", () => {
    const next = processEntry(withEntry(), "e1", toTask, "", NOW);
    const made = next.boards[0].items.at(-1);
    expect(made).toMatchObject({ name: "Купить краску", desc: "белую" });
    expect(made.details.files).toEqual(entry.files);
    expect(next.personal.inbox).toEqual([]);
    expect(next.personal.archive[0]).toMatchObject({
      id: "e1",
      text: entry.text,
      files: [],
      result_task: { board: "b1", task: made.id },
    });
  });

  test("a transferred reminder becomes the task's due time and leaves the workspace reminders", () => {
    const next = processEntry(
      withEntry({ reminders: [once, { id: "other", at: "2025-03-20T10:00", name: "y" }] }),
      "e1",
      toTask,
      "transfer",
      NOW,
    );
    const made = next.boards[0].items.at(-1);
    expect(made.due).toBe("2025-03-20");
    expect(made.details).toMatchObject({ time: "10:00", reminder: { minutes: 0, at: "2025-03-20T10:00" } });
    expect(next.reminders.map((r) => r.id)).toEqual(["other"]);
  });

  test("a transferred reminder already past fails", () => {
    const past = { ...once, at: "2025-03-14T11:00" };
    expect(() => processEntry(withEntry({ reminders: [past] }), "e1", toTask, "transfer", NOW)).toThrow(E.past);
  });

  test("a board rule that moves the due day refuses the transfer", () => {
    const rule = { id: "r", enabled: true, board: -1, event: "created", condition: "", action: "deadline", value: "1" };
    const ws = { ...withEntry({ reminders: [once] }), design: { ...withEntry().design, rules: [rule] } };
    expect(() => processEntry(ws, "e1", toTask, "transfer", NOW)).toThrow(E.rules);
    expect(() => processEntry(ws, "e1", toTask, "remove", NOW)).not.toThrow();
  });

  test("merged into a note: texts joined by an empty line, files appended, a link kept once", () => {
    const note = {
      id: "n1",
      title: "Ремонт",
      text: "План",
      files: [{ id: "f0", name: "a" }],
      links: [{ board: "b1", task: "t1" }],
      updated: 1,
    };
    const next = processEntry(
      withEntry({ notes: [{ id: "n0", text: "другая" }, note] }),
      "e1",
      { kind: "note", note: "n1" },
      "",
      NOW,
    );
    expect(next.personal.notes[0]).toMatchObject({
      id: "n1",
      title: "Ремонт",
      text: "План\n\nКупить краску\nбелую",
      updated: NOW,
    });
    expect(next.personal.notes[0].files.map((f) => f.id)).toEqual(["f0", "f1"]);
    expect(next.personal.notes[0].links).toEqual([{ board: "b1", task: "t1" }]);
    expect(next.personal.archive[0]).toMatchObject({ result_note: "n1", files: [] });
  });

  test("a new note gets a new id; archive and delete carry no result", () => {
    const noted = processEntry(withEntry(), "e1", { kind: "note", note: "" }, "", NOW);
    expect(noted.personal.notes[0].id).not.toBe("e1");
    expect(noted.personal.archive[0].result_note).toBe(noted.personal.notes[0].id);
    const archived = processEntry(withEntry({ reminders: [repeating] }), "e1", { kind: "archive" }, "remove", NOW);
    expect(archived.personal.archive[0]).toEqual(entry);
    expect(archived.reminders).toEqual([]);
    const deleted = processEntry(withEntry(), "e1", { kind: "delete" }, "", NOW);
    expect(deleted.personal.archive).toEqual([]);
    expect(deleted.personal.inbox).toEqual([]);
  });

  test("restoring from the archive: only entries without a result go back", () => {
    const ws = sample({
      personal: {
        archive: [
          { id: "a", text: "x" },
          { id: "r", text: "y", result_note: "n" },
        ],
      },
    });
    expect(restoreEntry(ws, "a").personal.inbox.map((e) => e.id)).toEqual(["a"]);
    expect(restoreEntry(ws, "r")).toBe(ws);
    expect(restoreEntry(ws, "r", true).personal.archive.map((e) => e.id)).toEqual(["a"]);
  });
});

describe("routing a screenshot", () => {
  const shot = { id: "s1", name: "Снимок.png", size: 10, thumb: "data:image/jpeg;base64,A" };
  const ws = sample({
    personal: {
      notes: [
        { id: "n1", text: "", files: [] },
        { id: "n2", deleted: 5, files: [] },
      ],
    },
  });
  const message = (fields) => ({
    id: "c2",
    text: "",
    mode: "note",
    target: target("", -1, ""),
    files: [shot],
    uploads: {},
    ...fields,
  });

  test.each([
    ["no file", message({ existing: "n1", files: [] }), E.shot],
    ["a deleted note", message({ existing: "n2" }), E.shotNote],
    ["a missing task", message({ mode: "task", existing: "nope", board: "b1" }), E.shotTask],
    ["a task on another board", message({ mode: "task", existing: "t1", board: "b2" }), E.shotTask],
    ["another mode", message({ mode: "inbox", existing: "t1", board: "b1" }), E.shotTask],
  ])("%s fails", (_name, msg, error) => {
    expect(() => applyShot(ws, msg, NOW)).toThrow(error);
  });

  test("into a note once, into a task once, else as a capture", () => {
    const noted = applyShot(ws, message({ existing: "n1" }), NOW);
    expect(noted.personal.notes[0]).toMatchObject({ files: [shot], updated: NOW });
    expect(applyShot(noted, message({ existing: "n1" }), NOW)).toBe(noted);
    const tasked = applyShot(ws, message({ mode: "task", existing: "t1", board: "b1" }), NOW);
    expect(tasked.boards[0].items[0].details.files).toEqual([shot]);
    expect(applyShot(tasked, message({ mode: "task", existing: "t1", board: "b1" }), NOW)).toBe(tasked);
    expect(applyShot(ws, message({ mode: "inbox" }), NOW).personal.inbox[0]).toMatchObject({
      id: "c2",
      text: "Снимок.png",
    });
  });
});

test("a task from a fragment of a note links back to the note", () => {
  const ws = sample({
    personal: {
      notes: [
        { id: "n1", title: "Заметка", text: "абв", links: [], files: [{ id: "f", name: "x" }] },
        { id: "n2", deleted: 1 },
      ],
    },
  });
  const t = target("b1", 0, "К выполнению");
  for (const [id, fragment] of [
    ["n1", "   "],
    ["n2", "x"],
    ["gone", "x"],
  ])
    expect(() => taskFromFragment(ws, id, fragment, t, NOW)).toThrow(E.fragment);
  const next = taskFromFragment(ws, "n1", "  Первая\nвторая  ", t, NOW);
  const made = next.boards[0].items.at(-1);
  expect(made).toMatchObject({ name: "Первая", desc: "вторая" });
  expect(made.details?.files ?? []).toEqual([]);
  expect(next.personal.notes[0].links).toEqual([{ board: "b1", task: made.id }]);
});
