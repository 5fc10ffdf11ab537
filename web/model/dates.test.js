import { describe, expect, test } from "vitest";
import {
  addDays,
  addMonths,
  dayDiff,
  isFutureMinute,
  isDay,
  monthGrid,
  nowMinute,
  shiftDay,
  weekdayOf,
} from "./dates.js";
import { formatMoment } from "./dateTexts.js";
import { at } from "./testkit.js";

describe("days", () => {
  test.each([
    ["2024-02-29", true],
    ["2023-02-29", false],
    ["0000-01-01", false],
    ["2024-2-29", false],
    ["2024-13-01", false],
    ["2024-04-31", false],
    ["9999-12-31", true],
    [undefined, false],
  ])("isDay(%s) = %s", (text, ok) => expect(isDay(text)).toBe(ok));

  test.each([
    ["2025-03-29", 1, "2025-03-30"], // daylight saving starts in Berlin that night
    ["2025-03-30", 1, "2025-03-31"],
    ["2025-10-26", -1, "2025-10-25"],
    ["2024-12-31", 1, "2025-01-01"],
    ["2024-03-01", -1, "2024-02-29"],
    ["nonsense", 1, ""],
  ])("shiftDay(%s, %i) = %s", (day, n, expected) => expect(shiftDay(day, n)).toBe(expected));

  test("addDays counts from the local day of its base", () => {
    expect(addDays(0, at(2025, 3, 30, 0, 30))).toBe("2025-03-30");
    expect(addDays(1, at(2025, 3, 29, 23, 59))).toBe("2025-03-30");
    expect(addDays(-1, at(2025, 1, 1, 0, 0))).toBe("2024-12-31");
  });

  test.each([
    ["2025-01-31", 1, "2025-02-28"],
    ["2024-01-31", 1, "2024-02-29"],
    ["2025-03-31", 1, "2025-04-30"],
    ["2025-01-15", -1, "2024-12-15"],
    ["2024-02-29", 12, "2025-02-28"],
  ])("addMonths(%s, %i) = %s", (day, n, expected) => expect(addMonths(day, n)).toBe(expected));

  test.each([
    ["2024-01-01", 0],
    ["2024-01-06", 5],
    ["2024-01-07", 6],
    ["2025-03-14", 4],
  ])("weekdayOf(%s) = %i", (day, weekday) => expect(weekdayOf(day)).toBe(weekday));

  test("dayDiff counts whole calendar days across a clock change", () => {
    expect(dayDiff("2025-03-29", "2025-04-02")).toBe(4);
    expect(dayDiff("2025-11-01", "2025-10-25")).toBe(-7);
  });

  test.each([
    ["2025-02-10", 35, "2025-01-27"], // February 2025 starts on Saturday: five weeks
    ["2026-02-01", 35, "2026-01-26"],
    ["2025-03-05", 42, "2025-02-24"], // March 2025 starts on Saturday and has 31 days: six weeks
    ["2021-02-15", 35, "2021-02-01"], // starts on Monday, 28 days: still five weeks
  ])("monthGrid(%s) has %i days from %s", (day, length, first) => {
    const grid = monthGrid(day);
    expect(grid.length).toBe(length);
    expect(grid[0]).toBe(first);
    expect(weekdayOf(grid[0])).toBe(0);
  });
});

describe("minutes", () => {
  test("nowMinute writes the local minute", () => {
    expect(nowMinute(at(2025, 3, 5, 9, 7))).toBe("2025-03-05T09:07");
  });

  test.each([
    ["2025-03-05T10:31", true],
    ["2025-03-05T10:30", false],
    ["2025-03-05T10:29", false],
    ["2025-03-05T24:00", false],
    ["2025-03-05 10:31", false],
    ["2025-03-5T10:31", false],
  ])("isFutureMinute(%s) at 10:30:20 = %s", (text, ok) => {
    expect(isFutureMinute(text, at(2025, 3, 5, 10, 30) + 20000)).toBe(ok);
  });

  test("formatMoment writes the day, short month, year and time", () => {
    const text = formatMoment("2025-05-05T09:03");
    expect(text).toContain("5 мая 2025");
    expect(text).toContain("09:03");
  });
});
