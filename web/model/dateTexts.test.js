import { describe, expect, test } from "vitest";
import {
  dayMonth,
  fullDay,
  longDate,
  formatMoment,
  monthTitle,
  numericDayMonth,
  shortDay,
  weekdayDate,
  weekdayName,
} from "./dateTexts.js";
import { dayLabel } from "./search.js";
import { fullDay as reportDay } from "./stats.js";

const intl = (options, day) =>
  new Intl.DateTimeFormat("ru-RU", options).format(
    new Date(Number(day.slice(0, 4)), Number(day.slice(5, 7)) - 1, Number(day.slice(8, 10)), 12),
  );

describe("Russian date texts", () => {
  test.each([
    ["longDate", longDate, "2026-12-30", "30 декабря 2026 г."],
    ["longDate of a leap day", longDate, "2024-02-29", "29 февраля 2024 г."],
    ["dayMonth", dayMonth, "2026-05-03", "3 мая"],
    ["shortDay", (d) => shortDay(d), "2027-01-03", "3 янв."],
    ["shortDay with the year", (d) => shortDay(d, true), "2026-09-01", "1 сент. 2026"],
    ["fullDay", fullDay, "2026-12-31", "31.12.2026"],
    ["numericDayMonth", numericDayMonth, "2026-03-05", "05.03"],
    ["weekdayName", weekdayName, "2026-12-30", "Среда"],
    ["monthTitle", monthTitle, "2026-12-30", "Декабрь 2026"],
    ["weekdayDate this year", (d) => weekdayDate(d, "2026-01-01"), "2026-12-30", "Среда, 30 декабря"],
    ["weekdayDate another year", (d) => weekdayDate(d, "2025-12-31"), "2026-01-02", "Пятница, 2 января 2026"],
    ["a text that is no day", longDate, "2026-02-30", "2026-02-30"],
  ])("%s", (_, fn, day, text) => {
    expect(fn(day)).toBe(text);
  });

  test("the long and short forms read as the ru-RU locale writes them, every month", () => {
    for (let m = 1; m <= 12; m += 1) {
      const day = `2026-${String(m).padStart(2, "0")}-07`;
      expect(longDate(day)).toBe(intl({ day: "numeric", month: "long", year: "numeric" }, day));
      expect(shortDay(day)).toBe(intl({ day: "numeric", month: "short" }, day));
      expect(monthTitle(day).toLowerCase()).toBe(intl({ month: "long", year: "numeric" }, day).replace(/\s*г\.$/, ""));
    }
  });

  test("a moment is the short date with its year and the time", () => {
    expect(formatMoment("2026-12-31T08:14")).toBe("31 дек. 2026 г., 08:14");
    expect(formatMoment(new Date(2026, 11, 31, 13, 45).getTime())).toBe("31 дек. 2026 г., 13:45");
    expect(formatMoment("не время")).toBe("не время");
    // Berlin's clocks skip from 02:00 to 03:00 that night; a reminder stored for 02:30 reads as such.
    expect(formatMoment("2027-03-28T02:30")).toBe("28 мар. 2027 г., 02:30");
  });

  test("one name gives one text: the report's full day and the due label use the shared forms", () => {
    expect(reportDay("2026-12-31")).toBe(fullDay("2026-12-31"));
    expect(dayLabel("2027-03-05", { today: "2026-12-31", tomorrow: "2027-01-01", yesterday: "2026-12-30" })).toBe(
      "5 мар",
    );
  });
});
