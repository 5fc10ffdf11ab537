import { describe, expect, test } from "vitest";
import {
  answerAction,
  bannerActions,
  bannerContent,
  bannerKind,
  bannerReaction,
  findNoticeTarget,
  isOverdueNotice,
  queueSample,
  noticeRoute,
  ringingKey,
  ringingReminders,
  snoozeNotice,
  testSample,
  visibleArgs,
} from "./banner.js";
import { at, board, deepFreeze, details, task, workspace } from "./testkit.js";

const options = { mode: "kest", sound: true, private: false };
const notice = (event, fields = {}) => ({
  look: null,
  options,
  theme: "dark",
  minute: "2025-03-14T12:00",
  event,
  count: 1,
  ...fields,
});

describe("bannerContent", () => {
  test.each([
    [
      "a workspace reminder",
      notice({ id: "r1", board: null, title: "Позвонить маме", at: "2025-03-14T12:00" }),
      { title: "Позвонить маме", repeat: 600, worried: false, source: { id: "r1" } },
    ],
    [
      "an overdue workspace reminder",
      notice({ id: "r1", board: null, title: "Витамины", at: "2025-03-14T09:00" }),
      { title: "Витамины", worried: true },
    ],
    [
      "a task due today with time",
      notice({
        id: "t",
        board: "b",
        title: "Отчёт",
        at: "2025-03-14T12:00",
        due: "2025-03-14",
        time: "12:30",
        boardName: "Работа",
      }),
      { title: "Отчёт", subtitle: "Работа · Сегодня · 12:30", worried: false },
    ],
    [
      "a task due yesterday without time",
      notice({
        id: "t",
        board: "b",
        title: "Отчёт",
        at: "2025-03-13T09:00",
        due: "2025-03-13",
        time: "",
        boardName: "Работа",
      }),
      { subtitle: "Работа · Вчера", worried: true },
    ],
    [
      "hidden text",
      notice({ id: "t", board: "b", at: "2025-03-14T12:00" }, { options: { ...options, private: true } }),
      { title: "Новое напоминание", subtitle: "Подробности в Sorvik" },
    ],
    [
      "several due",
      notice(null, { count: 3 }),
      { title: "Напоминания · 3", subtitle: "Откройте список, чтобы посмотреть все", source: null, worried: false },
    ],
    [
      "a counter three days ahead",
      notice({ id: "counter/c1/3", board: null, title: "За 3 дня · Отпуск", at: "2025-03-14T09:00" }),
      { title: "Отпуск", subtitle: "До события · 3 дня", celebrating: false, repeat: 600 },
    ],
    [
      "a counter on its day",
      notice({ id: "counter/c1/0", board: null, title: "Сегодня · Отпуск", at: "2025-03-14T09:00" }),
      { title: "Отпуск", subtitle: "Поздравляю! Сегодня тот самый день.", celebrating: true },
    ],
    [
      "a snoozed counter copy",
      notice({ id: "counter/c1/3/later/x", board: null, title: "За 3 дня · Отпуск", at: "2025-03-14T11:00" }),
      { title: "За 3 дня · Отпуск", worried: true },
    ],
    [
      "a calendar notice",
      notice(null, { calendar: { title: "Созвон", subtitle: "12:00 · Работа", canJoin: true } }),
      { title: "Созвон", subtitle: "12:00 · Работа", source: null, repeat: 0 },
    ],
    [
      "a focus end",
      notice(null, {
        focusEnd: true,
        focusInfo: { rest: false, key: "k", title: "Фокус завершён · 25:00", subtitle: "Отчёт" },
      }),
      { title: "Фокус завершён · 25:00", subtitle: "Отчёт", focusEnd: true, source: null, repeat: 0 },
    ],
    [
      "a focus end without info",
      notice(null, { focusEnd: true }),
      { title: "Фокус завершён", subtitle: "Можно сделать перерыв" },
    ],
  ])("%s", (_, n, expected) => {
    const sample = bannerContent(n);
    expect(sample).toMatchObject({ skin: "Мята", name: "Сорвик", theme: "dark", ...expected });
  });

  test("a reminder without a due date shows its full moment", () => {
    const sample = bannerContent(notice({ id: "r", board: null, title: "Х", at: "2025-03-14T12:00" }));
    expect(sample.subtitle).toMatch(/14 мар.* 2025.*12:00/);
  });

  test.each([
    ["due today without time, before midnight", { due: "2025-03-14", time: "" }, "2025-03-14T23:59", false],
    ["due at 12:00 at 12:01", { due: "2025-03-14", time: "12:00" }, "2025-03-14T12:01", true],
    ["no due, at equal to the minute", { at: "2025-03-14T12:00" }, "2025-03-14T12:00", false],
  ])("overdue: %s", (_, event, minute, overdue) => expect(isOverdueNotice({ event, minute })).toBe(overdue));
});

