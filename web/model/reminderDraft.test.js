import { describe, expect, test } from "vitest";
import { draftProblem, draftRecurrence, firstMoment, previewMoments, startDraft } from "./reminderDraft.js";
import { at } from "./testkit.js";

describe("the reminder draft", () => {
  test("a new reminder starts ten minutes ahead, tomorrow just before midnight", () => {
    expect(startDraft(null, null, at(2030, 3, 6, 12, 0))).toMatchObject({
      day: "2030-03-06",
      time: "12:10",
      mode: "once",
      weekdays: [2],
    });
    expect(startDraft(null, null, at(2030, 3, 6, 23, 55))).toMatchObject({ day: "2030-03-07", time: "00:05" });
  });

  test("editing a reminder whose time passed today starts at its next occurrence", () => {
    const reminder = {
      id: "r",
      name: "Таблетки",
      at: "2030-03-01T09:00",
      repeat: { kind: "daily", step: 1, until: null },
    };
    expect(startDraft(reminder, null, at(2030, 3, 6, 12))).toMatchObject({
      day: "2030-03-07",
      time: "09:00",
      mode: "daily",
      step: "1",
    });
  });

  test("Monday only, started on a Wednesday, first rings on the next Monday", () => {
    const draft = { ...startDraft(null, null, at(2030, 3, 6, 12)), mode: "weekly", weekdays: [0], time: "08:00" };
    expect(firstMoment(draft)).toBe("2030-03-11T08:00");
    expect(draftRecurrence(draft)).toEqual({ kind: "weekly", days: [0], until: null });
  });

  test("a monthly series from the 31st previews 30 April after 31 March", () => {
    const draft = { ...startDraft(null, null, at(2030, 3, 6, 12)), mode: "monthly", day: "2030-03-31", time: "10:00" };
    const rule = draftRecurrence(draft);
    expect(rule).toEqual({ kind: "monthly", anchor: 31, until: null });
    expect(previewMoments(firstMoment(draft), rule)).toEqual([
      "2030-03-31T10:00",
      "2030-04-30T10:00",
      "2030-05-31T10:00",
    ]);
  });

  test.each([
    [{ mode: "dates", dates: [] }, "Отметьте нужные даты в календаре."],
    [{ mode: "weekly", weekdays: [] }, "Выберите хотя бы один день."],
    [{ mode: "daily", step: "0" }, "Интервал от 1 до 365 дней."],
    [{ mode: "daily", step: "2", until: "2030-03-05" }, "Окончание раньше первого напоминания."],
    [{ mode: "once", day: "2030-03-06", time: "11:00" }, "Выберите дату и время в будущем."],
    [{ mode: "daily", step: "2" }, ""],
  ])("%j: %s", (fields, message) => {
    const draft = { ...startDraft(null, null, at(2030, 3, 6, 12)), ...fields };
    expect(draftProblem(draft, at(2030, 3, 6, 12))).toBe(message);
  });
});
