import { describe, expect, test } from "vitest";
import {
  draftChanged,
  draftReducer,
  initialDraft,
  labelProblem,
  sameContent,
  saveProblem,
  savedTask,
  startingDetails,
  withComment,
} from "./taskDraft.js";
import { board, deepFreeze, details, task } from "./testkit.js";

const NOW = new Date(2025, 2, 14, 12).getTime();
const stateOf = (fields = {}, more = {}) => {
  const t = task({ name: "Отчёт", due: "2025-03-20", ...fields });
  return deepFreeze(initialDraft({ task: t, details: startingDetails(t), isNew: false, ...more }));
};
const run = (state, ...actions) => actions.reduce(draftReducer, state);

describe("sameContent", () => {
  test.each([
    [{ a: 1, b: [1, { c: "x" }] }, { b: [1, { c: "x" }], a: 1 }, true],
    [{ a: 1, gone: undefined }, { a: 1 }, true],
    [{ a: [1, 2] }, { a: [2, 1] }, false],
    [{ a: { b: 1 } }, { a: { b: 2 } }, false],
    [{ a: [] }, { a: {} }, false],
    [{ a: null }, { a: {} }, false],
    ["x", "x", true],
    [{ a: 1 }, { a: 1, b: 0 }, false],
  ])("%j and %j: %s", (a, b, same) => expect(sameContent(a, b)).toBe(same));
});

describe("the draft", () => {
  test("starts with the task's own reminder, else the default for a new or undated task", () => {
    const own = task({ due: "2025-03-20", details: details({ reminder: { minutes: -2, at: "2025-03-19T08:00" } }) });
    expect(initialDraft({ task: own, details: startingDetails(own), isNew: false })).toMatchObject({
      offset: -2,
      moment: "2025-03-19T08:00",
      sectionOpen: true,
    });
    const fresh = task({ due: "" });
    expect(
      initialDraft({ task: fresh, details: startingDetails(fresh), isNew: true, defaultReminder: 15 }),
    ).toMatchObject({ offset: 15, sectionOpen: true });
    expect(stateOf()).toMatchObject({
      offset: -1,
      sectionOpen: false,
      comment: { text: "", editing: -1 },
      label: null,
    });
  });

  test("a field typed and typed back is no change", () => {
    const start = stateOf();
    const edited = run(start, { type: "task", fields: { name: "Другое" } });
    expect(draftChanged(edited, start)).toBe(true);
    expect(draftChanged(run(edited, { type: "task", fields: { name: "Отчёт" } }), start)).toBe(false);
  });

  test("clearing the due day drops the repeat and the time; a new day moves the repeat's anchor", () => {
    const repeating = run(stateOf(), { type: "repeat", unit: "month" }, { type: "details", fields: { time: "10:00" } });
    expect(repeating.details.repeat).toMatchObject({ unit: "month", step: 1, mode: "done", anchor: 20 });
    const moved = run(repeating, { type: "due", day: "2025-04-07" });
    expect([moved.task.due, moved.details.repeat.anchor]).toEqual(["2025-04-07", 7]);
    const cleared = run(repeating, { type: "due", day: "" });
    expect([cleared.task.due, cleared.details.time, "repeat" in cleared.details, cleared.sectionOpen]).toEqual([
      "",
      "",
      false,
      false,
    ]);
    expect("repeat" in run(repeating, { type: "repeat", unit: "" }).details).toBe(false);
  });

  test("choosing an own moment fills it from the reminder in hand", () => {
    const at = run(stateOf(), { type: "offset", value: 60 }, { type: "offset", value: -2 });
    expect([at.offset, at.moment]).toEqual([-2, "2025-03-20T08:00"]);
    const kept = run(
      at,
      { type: "moment", value: "2025-03-18T07:30" },
      { type: "offset", value: 0 },
      { type: "offset", value: -2 },
    );
    expect(kept.moment).toBe("2025-03-18T07:30");
  });

  test("a comment is added, edited in place, and an edit ends when its comment is removed", () => {
    const added = run(
      stateOf(),
      { type: "comment", fields: { text: "  первый " } },
      { type: "applyComment", now: NOW },
    );
    expect(added.details.comments).toEqual([{ text: "первый", at: NOW }]);
    expect(added.comment).toEqual({ text: "", editing: -1 });
    const editing = run(added, { type: "comment", fields: { editing: 0, text: "правка" } });
    const edited = run(editing, { type: "applyComment", now: NOW + 1 });
    expect(edited.details.comments).toEqual([{ text: "правка", at: NOW, edited: NOW + 1 }]);
    const removed = run(editing, { type: "removeComment", comment: editing.details.comments[0] });
    expect([removed.details.comments, removed.comment]).toEqual([[], { text: "", editing: -1 }]);
    expect(
      run(stateOf(), { type: "comment", fields: { text: "   " } }, { type: "applyComment", now: NOW }).details.comments,
    ).toEqual([]);
  });

  test("a file added as the cover becomes the art, and taking it off clears the art", () => {
    const file = { id: "f1", name: "a.png", thumb: "data:" };
    const withFile = run(stateOf(), { type: "addFiles", files: [file], cover: "f1" });
    expect([withFile.details.files, withFile.task.art]).toEqual([[file], "file:f1"]);
    const gone = run(withFile, { type: "removeFile", id: "f1" });
    expect([gone.details.files, gone.task.art]).toEqual([[], ""]);
  });

  test("a label is added or replaced once it passes its check", () => {
    const labels = [{ name: "Срочно", color: "" }];
    expect.soft(labelProblem(labels, { name: " ", index: -1 })).toBe("Введите название метки");
    expect.soft(labelProblem(labels, { name: "срочно", index: -1 })).toBe("Такая метка уже выбрана");
    expect.soft(labelProblem(labels, { name: "СРОЧНО", index: 0 })).toBe("");
    const withLabel = run(
      stateOf(),
      { type: "details", fields: { labels } },
      { type: "label", label: { name: " Дом ", color: "#ff0000", index: -1 } },
      { type: "applyLabel" },
    );
    expect([withLabel.details.labels.map((l) => l.name), withLabel.label]).toEqual([["Срочно", "Дом"], null]);
  });
});

