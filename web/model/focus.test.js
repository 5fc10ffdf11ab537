import { describe, expect, test } from "vitest";
import {
  applyReview,
  bankSegment,
  breakMinutes,
  clockText,
  dayRange,
  elapsedNow,
  focusReport,
  formatClock,
  markReview,
  startTimer,
  stopTimer,
  timerAction,
  timerDeadline,
} from "./focus.js";
import { at, deepFreeze } from "./testkit.js";

const T0 = at(2025, 3, 14, 10);
const MIN = 60000;
const ref = { board: "b1", task: "t1" };
const personal = (fields = {}) =>
  deepFreeze({ start: "board", days: {}, notes: [], inbox: [], focus: ref, sessions: [], kest: null, ...fields });
const work = (fields = {}) => ({ run: "run1", mode: "work", limit: 1500, since: T0, elapsed: 0, ...fields });
const brk = (fields = {}) => ({ run: "run2", mode: "break", limit: 300, since: T0, elapsed: 0, ...fields });
const watch = (fields = {}) => ({ run: "run3", mode: "watch", since: T0, elapsed: 0, ...fields });

describe("timerAction", () => {
  const now = T0 + 10 * MIN;
  const rows = [
    [
      "none",
      "start",
      personal(),
      (p) => p.timer.mode === "work" && p.timer.limit === 1500 && p.timer.since === now && p.focus === ref,
    ],
    ["none", "pause", personal(), "same"],
    ["under review", "finish", personal({ timer: work({ review: now }) }), "same"],
    ["under review", "cancel", personal({ timer: work({ review: now }) }), "same"],
    [
      "running",
      "cancel",
      personal({
        timer: work(),
        cycle: 2,
        sessions: [
          { id: "s1", run: "run1", task: ref, started: T0 - MIN, seconds: 30 },
          { id: "s2", run: "old", task: null, started: 0, seconds: 5 },
        ],
      }),
      (p) => p.timer === undefined && p.cycle === 2 && p.sessions.map((s) => s.id).join() === "s2",
    ],
    ["ready", "cancel", personal({ timer: work({ since: 0, elapsed: 1500, ready: true }) }), "same"],
    [
      "running",
      "finish",
      personal({ timer: work() }),
      (p) => p.timer.ready && p.timer.since === 0 && p.timer.elapsed === 600 && p.sessions.length === 1,
    ],
    ["ready", "finish", personal({ timer: work({ since: 0, elapsed: 1500, ready: true }) }), "same"],
    [
      "ready work",
      "later",
      personal({ timer: work({ since: 0, elapsed: 1500, ready: true }), cycle: 1 }),
      (p) => p.timer === undefined && p.cycle === 2,
    ],
    [
      "ready break",
      "next",
      personal({ timer: brk({ since: 0, elapsed: 300, ready: true }), cycle: 1 }),
      (p) =>
        p.timer.mode === "work" && p.timer.since === now && p.timer.run !== "run2" && p.cycle === 1 && p.focus === ref,
    ],
    ["ready work", "next", personal({ timer: work({ since: 0, elapsed: 1500, ready: true }) }), "same"],
    [
      "ready work",
      "rest",
      personal({ timer: work({ since: 0, elapsed: 1500, ready: true }), cycle: 0 }),
      (p) => p.timer.mode === "break" && p.timer.limit === 300 && p.timer.since === now && p.cycle === 1,
    ],
    [
      "ready fourth work",
      "rest",
      personal({ timer: work({ since: 0, elapsed: 1500, ready: true }), cycle: 3 }),
      (p) => p.timer.limit === 900 && p.cycle === 0,
    ],
    [
      "ready stopwatch",
      "rest",
      personal({ timer: watch({ since: 0, elapsed: 700, ready: true }) }),
      (p) => p.timer.mode === "break",
    ],
    ["ready break", "rest", personal({ timer: brk({ since: 0, elapsed: 300, ready: true }) }), "same"],
    [
      "ready work",
      "extend",
      personal({ timer: work({ since: 0, elapsed: 1500, ready: true }) }),
      (p) =>
        p.timer.limit === 1800 &&
        p.timer.elapsed === 1500 &&
        p.timer.since === now &&
        p.timer.run === "run1" &&
        !("ready" in p.timer),
    ],
    ["ready break", "extend", personal({ timer: brk({ since: 0, elapsed: 300, ready: true }) }), "same"],
    [
      "running",
      "pause",
      personal({ timer: work() }),
      (p) => p.timer.since === 0 && p.timer.elapsed === 600 && !p.timer.ready,
    ],
    [
      "running at its end",
      "pause",
      personal({ timer: work({ since: T0 - 30 * MIN }) }),
      (p) => p.timer.ready && p.timer.elapsed === 1500,
    ],
    ["paused", "pause", personal({ timer: work({ since: 0, elapsed: 100 }) }), "same"],
    [
      "paused",
      "resume",
      personal({ timer: work({ since: 0, elapsed: 100 }) }),
      (p) => p.timer.since === now && p.timer.elapsed === 100,
    ],
    ["running", "resume", personal({ timer: work() }), "same"],
    ["running", "later", personal({ timer: work() }), "same"],
    ["running", "bogus", personal({ timer: work() }), "same"],
  ];
  test.each(rows)("%s + %s", (_, action, p, check) => {
    const next = timerAction(p, action, now);
    if (check === "same") expect(next).toBe(p);
    else expect(check(next)).toBe(true);
  });
});