describe("banner answers", () => {
  const live = bannerContent(notice({ id: "r1", board: null, title: "Позвонить", at: "2025-03-14T12:00" }));
  const test10 = testSample({ look: null, options, theme: "dark", row: null });
  const calendar = bannerContent(
    notice(null, { calendar: { title: "Созвон", subtitle: "", canJoin: false, canDelay: true, tone: "bell" } }),
  );
  const focusWork = bannerContent(notice(null, { focusEnd: true, focusInfo: { rest: false, key: "k1" } }));
  const focusBreak = bannerContent(notice(null, { focusEnd: true, focusInfo: { rest: true, key: "k2" } }));
  const care = { ...live, source: null, care: { text: "Вода", at: 0 } };

  test.each([
    [
      "a live reminder",
      live,
      [
        ["Открыть", "open"],
        ["Через 10 мин", 10],
        ["Через час", 60],
      ],
      "Напоминание",
      undefined,
    ],
    [
      "a test sample",
      test10,
      [
        ["Открыть", "open"],
        ["Через 10 с", 10],
      ],
      "Проверка",
      undefined,
    ],
    [
      "a calendar notice",
      calendar,
      [
        ["Календарь", "open"],
        ["Через 5 мин", 5],
      ],
      "Календарь",
      undefined,
    ],
    [
      "a focus end after work",
      focusWork,
      [
        ["Перерыв", "rest"],
        ["Ещё 5 минут", "extend"],
      ],
      "Фокус",
      "happy",
    ],
    [
      "a focus end after a break",
      focusBreak,
      [
        ["Начать", "next"],
        ["Позже", "later"],
      ],
      "Фокус",
      "happy",
    ],
    [
      "a care prompt",
      care,
      [
        ["Спасибо", undefined],
        ["До завтра", "pauseCare"],
      ],
      "Забота",
      "rest",
    ],
    ["a care test", { ...care, careTest: true }, [["Спасибо", undefined]], "Пример", "rest"],
  ])("%s", (_, sample, buttons, kind, reaction) => {
    expect(bannerActions(sample).map(([label, result]) => [label, result])).toEqual(buttons);
    expect(bannerKind(sample)).toBe(kind);
    expect(bannerReaction(sample)).toBe(reaction);
  });

  test("a concealed care prompt first offers to show its text", () => {
    expect(bannerActions({ source: null, care: {} }, true)[0]).toEqual(["Показать", "reveal", true]);
  });

  test.each([
    ["closed", live, undefined, null],
    ["open a live reminder", live, "open", { open: { source: live.source } }],
    ["snooze a live reminder", live, 60, { open: { source: live.source, minutes: 60 } }],
    ["snooze a test sample", test10, 10, { again: 10 }],
    ["delay a calendar notice", calendar, 5, { open: { calendar: calendar.calendar, minutes: 5 } }],
    ["open the calendar", calendar, "open", { open: { calendar: calendar.calendar } }],
    ["a focus action", focusWork, "rest", { open: { focusEnd: true, focusKey: "k1", focusAction: "rest" } }],
    ["pause care", care, "pauseCare", { open: { care: { text: "Вода", at: 0, action: "pause" } } }],
  ])("%s", (_, sample, choice, expected) => expect(answerAction(sample, choice)).toEqual(expected));
});