describe("a save", () => {
  const lanes = board();
  const check = (fields) =>
    saveProblem({
      draft: { name: "Отчёт", col: 0, due: "2025-03-20" },
      details: details(),
      offset: -1,
      moment: "",
      board: lanes,
      binning: false,
      isNew: false,
      originalLane: 0,
      labelEditing: false,
      ...fields,
    });

  test.each([
    [
      "a repeat step out of range",
      { details: details({ repeat: { unit: "day", step: 0, mode: "done" } }) },
      "repeat",
      "Выберите интервал от 1 до 365.",
    ],
    [
      "repeats ending before the due day",
      { details: details({ repeat: { unit: "day", step: 1, mode: "done", until: "2025-03-01" } }) },
      "repeat",
      "Дата окончания повторов раньше срока задачи.",
    ],
    ["an own reminder without its moment", { offset: -2 }, "reminder", "Укажите дату и время напоминания."],
    [
      "a label still being edited",
      { labelEditing: true },
      "label",
      "Сначала примените изменения метки или отмените их.",
    ],
    ["a blank name", { draft: { name: "  ", col: 0, due: "" } }, "name", "Введите название задачи"],
  ])("fails on %s, naming the field", (_, fields, field, message) => expect(check(fields)).toEqual({ field, message }));

  test("passes a sound task", () => expect(check({})).toBeNull());

  test("hands on trimmed texts, cleaned lists, the comment being written, the reminder and the bin", () => {
    const state = run(
      stateOf({ name: " Отчёт ", desc: " текст " }),
      {
        type: "details",
        fields: {
          lists: [
            {
              name: " ",
              steps: [
                { text: " шаг ", ok: false },
                { text: "  ", ok: false },
              ],
            },
          ],
          labels: [{ name: "Дом", color: "" }],
        },
      },
      { type: "comment", fields: { text: "ещё" } },
      { type: "offset", value: 0 },
    );
    const saved = savedTask(state, NOW, "archive");
    expect(saved).toMatchObject({ name: "Отчёт", desc: "текст", tag: "Дом", steps: [], bin: "archive" });
    expect(saved.details.lists).toEqual([{ name: "Чек-лист", steps: [{ text: "шаг", ok: false }] }]);
    expect(saved.details.comments).toEqual([{ text: "ещё", at: NOW }]);
    expect(saved.details.reminder).toEqual({ minutes: 0, at: "2025-03-20T09:00" });
    expect("bin" in savedTask(state, NOW)).toBe(false);
    expect(withComment([], { text: "", editing: -1 }, NOW)).toEqual([]);
  });
});
