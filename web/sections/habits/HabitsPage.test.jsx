// @vitest-environment happy-dom
// The habits page: every kind created and edited through the settings dialog, quick marks and
// the mark dialog, the details' streak, and the empty page's examples.
import { afterEach, describe, expect, test } from "vitest";
import HabitsPage from "./HabitsPage.jsx";
import { byText, cleanup, click, settle } from "../../components/testkit.jsx";
import { mountPage, submit, typeInto } from "../daily.testkit.jsx";
import { newHabit } from "../../model/habits.js";
import { workspace } from "../../model/testkit.js";

afterEach(cleanup);
const TODAY = "2025-03-14";
const withHabits = (habits) => workspace([], { personal: { ...workspace([]).personal, habits } });
const dialog = () => document.querySelector("dialog.habitSettings");
const field = (name) => dialog().querySelector(`[name=${name}]`);
const KIND_NAMES = {
  check: "Отметка",
  count: "Количество",
  minutes: "Длительность",
  limit: "Ограничение",
  avoid: "Отказ",
  steps: "Шаги",
};

describe("every kind through the settings dialog", () => {
  test.each(Object.keys(KIND_NAMES))("a %s habit is created, then edited", async (kind) => {
    const { state } = await mountPage(HabitsPage, withHabits([]));
    await settle();
    await click(byText(document, "button", "Новая привычка"));
    typeInto(field("name"), "Моя " + kind);
    typeInto(field("kind"), kind);
    await settle(1);
    expect(!!field("unit")).toBe(kind === "count" || kind === "limit");
    expect(!!field("goal")).toBe(kind !== "check" && kind !== "avoid");
    await submit(dialog().querySelector("form"));
    expect(dialog()).toBeNull();
    const made = state.workspace.personal.habits[0];
    expect(made).toMatchObject({ kind, name: "Моя " + kind });
    // Edit: open the gear of the row and rename.
    await click(document.querySelector(`[aria-label="Настроить · Моя ${kind}"]`));
    expect(dialog().querySelector("h2").textContent).toBe("Настроить привычку");
    typeInto(field("name"), "Другая " + kind);
    await submit(dialog().querySelector("form"));
    expect(dialog()).toBeNull();
    expect(state.workspace.personal.habits.map((h) => [h.id, h.name, h.kind])).toEqual([
      [made.id, "Другая " + kind, kind],
    ]);
  });

  test("a count without a unit is refused in the dialog's alert line and nothing is committed", async () => {
    const { state } = await mountPage(HabitsPage, withHabits([]));
    await settle();
    await click(byText(document, "button", "Новая привычка"));
    typeInto(field("name"), "Вода");
    typeInto(field("kind"), "count");
    await settle(1);
    typeInto(field("unit"), "");
    await submit(dialog().querySelector("form"));
    expect(dialog().querySelector(".alert").textContent).toBe("Заполните название и единицу измерения.");
    expect(state.commits).toEqual([]);
  });
});

test("the empty page's examples open the dialog pre-filled", async () => {
  await mountPage(HabitsPage, withHabits([]));
  await settle();
  expect(document.querySelector(".habitWelcome h2").textContent).toBe("Что хотите отслеживать?");
  await click(byText(document, ".habitExample strong", "Шаги").closest("button"));
  expect([field("name").value, field("kind").value, field("goal").value, field("goal").placeholder]).toEqual([
    "Шаги",
    "steps",
    "",
    "Без цели",
  ]);
});

test("a quick mark toggles a yes/no day, the streak follows, and a count opens the mark dialog", async () => {
  const check = {
    ...newHabit("2025-03-10", "check", "Зарядка"),
    id: "c",
    log: { "2025-03-12": { skip: false, value: 1, note: "" }, "2025-03-13": { skip: false, value: 1, note: "" } },
  };
  const count = { ...newHabit("2025-03-10", "count", "Вода", 6, "стаканов"), id: "w" };
  const { state } = await mountPage(HabitsPage, withHabits([check, count]));
  await settle();
  const streak = () => document.querySelector(".streaks div strong").textContent.replace(/\u00a0/g, " ");
  expect(streak()).toBe("2 дня");
  await click(document.querySelector('.habitMark[title="Зарядка · Отметить"]'));
  expect(state.workspace.personal.habits[0].log[TODAY]).toEqual({ skip: false, value: 1, note: "" });
  expect(streak()).toBe("3 дня");
  await click(document.querySelector('.habitMark[title="Зарядка · Выполнено"]'));
  expect(state.workspace.personal.habits[0].log[TODAY]).toBeUndefined();
  await click(document.querySelector('.habitMark[title="Вода · Ввести"]'));
  const markDialog = document.querySelector("dialog.habitDialog");
  expect(markDialog.querySelector(".field span").textContent).toBe("Итого за день · стаканов");
  typeInto(markDialog.querySelector("input"), "7");
  await submit(markDialog.querySelector("form"));
  expect(state.workspace.personal.habits[1].log[TODAY]).toEqual({ skip: false, value: 7, note: "" });
  expect(document.querySelector('.habitMark[title="Вода · 7 стаканов"]').classList.contains("reached")).toBe(true);
});

test("left open past midnight at a month's end, the details show the new month and its today", async () => {
  const check = { ...newHabit("2025-03-01", "check", "Зарядка"), id: "c" };
  const { state } = await mountPage(HabitsPage, withHabits([check]), { now: "2025-03-31T23:59" });
  await settle();
  const month = () => document.querySelector(".habitDetails .monthName").textContent;
  expect(month()).toBe("Март 2025");
  await state.setNow("2025-04-01T00:00");
  expect(month()).toBe("Апрель 2025");
  // A month the user went to stays.
  await click(document.querySelector(".habitDetails [aria-label='Предыдущий месяц']"));
  await state.setNow("2025-04-01T00:01");
  expect(month()).toBe("Март 2025");
});
