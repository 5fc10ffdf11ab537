import { describe, expect, test } from "vitest";
import {
  focusBannerInfo,
  focusPhase,
  focusSnapshot,
  intervalsValid,
  saveIntervals,
  secondTickDelay,
  setTimerMode,
  timerClockText,
  timerLine,
  timerStateText,
} from "./focus.js";
import { at, board, deepFreeze, task, workspace } from "./testkit.js";

const T0 = at(2025, 3, 14, 10);
const work = (fields = {}) => ({ run: "r", mode: "work", limit: 1500, since: T0, elapsed: 0, ...fields });
const brk = (fields = {}) => ({ run: "b", mode: "break", limit: 300, since: T0, elapsed: 0, ...fields });
const watch = (fields = {}) => ({ run: "w", mode: "watch", since: T0, elapsed: 0, ...fields });

describe("timer texts", () => {
  test.each([
    ["no timer", null, "Фокус", 0],
    ["running work", work(), "Фокус", 1],
    ["running break", brk(), "Перерыв", 1],
    ["running stopwatch", watch(), "Секундомер", 1],
    ["paused", work({ since: 0, elapsed: 60 }), "На паузе", 2],
    ["ready work", work({ since: 0, elapsed: 1500, ready: true }), "Фокус завершён", 3],
    ["ready stopwatch", watch({ since: 0, elapsed: 70, ready: true }), "Фокус завершён", 3],
    ["ready break", brk({ since: 0, elapsed: 300, ready: true }), "Возвращаемся?", 4],
    ["under review", work({ review: T0 + 5000 }), "Проверьте время", 5],
  ])("%s", (_, timer, text, phase) => {
    expect(timerStateText(timer)).toBe(text);
    expect(focusPhase(timer)).toBe(phase);
  });

  test.each([
    ["a break says its state and its title", brk(), "Перерыв", "Перерыв · Перерыв"],
    ["work on a task", work(), "Отчёт", "Фокус · Отчёт"],
    ["no task", null, "Без задачи", "Фокус · Без задачи"],
    ["no title", work(), "", "Фокус"],
  ])("the state line: %s", (_, timer, title, text) => expect(timerLine(timer, title)).toBe(text));

  test.each([
    ["no timer, 25 min idle", { timer: null, idle: 1500 }, T0, "25:00"],
    ["no timer, stopwatch idle", { timer: null, idle: 0 }, T0, "00:00"],
    ["countdown after 61 s", { timer: work(), idle: 1500 }, T0 + 61000, "23:59"],
    ["countdown read long after its end", { timer: work(), idle: 1500 }, T0 + 3 * 3600000, "00:00"],
    ["stopwatch over an hour", { timer: watch({ elapsed: 3590 }), idle: 0 }, T0 + 10000, "01:00:00"],
    [
      "ready shows the elapsed time",
      { timer: work({ since: 0, elapsed: 1500, ready: true }), idle: 1500 },
      T0,
      "25:00",
    ],
    ["under review", { timer: work({ review: T0 }), idle: 1500 }, T0, "Проверить"],
    ["paused", { timer: work({ since: 0, elapsed: 59 }), idle: 1500 }, T0, "24:01"],
  ])("%s", (_, snapshot, now, text) => expect(timerClockText(snapshot, now)).toBe(text));

  // A countdown that runs over the clock change counts real seconds in either zone.
  test.each([
    ["spring forward", at(2025, 3, 30, 1, 50), "05:00"],
    ["fall back", at(2025, 10, 26, 2, 50), "05:00"],
  ])("over the %s night", (_, since, text) => {
    expect(timerClockText({ timer: work({ since }), idle: 1500 }, since + 20 * 60000)).toBe(text);
  });

  test("the second tick lands just after each whole second of the segment", () => {
    expect(secondTickDelay(T0, T0)).toBe(1002);
    expect(secondTickDelay(T0, T0 + 2300)).toBe(702);
    expect(secondTickDelay(T0 + 500, T0)).toBe(502);
  });
});

