import { describe, expect, test } from "vitest";
import {
  alertsOf,
  boardLabels,
  checklistCount,
  coverAttachment,
  demoWorkspace,
  lookOf,
  makeBoard,
  makePersonal,
  makeTask,
  parseLegacyWorkspace,
  taskDetails,
  taskProgress,
  uiOf,
} from "./workspace.js";
import { at, board, deepFreeze, details, task } from "./testkit.js";

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe("factories", () => {
  test("makeTask counts its due day from today and ticks the first steps", () => {
    const t = makeTask("Т", 1, "Звук", 3, 2, "", "", ["а", "б", "в"], 2, at(2025, 3, 30, 1));
    expect(t).toMatchObject({ name: "Т", col: 1, tag: "Звук", p: 3, due: "2025-04-01", desc: "", art: "" });
    expect(t.steps).toEqual([
      { text: "а", ok: true },
      { text: "б", ok: true },
      { text: "в", ok: false },
    ]);
    expect(t.id).toMatch(UUID);
    expect(t.details).toBeUndefined();
    expect(makeTask("Т", 0).due).toBe("");
  });

  test("makeBoard has the three stage lanes", () => {
    const b = makeBoard("Б", "work");
    expect(b.cols.map((l) => [l.name, l.stage])).toEqual([
      ["К выполнению", "todo"],
      ["В работе", "doing"],
      ["Готово", "done"],
    ]);
    expect(b).toMatchObject({ color: "", fav: false, items: [] });
  });

  test("makePersonal", () => {
    expect(makePersonal()).toEqual({
      start: "board",
      days: {},
      notes: [],
      inbox: [],
      focus: null,
      sessions: [],
      kest: null,
    });
  });

  test("the demo workspace", () => {
    const ws = demoWorkspace(at(2025, 3, 14));
    expect(ws.personal.start).toBe("today");
    expect(ws.boards.map((b) => [b.name, b.symbol, b.items.length])).toEqual([
      ["Разработка игры", "game", 10],
      ["Работа", "work", 3],
      ["Личные дела", "home", 2],
      ["Идеи", "bulb", 2],
      ["Обучение", "book", 2],
    ]);
    expect(ws.boards[0].fav).toBe(true);
    const inventory = ws.boards[0].items[3];
    expect(inventory).toMatchObject({ name: "Реализовать инвентарь", col: 1, p: 3, due: "2025-03-14" });
    expect(inventory.steps.filter((s) => s.ok)).toHaveLength(3);
    expect(ws.boards[3].items.every((t) => t.due === "")).toBe(true);
    expect(ws.design).toMatchObject({ intro: "new", cardWidth: 300, key: "#8062ee", covers: true, hidden: false });
  });
});

describe("derived views", () => {
  test("taskDetails of a legacy task with a tag and two steps", () => {
    const legacy = deepFreeze(
      task({
        tag: "Звук",
        steps: [
          { text: "а", ok: true },
          { text: "б", ok: false },
        ],
      }),
    );
    const d = taskDetails(legacy);
    expect(d.labels).toEqual([{ name: "Звук", color: "" }]);
    expect(d.lists).toEqual([{ name: "Чек-лист", steps: legacy.steps }]);
    expect(d).toMatchObject({ comments: [], files: [], time: "" });
    expect(taskDetails(legacy)).toBe(d);
    expect(taskDetails(task()).labels).toEqual([]);
  });

  test.each([
    ["finished without checklists", details(), true, 100],
    [
      "2 of 3 steps",
      details({
        lists: [
          {
            name: "",
            steps: [
              { text: "", ok: true },
              { text: "", ok: true },
              { text: "", ok: false },
            ],
          },
        ],
      }),
      false,
      67,
    ],
    ["manual percent", details({ percent: 40 }), false, 40],
    ["nothing", details(), false, 0],
  ])("taskProgress: %s", (_, d, finished, expected) => expect(taskProgress(d, finished)).toBe(expected));

  test("checklistCount over several lists", () => {
    expect(checklistCount([{ steps: [{ ok: true }] }, { steps: [{ ok: false }, { ok: true }] }])).toEqual({
      total: 3,
      done: 2,
    });
  });

  test("boardLabels: presets first, later label of the same name wins, binned tasks skipped", () => {
    const b = board({
      items: [
        task({
          details: details({
            labels: [
              { name: "Звук", color: "#111111" },
              { name: "Своя", color: "" },
            ],
          }),
        }),
        task({ details: details({ labels: [{ name: "своя", color: "#222222" }] }) }),
        task({ bin: "trash", details: details({ labels: [{ name: "Корзина", color: "" }] }) }),
      ],
    });
    const labels = boardLabels(b);
    expect(labels.map((l) => l.name)).toEqual([
      "Дизайн",
      "Разработка",
      "Геймдизайн",
      "Ошибка",
      "Графика",
      "Звук",
      "Личное",
      "Работа",
      "своя",
    ]);
    expect(labels[5].color).toBe("#111111");
    expect(labels[8].color).toBe("#222222");
  });

  test("coverAttachment finds the file named by art", () => {
    const file = { id: "f1", name: "a.jpg", size: 3, thumb: "" };
    expect(coverAttachment(task({ art: "file:f1", details: details({ files: [file] }) }))).toBe(file);
    expect(coverAttachment(task({ art: "valley" }))).toBeNull();
  });

  test.each([
    ["notifications off wins over the stored mode", { notifications: false, alerts: { mode: "kest" } }, "inside"],
    ["no alerts at all", {}, "windows"],
    ["the stored mode", { alerts: { mode: "kest", sound: false } }, "kest"],
  ])("alertsOf: %s", (_, design, mode) => {
    const alerts = alertsOf(design);
    expect(alerts.mode).toBe(mode);
    expect(alerts.from).toBe("22:00");
  });

  test.each([
    [
      { theme: "pine", light: false, key: "#09876e" },
      { theme: "pine", key: "#09876e" },
    ],
    [
      { theme: "неизвестная", light: true, key: "#8062ee" },
      { theme: "light", key: "#8062ee" },
    ],
    [
      { light: false, key: "#8062ee" },
      { theme: "dark", key: "#8062ee" },
    ],
  ])("lookOf(%j)", (design, look) => expect(lookOf(design)).toEqual(look));

  test("uiOf always gives the six keys", () => {
    expect(uiOf({})).toEqual({
      grid: "dots",
      paper: false,
      noteSize: 15,
      notePreview: false,
      reduceMotion: false,
      weekends: true,
    });
    expect(Object.keys(uiOf({ ui: { grid: "lines", weekends: false } }))).toHaveLength(6);
  });
});