describe("timer arithmetic", () => {
  test("a 25-minute timer paused after 10 minutes and run to its end keeps one run and two sessions", () => {
    let p = startTimer(personal(), ref, T0);
    p = timerAction(p, "pause", T0 + 10 * MIN);
    p = timerAction(p, "resume", T0 + 20 * MIN);
    p = markReadyAt(p, T0 + 40 * MIN);
    expect(p.sessions.map((s) => s.seconds)).toEqual([600, 900]);
    expect(new Set(p.sessions.map((s) => s.run)).size).toBe(1);
    expect(p.sessions[0].run).toBe(p.timer.run);
    const cancelled = timerAction(
      timerAction(startTimer(personal(), ref, T0), "pause", T0 + MIN),
      "cancel",
      T0 + 2 * MIN,
    );
    expect(cancelled.sessions).toEqual([]);
  });

  function markReadyAt(p, now) {
    return stopTimer(p, true, now);
  }

  test("elapsedNow is capped for countdowns, not for a stopwatch", () => {
    expect(elapsedNow(personal({ timer: work() }), T0 + 5 * 3600000)).toBe(1500);
    expect(elapsedNow(personal({ timer: watch() }), T0 + 5 * 3600000)).toBe(18000);
    expect(elapsedNow(personal({ timer: work({ since: T0 + MIN }) }), T0)).toBe(0);
    expect(elapsedNow(personal(), T0)).toBe(0);
  });

  test("the deadline and the clock", () => {
    expect(timerDeadline(work({ elapsed: 100 }))).toBe(T0 + 1400 * 1000);
    expect(timerDeadline(watch())).toBe(0);
    expect(timerDeadline(work({ since: 0 }))).toBe(0);
    expect([formatClock(59), formatClock(3600), formatClock(3725)]).toEqual(["00:59", "01:00:00", "01:02:05"]);
    expect(clockText(work(), T0 + 61000)).toBe("23:59");
    expect(clockText(watch(), T0 + 61000)).toBe("01:01");
    expect(clockText(undefined, T0)).toBe("25:00");
  });

  test("breaks bank no sessions; long break after the fourth work session", () => {
    expect(bankSegment(personal({ timer: brk() }), T0 + MIN).sessions).toEqual([]);
    expect(breakMinutes(personal({ timer: work({ elapsed: 1500, since: 0 }), cycle: 3 }))).toBe(15);
    expect(breakMinutes(personal({ timer: work({ elapsed: 1500, since: 0 }), cycle: 1 }))).toBe(5);
    const watchStart = startTimer(
      personal({ intervals: { mode: "watch", work: 25, short: 5, long: 15, every: 4 } }),
      null,
      T0,
    );
    expect(watchStart.timer).toMatchObject({ mode: "watch", since: T0, elapsed: 0 });
    expect("limit" in watchStart.timer).toBe(false);
    expect(watchStart.focus).toBeNull();
  });

  test.each([
    [600, (p) => p.timer.elapsed === 600 && p.timer.since === 0 && !p.timer.ready && p.sessions.length === 1],
    [0, (p) => p.timer.elapsed === 0 && p.timer.since === 0 && p.sessions.length === 0],
    [1500, (p) => p.timer.ready === true],
    [1501, "same"],
    [-1, "same"],
    [2.5, "same"],
  ])("applyReview(%d)", (seconds, check) => {
    const p = deepFreeze(markReview(personal({ timer: work() }), T0 + 40 * MIN));
    const next = applyReview(p, seconds, T0 + 50 * MIN);
    if (check === "same") expect(next).toBe(p);
    else {
      expect(check(next)).toBe(true);
      expect(next.timer.review).toBeUndefined();
    }
  });
});

describe("focusReport", () => {
  const s = (id, started, seconds, task = ref, run = id) => ({ id, run, task, started, seconds });

  test("a session across midnight counts only its part inside the day", () => {
    const p = personal({ sessions: [s("a", at(2025, 3, 13, 23, 50), 20 * 60)] });
    expect(focusReport(p, "2025-03-14", at(2025, 3, 15)).minutes).toBe(10);
    expect(focusReport(p, "2025-03-13", at(2025, 3, 15)).minutes).toBe(10);
  });

  test("rows per task, distinct runs, the running segment and the board filter", () => {
    const other = { board: "b2", task: "t9" };
    const p = personal({
      sessions: [
        s("a", at(2025, 3, 14, 9), 600, ref, "r1"),
        s("b", at(2025, 3, 14, 9, 20), 300, ref, "r1"),
        s("c", at(2025, 3, 14, 11), 1200, other),
        s("d", at(2025, 3, 14, 8), 120, null),
      ],
      timer: work({ run: undefined, since: at(2025, 3, 14, 12), elapsed: 0 }),
    });
    const report = focusReport(p, "2025-03-14", at(2025, 3, 14, 12, 5));
    expect(report.minutes).toBe(10 + 5 + 20 + 2 + 5);
    expect(report.count).toBe(4);
    expect(report.rows.map((r) => [r.task?.board ?? "", r.ms / MIN, r.runs])).toEqual([
      ["b1", 20, 2],
      ["b2", 20, 1],
      ["", 2, 1],
    ]);
    const board = focusReport(p, "2025-03-14", at(2025, 3, 14, 12, 5), false, "b2");
    expect([board.minutes, board.count]).toEqual([20, 1]);
  });

  test("dayRange of a week runs Monday to Monday", () => {
    const { start, end } = dayRange("2025-03-30", true);
    expect([start, end]).toEqual([at(2025, 3, 24, 0), at(2025, 3, 31, 0)]);
    expect(dayRange("2025-03-30").end - dayRange("2025-03-30").start).toBe(
      new Date(2025, 2, 31).getTime() - new Date(2025, 2, 30).getTime(),
    );
  });
});