describe("snapshot and banner info", () => {
  const t = task({ id: "t1", name: "Отчёт" });
  const ws = (personal = {}, design = {}) =>
    deepFreeze(
      workspace([board({ id: "b1", items: [t] })], {
        personal: {
          start: "board",
          days: {},
          notes: [],
          inbox: [],
          focus: { board: "b1", task: "t1" },
          sessions: [],
          kest: null,
          ...personal,
        },
        design: { intro: "done", ...design },
      }),
    );

  test.each([
    ["the task's name", {}, "Отчёт"],
    ["a break", { timer: brk() }, "Перерыв"],
    ["a missing task", { focus: { board: "b1", task: "gone" } }, "Задача недоступна"],
    ["no task", { focus: null }, "Без задачи"],
  ])("title: %s", (_, personal, title) => expect(focusSnapshot(ws(personal)).title).toBe(title));

  test("idle and break minutes follow the intervals and the cycle", () => {
    expect(focusSnapshot(ws()).idle).toBe(1500);
    expect(focusSnapshot(ws({ intervals: { mode: "watch", work: 25, short: 5, long: 15, every: 4 } })).idle).toBe(0);
    const ready = { timer: work({ since: 0, elapsed: 1500, ready: true }) };
    expect(focusSnapshot(ws({ ...ready, cycle: 2 })).minutes).toBe(5);
    expect(focusSnapshot(ws({ ...ready, cycle: 3 })).minutes).toBe(15);
  });

  test.each([
    [
      "after work with a task",
      { timer: work({ since: 0, elapsed: 1500, ready: true }) },
      {},
      { rest: false, title: "Фокус завершён · 25:00", subtitle: "Отчёт" },
    ],
    [
      "after work with hidden text",
      { timer: work({ since: 0, elapsed: 1500, ready: true }) },
      { alerts: { private: true } },
      { rest: false, title: "Фокус завершён · 25:00", subtitle: "Время отдохнуть · 5 мин" },
    ],
    [
      "after work without a task",
      { focus: null, cycle: 3, timer: work({ since: 0, elapsed: 1500, ready: true }) },
      {},
      { rest: false, title: "Фокус завершён · 25:00", subtitle: "Время отдохнуть · 15 мин" },
    ],
    [
      "after a break",
      { timer: brk({ since: 0, elapsed: 300, ready: true }) },
      {},
      { rest: true, title: "Возвращаемся?", subtitle: "Перерыв окончен · 05:00" },
    ],
  ])("%s", (_, personal, design, expected) => {
    const info = focusBannerInfo(ws(personal, design));
    expect(info).toMatchObject(expected);
    expect(JSON.parse(info.key)).toEqual([personal.timer.run, personal.timer.elapsed, personal.timer.limit]);
  });
});

describe("intervals", () => {
  const good = { work: "25", short: "5", long: "15", every: "4" };
  test.each([
    ["the defaults", good, true],
    ["work 240", { ...good, work: "240" }, true],
    ["work 241", { ...good, work: "241" }, false],
    ["work 0", { ...good, work: "0" }, false],
    ["a fraction", { ...good, work: "2.5" }, false],
    ["an empty field", { ...good, long: "" }, false],
    ["13 sessions", { ...good, every: "13" }, false],
    ["a 120-minute break", { ...good, short: "120" }, true],
  ])("%s", (_, fields, valid) => expect(intervalsValid(fields)).toBe(valid));

  test("a new cycle length starts the cycle over; the same keeps it", () => {
    const p = deepFreeze({ cycle: 2, intervals: { mode: "watch", work: 25, short: 5, long: 15, every: 4 } });
    expect(saveIntervals(p, { ...good, every: "3" })).toMatchObject({
      cycle: 0,
      intervals: { mode: "watch", every: 3 },
    });
    expect(saveIntervals(p, { ...good, work: "50" })).toMatchObject({ cycle: 2, intervals: { work: 50, every: 4 } });
  });

  test("the mode changes only without a timer", () => {
    const p = deepFreeze({ sessions: [] });
    expect(setTimerMode(p, "watch").intervals.mode).toBe("watch");
    const paused = deepFreeze({ timer: work({ since: 0, elapsed: 5 }) });
    expect(setTimerMode(paused, "watch")).toBe(paused);
  });
});