describe("parseLegacyWorkspace", () => {
  const legacy = (fields = {}) =>
    JSON.stringify({
      version: 1,
      current: 0,
      design: { key: "#8062ee", light: false, compact: false, covers: true, hidden: false },
      boards: [{ name: "Б", symbol: "board", fav: false, cols: ["Сделать", "Делаю", "Сделано"], items: [] }],
      ...fields,
    });

  test("boards without ids get fresh ones, lanes in texts become stage lanes", () => {
    const ws = parseLegacyWorkspace(legacy());
    expect(ws.boards[0].id).toMatch(UUID);
    expect(ws.boards[0].color).toBe("");
    expect(ws.boards[0].cols.map((l) => l.stage)).toEqual(["todo", "doing", "done"]);
    expect(ws.design.cardWidth).toBe(300);
    expect(ws.personal).toEqual(makePersonal());
    expect(ws.reminders).toEqual([]);
  });

  test("a single text lane becomes one todo lane", () => {
    const ws = parseLegacyWorkspace(
      legacy({ boards: [{ name: "Б", symbol: "x", fav: false, cols: ["Одна"], items: [] }] }),
    );
    expect(ws.boards[0].cols).toEqual([{ name: "Одна", stage: "todo", color: "", collapsed: false }]);
  });

  test.each([
    [
      "two boards with the same id",
      {
        boards: [
          { id: "x", name: "a", cols: ["a"], items: [] },
          { id: "x", name: "b", cols: ["b"], items: [] },
        ],
      },
      "Неверный идентификатор доски",
    ],
    ["a blank board id", { boards: [{ id: "  ", name: "a", cols: ["a"], items: [] }] }, "Неверный идентификатор доски"],
    ["cardWidth 200", { design: { key: "#8062ee", cardWidth: 200 } }, "Неверный формат данных"],
    ["cardWidth 450", { design: { key: "#8062ee", cardWidth: 450 } }, "Неверный формат данных"],
    ["cardWidth 300.5", { design: { key: "#8062ee", cardWidth: 300.5 } }, "Неверный формат данных"],
    ["an unknown accent", { design: { key: "#ffffff" } }, "Неверный формат данных"],
    ["no design", { design: undefined }, "Неверный формат данных"],
    ["current out of range", { current: 1 }, "Неверный формат данных"],
    [
      "a task in a missing lane",
      {
        boards: [
          {
            name: "Б",
            cols: ["a"],
            items: [{ id: "t", name: "t", tag: "", desc: "", art: "", due: "", col: 1, p: 0, steps: [] }],
          },
        ],
      },
      "Неверный формат данных",
    ],
    [
      "a step without ok",
      {
        boards: [
          {
            name: "Б",
            cols: ["a"],
            items: [{ id: "t", name: "t", tag: "", desc: "", art: "", due: "", col: 0, p: 0, steps: [{ text: "x" }] }],
          },
        ],
      },
      "Неверный формат данных",
    ],
  ])("%s fails", (_, fields, message) => expect(() => parseLegacyWorkspace(legacy(fields))).toThrow(message));

  test("a syntax error propagates", () => {
    expect(() => parseLegacyWorkspace("{")).toThrow(SyntaxError);
  });
});