describe("the popup's queue", () => {
  const real = (id) => ({ title: id, source: { id } });
  const care = (age) => ({ title: "care", source: null, care: { at: 100000 - age } });
  const testOne = { title: "test" };

  test("a care prompt comes only into an empty queue and while fresh", () => {
    expect(queueSample([], care(30000), 1, 100000)).toHaveLength(1);
    expect(queueSample([], care(30001), 1, 100000)).toEqual([]);
    const busy = [{ sample: real("a"), key: 1 }];
    expect(queueSample(busy, care(0), 2, 100000)).toBe(busy);
  });

  test("a new reminder drops queued care prompts and tests but keeps real reminders", () => {
    const queue = [
      { sample: real("a"), key: 1 },
      { sample: care(0), key: 2 },
      { sample: testOne, key: 3 },
    ];
    expect(queueSample(queue, real("b"), 4).map((e) => e.key)).toEqual([1, 4]);
  });

  test.each([
    [
      "a task reminder",
      {
        ...real("t"),
        source: { board: "b1", id: "t" },
        subtitle: "s",
        options: { sound: true, sounds: { base: "bell" } },
      },
      { visible: true, sound: true, kind: "task", sounds: { base: "bell" }, fallback: "t\ns" },
    ],
    [
      "a calendar notice",
      { title: "c", subtitle: "d", source: null, calendar: { tone: "drop" }, options: {} },
      { visible: true, sound: false, kind: "calendar", tone: "drop", fallback: "c\nd" },
    ],
    [
      "a test sample",
      { title: "x", subtitle: "y", task: { board: "b", task: "t" }, options: { sound: true } },
      { visible: true, sound: true, kind: "task", fallback: null },
    ],
    [
      "a focus end",
      { title: "f", subtitle: "g", source: null, focusEnd: true },
      { visible: true, sound: false, kind: "focus", fallback: "f\ng" },
    ],
  ])("preview_visible for %s", (_, sample, args) => expect(visibleArgs(sample)).toEqual(args));
});

describe("notice targets", () => {
  const NOW = at(2025, 3, 14, 12, 0);
  const due = task({
    id: "t1",
    name: "Отчёт",
    due: "2025-03-14",
    details: details({ time: "12:00", reminder: { minutes: 0, at: "2025-03-14T12:00" } }),
  });
  const done = task({
    id: "t2",
    col: 2,
    due: "2025-03-14",
    details: details({ reminder: { minutes: 0, at: "2025-03-14T12:00" } }),
  });
  const ws = deepFreeze(
    workspace([board({ id: "b1", items: [due, done] })], {
      reminders: [
        { id: "once", name: "Позвонить", at: "2025-03-14T12:00" },
        { id: "daily", name: "Витамины", at: "2025-03-10T09:00", repeat: { kind: "daily", step: 1, until: null } },
      ],
    }),
  );

  test.each([
    ["a one-off reminder", { board: null, id: "once", at: "2025-03-14T12:00" }, "reminder"],
    ["a series on its current occurrence", { board: null, id: "daily", at: "2025-03-14T09:00" }, "reminder"],
    ["a series on an older occurrence", { board: null, id: "daily", at: "2025-03-13T09:00" }, null],
    ["a task", { board: "b1", id: "t1", at: "2025-03-14T12:00" }, "task"],
    ["a task whose reminder moved", { board: "b1", id: "t1", at: "2025-03-14T11:00" }, null],
    ["a finished task", { board: "b1", id: "t2", at: "2025-03-14T12:00" }, null],
    ["a removed reminder", { board: null, id: "gone", at: "2025-03-14T12:00" }, null],
  ])("%s", (_, ref, kind) => {
    const found = findNoticeTarget(ws, ref, NOW);
    expect(found ? Object.keys(found)[0] : null).toBe(kind);
  });

  test("snoozing a task sets its reminder; snoozing a one-off moves it; a gone one gives nothing", () => {
    const task10 = snoozeNotice(ws, { board: "b1", id: "t1", at: "2025-03-14T12:00" }, 10, NOW);
    expect(task10.boards[0].items[0].details.reminder).toEqual({ minutes: -2, at: "2025-03-14T12:10" });
    const once = snoozeNotice(ws, { board: null, id: "once", at: "2025-03-14T12:00" }, 60, NOW);
    expect(once.reminders.filter((r) => r.id === "once")).toEqual([
      { id: "once", name: "Позвонить", at: "2025-03-14T13:00" },
    ]);
    const series = snoozeNotice(ws, { board: null, id: "daily", at: "2025-03-14T09:00" }, 10, NOW);
    expect(series.reminders.find((r) => r.id === "daily").at).toBe("2025-03-15T09:00");
    expect(series.reminders.some((r) => r.id.startsWith("daily/later/") && r.at === "2025-03-14T12:10")).toBe(true);
    expect(snoozeNotice(ws, { board: null, id: "gone", at: "x" }, 10, NOW)).toBeNull();
  });

  test("ringing: reminders at or before the minute, tasks and series included", () => {
    const list = ringingReminders(ws, NOW);
    expect(list.map((r) => r.name)).toEqual(["Витамины", "Позвонить", "Отчёт"]);
    expect(ringingKey(list)).toContain("once,2025-03-14T12:00");
    expect(ringingReminders(ws, at(2025, 3, 14, 8, 59)).map((r) => r.name)).toEqual(["Витамины"]);
  });

  // The clock moves an hour on these nights; reminders still ring by their local minute.
  test.each([
    ["spring forward", "2025-03-30T03:30", at(2025, 3, 30, 3, 30)],
    ["fall back", "2025-10-26T02:30", at(2025, 10, 26, 2, 30)],
  ])("ringing on the %s night", (_, minute, now) => {
    const one = deepFreeze(workspace([board()], { reminders: [{ id: "r", name: "Ночь", at: minute }] }));
    expect(ringingReminders(one, now).map((r) => r.name)).toEqual(["Ночь"]);
    expect(ringingReminders(one, now - 60000)).toEqual([]);
  });
});

