import { describe, expect, test } from "vitest";
import {
  padPart,
  pickerPlacement,
  quickTimeText,
  shownValue,
  stepTime,
  typedPart,
  typedProblem,
  typedValue,
  wheelSteps,
} from "./pickerMath.js";
import { shortDay } from "../model/dateTexts.js";

describe("clock arithmetic", () => {
  test.each([
    ["23:10", "hours", 1, "00:10"],
    ["00:10", "hours", -1, "23:10"],
    ["12:58", "minutes", 5, "12:03"],
    ["12:02", "minutes", -5, "12:57"],
  ])("%s %s %i → %s", (value, part, delta, expected) => expect(stepTime(value, part, delta)).toBe(expected));

  test("typing: a whole time in the hours, two hour digits move on, too big is refused", () => {
    expect(typedPart("09:00", "hours", "14:35")).toEqual({ value: "14:35", next: true });
    expect(typedPart("09:00", "hours", "7")).toEqual({ value: "7:00", next: false });
    expect(typedPart("09:00", "hours", "17")).toEqual({ value: "17:00", next: true });
    expect(typedPart("09:00", "hours", "25")).toBeNull();
    expect(typedPart("09:00", "minutes", "60")).toBeNull();
    expect(padPart("7")).toBe("07");
  });

  test("the wheel adds up and steps every 32 units, afresh on a new direction or after 180 ms", () => {
    let r = wheelSteps(null, "hours", 20, 0, 0);
    expect(r.steps).toBe(0);
    r = wheelSteps(r.state, "hours", 20, 0, 100);
    expect(r.steps).toBe(1);
    r = wheelSteps(r.state, "hours", 1, 1, 150);
    expect(r.steps).toBe(1);
    expect(wheelSteps(r.state, "hours", 20, 0, 400).steps).toBe(0);
    expect(wheelSteps({ column: "hours", sum: 30, time: 0 }, "hours", -5, 0, 10).state.sum).toBe(-5);
  });
});

describe("placement", () => {
  const view = { width: 1000, height: 700 };
  test.each([
    ["below, right-aligned", { top: 100, bottom: 130, right: 600 }, { left: 242, top: 138 }],
    ["above near the bottom", { top: 600, bottom: 630, right: 600 }, { left: 242, top: 292 }],
    ["kept 8 px inside on the left", { top: 100, bottom: 130, right: 200 }, { left: 8, top: 138 }],
  ])("%s", (_, field, expected) => expect(pickerPlacement(field, { width: 358, height: 300 }, view)).toEqual(expected));

  test("centred when neither fits", () => {
    expect(pickerPlacement({ top: 300, bottom: 330, right: 600 }, { width: 358, height: 500 }, view).top).toBe(100);
  });
});

test("short days, with the year when asked", () => {
  expect(shortDay("2030-03-01")).toBe("1 мар.");
  expect(shortDay("2030-03-01", true)).toBe("1 мар. 2030");
});

describe("what a user types into a date or time field", () => {
  const now = new Date(2026, 11, 31, 12).getTime();
  test.each([
    ["time", "0829", "08:29"],
    ["time", "829", "08:29"],
    ["time", "8:29", "08:29"],
    ["time", "08.29", "08:29"],
    ["time", "8", "08:00"],
    ["time", "2359", "23:59"],
    ["time", "2400", null],
    ["time", "0860", null],
    ["time", "abc", null],
    ["date", "31.12.2026", "2026-12-31"],
    ["date", "31122026", "2026-12-31"],
    ["date", "311226", "2026-12-31"],
    ["date", "1.3", "2026-03-01"],
    ["date", "2027-01-05", "2027-01-05"],
    ["date", "29.02.2028", "2028-02-29"],
    ["date", "29.02.2027", null],
    ["date", "32.01.2027", null],
    ["date", "12.13.2027", null],
    ["datetime-local", "31.12.2026 0829", "2026-12-31T08:29"],
    ["datetime-local", "1.1.2027 9:05", "2027-01-01T09:05"],
    ["datetime-local", "31.12.2026", null],
  ])("%s «%s» reads as %s", (type, text, value) => {
    expect(typedValue(type, text, now)).toBe(value);
  });

  const NO_DAY = "Такой даты не существует. Проверьте число и месяц.";
  const NO_TIME = "Такого времени нет. Часы — от 00 до 23, минуты — от 00 до 59.";
  test.each([
    ["date", "31.02.2026", {}, NO_DAY],
    ["date", "31022026", {}, NO_DAY],
    ["date", "2026-02-31", {}, NO_DAY],
    ["date", "29.02.2027", {}, NO_DAY],
    ["date", "31.4", {}, NO_DAY],
    ["date", "завтра", {}, "Введите дату в виде ДД.ММ.ГГГГ."],
    ["date", "31.12.2025", { min: "2026-01-01" }, "Выберите дату не раньше 01.01.2026."],
    ["date", "01.01.2027", { max: "2026-12-31" }, "Выберите дату не позже 31.12.2026."],
    ["date", "29.02.2028", {}, ""],
    ["date", "  ", {}, ""],
    ["time", "2500", {}, NO_TIME],
    ["time", "12:75", {}, NO_TIME],
    ["time", "12ч", {}, "Введите время в виде ЧЧ:ММ."],
    ["datetime-local", "31.02.2026 10:00", {}, NO_DAY],
    ["datetime-local", "28.02.2026 25:00", {}, NO_TIME],
    ["datetime-local", "31.12.2026", {}, "Введите дату и время в виде ДД.ММ.ГГГГ ЧЧ:ММ."],
  ])("%s «%s» with limits %j is refused with %j", (type, text, limits, problem) => {
    expect(typedProblem(type, text, { now, ...limits })).toBe(problem);
  });

  test.each([
    ["date", "2026-12-31", "31.12.2026"],
    ["time", "08:29", "08:29"],
    ["datetime-local", "2026-12-31T08:29", "31.12.2026 08:29"],
    ["date", "", ""],
  ])("%s %s shows as «%s», and reads back", (type, value, shown) => {
    expect(shownValue(type, value)).toBe(shown);
    if (value) expect(typedValue(type, shown)).toBe(value);
  });
});

describe("the quick window's time as typed", () => {
  test.each([
    ["ab12:3x", "12:3"],
    ["123456", "12345"],
    ["830", "83:0"],
    ["0830", "08:30"],
    ["8:30", "8:30"],
    ["12", "12"],
    ["12:345", "12:34"],
    ["", ""],
  ])("%j reads %j", (typed, shown) => expect(quickTimeText(typed)).toBe(shown));
});