describe("noticeRoute", () => {
  const NOW = at(2025, 3, 14, 12, 0);
  const t1 = task({
    id: "t1",
    due: "2025-03-14",
    details: details({ reminder: { minutes: 0, at: "2025-03-14T12:00" } }),
  });
  const ws = deepFreeze(
    workspace([board({ id: "b1", items: [t1] })], {
      reminders: [
        { id: "plain", name: "Позвонить", at: "2025-03-14T12:00" },
        { id: "counter/c1/3", name: "За 3 дня · Отпуск", at: "2025-03-14T09:00" },
        { id: "habit-h1/later/x", name: "Зарядка", at: "2025-03-14T11:00" },
        { id: "diary-write", name: "Дневник", at: "2025-03-14T12:00" },
        { id: "e1", name: "Купить молоко", at: "2025-03-14T12:00" },
      ],
      personal: {
        start: "board",
        days: {},
        notes: [],
        inbox: [{ id: "e1" }],
        focus: null,
        sessions: [],
        kest: null,
        counters: [{ id: "c1" }],
      },
    }),
  );
  const src = (board, id, at_) => ({ board, id, at: at_ });

  test.each([
    ["a plain reminder", { source: src(null, "plain", "2025-03-14T12:00") }, (r) => r.reminder?.id === "plain"],
    ["a counter", { source: src(null, "counter/c1/3", "2025-03-14T09:00") }, (r) => r.counter === "c1"],
    ["a habit's later copy", { source: src(null, "habit-h1/later/x", "2025-03-14T11:00") }, (r) => r.habit === "h1"],
    ["the diary", { source: src(null, "diary-write", "2025-03-14T12:00") }, (r) => r.go === "diary"],
    ["an inbox entry", { source: src(null, "e1", "2025-03-14T12:00") }, (r) => r.inbox === "e1"],
    ["a task", { source: src("b1", "t1", "2025-03-14T12:00") }, (r) => r.task?.task.id === "t1"],
    ["a test sample's task", { task: { board: "b1", task: "t1" } }, (r) => r.task?.task.id === "t1"],
    [
      "a changed reminder",
      { source: src(null, "plain", "2025-03-14T11:00") },
      (r) => r.go === "reminders" && r.text === "Напоминание уже изменено или снято.",
    ],
    [
      "a snooze",
      { source: src(null, "plain", "2025-03-14T12:00"), minutes: 10 },
      (r) => r.commit.reminders.some((x) => x.id === "plain" && x.at === "2025-03-14T12:10"),
    ],
    [
      "a snooze of a gone one",
      { source: src(null, "gone", "x"), minutes: 60 },
      (r) => r.text === "Напоминание уже изменено или снято.",
    ],
    [
      "a focus action with the current key",
      { focusEnd: true, focusKey: "k", focusAction: "rest" },
      (r) => r.focus === "rest",
    ],
    ["a focus action from an old banner", { focusEnd: true, focusKey: "old", focusAction: "rest" }, (r) => r === null],
    ["a focus banner opened", { focusEnd: true }, (r) => r.go === "focus"],
    [
      "a calendar notice goes to its meeting",
      { calendar: { day: "2025-03-15" } },
      (r) => r.calendar.day === "2025-03-15" && r.join === false,
    ],
    [
      "joining a calendar notice's meeting",
      { calendar: { day: "2025-03-15" }, join: true },
      (r) => r.calendar.day === "2025-03-15" && r.join === true,
    ],
  ])("%s", (_, action, check) => expect(check(noticeRoute(ws, action, "k", NOW))).toBe(true));
});
