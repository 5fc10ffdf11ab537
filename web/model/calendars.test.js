import { describe, expect, it, vi } from "vitest";
import {
  CalendarFeeds,
  buildNotice,
  defaultRules,
  dueNotices,
  exampleTimes,
  groupMeetings,
  meetingLink,
  newFeedColor,
  noticeKey,
  ruleSummary,
} from "./calendars.js";

const MIN = 60000;
const NOW = new Date(2026, 2, 10, 13, 50).getTime();
const meeting = (fields) => ({
  uid: "m",
  title: "Созвон",
  place: "",
  description: "",
  day: "2026-03-10",
  firstDay: "2026-03-10",
  time: "14:00",
  end: "15:00",
  start: NOW + 10 * MIN,
  ...fields,
});
const row = (fields) => ({
  id: 1,
  name: "Работа",
  color: "#608dff",
  provider: "google",
  visible: true,
  busy: false,
  meetings: [meeting()],
  month: "2026-03",
  today: "2026-03-10",
  ...fields,
});
const rules = (general, feeds = {}) => ({
  sync: 15,
  general: { enabled: true, offsets: [10], allDay: "", ...general },
  feeds,
});

describe("due notices", () => {
  const cases = [
    [
      "offsets 30 and 10 with 10 minutes left give the 10-minute notice only",
      [row()],
      rules({ offsets: [30, 10] }),
      {},
      NOW,
      [NOW],
    ],
    ["a notice more than two minutes late is dropped", [row()], rules({ offsets: [13] }), {}, NOW, []],
    [
      "a notice already sent is not due again",
      [row()],
      rules({}),
      { [noticeKey(1, meeting())]: { sent: NOW } },
      NOW,
      [],
    ],
    [
      "a snooze brings the notice back",
      [row()],
      rules({ offsets: [20] }),
      { [noticeKey(1, meeting())]: { sent: NOW - 10 * MIN, later: NOW - MIN } },
      NOW,
      [NOW - MIN],
    ],
    [
      "a hidden feed and a busy feed are quiet",
      [row({ visible: false }), row({ id: 2, busy: true })],
      rules({}),
      {},
      NOW,
      [],
    ],
    [
      "a feed's own rule that is off wins",
      [row()],
      rules({}, { 1: { rule: { enabled: false, offsets: [10], allDay: "" } } }),
      {},
      NOW,
      [],
    ],
    [
      "a meeting more than a day ahead waits",
      [row({ meetings: [meeting({ start: NOW + 1441 * MIN })] })],
      rules({ offsets: [1441] }),
      {},
      NOW,
      [],
    ],
    [
      "an all-day event notices on its first day only",
      [
        row({
          meetings: [
            meeting({ time: "", end: "", start: new Date(2026, 2, 10).getTime() }),
            meeting({ uid: "n", time: "", end: "", day: "2026-03-10", firstDay: "2026-03-09" }),
          ],
        }),
      ],
      rules({ allDay: "13:49" }),
      {},
      NOW,
      [NOW - MIN],
    ],
    [
      "an all-day event without an all-day time is quiet",
      [row({ meetings: [meeting({ time: "", end: "" })] })],
      rules({}),
      {},
      NOW,
      [],
    ],
  ];
  it.each(cases)("%s", (_name, rows, r, history, now, expected) => {
    expect(dueNotices(rows, r, history, now).map((n) => n.at)).toEqual(expected);
  });

  it("sorts by the meeting start", () => {
    const rows = [
      row({ meetings: [meeting({ uid: "b", start: NOW + 20 * MIN }), meeting({ uid: "a", start: NOW + 5 * MIN })] }),
    ];
    expect(dueNotices(rows, rules({ offsets: [20, 5] }), {}, NOW).map((n) => n.meeting.uid)).toEqual(["a", "b"]);
  });
});

describe("meeting links", () => {
  it.each([
    ["https://meet.google.com/abc-defg-hij", "https://meet.google.com/abc-defg-hij"],
    ["Ссылка: https://us02web.zoom.us/j/123456?pwd=x.", "https://us02web.zoom.us/j/123456?pwd=x"],
    [
      "(https://teams.microsoft.com/l/meetup-join/19%3ameeting)",
      "https://teams.microsoft.com/l/meetup-join/19%3ameeting",
    ],
    ["https://teams.live.com/meet/9876", "https://teams.live.com/meet/9876"],
    ["https://teams.example.com/meet/1 https://meet.google.com/abc-defg-hij", "https://meet.google.com/abc-defg-hij"],
    ["http://meet.google.com/abc-defg-hij", ""],
    ["https://user@zoom.us/j/1", ""],
    ["https://zoom.us:8443/j/1", ""],
    ["https://zoom.us/webinar/1", ""],
    ["https://meet.google.com/abcd-efg-hij", ""],
    ["https://evilzoom.us/j/1", ""],
  ])("%s → %j", (description, expected) => {
    expect(meetingLink({ place: "", description })).toBe(expected);
  });
});

describe("rule texts and choices", () => {
  it.each([
    [{ enabled: false, offsets: [10], allDay: "" }, "Оповещения выключены"],
    [{ enabled: true, offsets: [], allDay: "" }, "Оповещения выключены"],
    [{ enabled: true, offsets: [30, 10], allDay: "09:00" }, "За 30, 10 мин · На весь день · 09:00"],
  ])("summary of %j", (rule, text) => expect(ruleSummary(rule)).toBe(text));

  it("a new feed takes the first free colour, else cycles", () => {
    expect(newFeedColor([{ color: "#608dff" }])).toBe("#ef7755");
    const all = ["#608dff", "#ef7755", "#26bf94", "#9a83ff", "#eda333", "#608dff"].map((color) => ({ color }));
    expect(newFeedColor(all)).toBe("#ef7755");
  });

  it("the 14:00 example names the day before", () => {
    expect(exampleTimes([10, 1440, 60])).toEqual(["накануне 14:00", "13:00", "13:50"]);
  });
});

describe("building a notice", () => {
  const due = {
    feed: row(),
    meeting: meeting({ place: "https://meet.google.com/abc-defg-hij" }),
    rule: { enabled: true, offsets: [10], tone: "custom" },
    key: "k",
    until: NOW + 10 * MIN,
  };
  it("says when and where, and may be joined and delayed", () => {
    const n = buildNotice(due, { mode: "kest", private: false }, false, NOW);
    expect(n).toMatchObject({
      title: "Созвон",
      text: "Через 10 мин · 14:00 · Работа",
      inside: false,
      tone: undefined,
      reference: { feed: 1, day: "2026-03-10", key: "k", canJoin: true, canDelay: true },
    });
  });
  it.each([
    [
      "private notices hide the meeting",
      { mode: "kest", private: true },
      NOW,
      { title: "Событие календаря", text: "Подробности в Sorvik", inside: false },
    ],
    ["quiet hours keep it inside", { mode: "windows", quiet: true, from: "13:00", to: "14:00" }, NOW, { inside: true }],
    ["quiet hours over midnight", { mode: "windows", quiet: true, from: "22:00", to: "08:00" }, NOW, { inside: false }],
    [
      "too close to delay",
      { mode: "inside" },
      NOW + 6 * MIN,
      { inside: true, reference: expect.objectContaining({ canDelay: false }) },
    ],
  ])("%s", (_name, alerts, now, expected) => {
    expect(buildNotice(due, alerts, false, now)).toMatchObject(expected);
  });
});

describe("grouping for the month grid", () => {
  it("keeps visible feeds of the month inside the grid, filtered by the query, sorted by time", () => {
    const rows = [
      row({
        meetings: [
          meeting({ uid: "b", time: "15:00" }),
          meeting({ uid: "a", time: "09:00" }),
          meeting({ uid: "c", day: "2026-05-01" }),
        ],
      }),
      row({ id: 2, visible: false }),
      row({ id: 3, month: "2026-02" }),
    ];
    const grouped = groupMeetings(rows, "2026-03");
    expect([...grouped.keys()]).toEqual(["2026-03-10"]);
    expect(grouped.get("2026-03-10").map((m) => m.uid)).toEqual(["a", "b"]);
    expect(groupMeetings(rows, "2026-03", "работа").get("2026-03-10")).toHaveLength(2);
    expect(groupMeetings(rows, "2026-03", "отпуск").size).toBe(0);
  });
});

// A native side in memory: feeds, their texts and the calls made.
function fakeNative({ rows = [], prefs = null, texts = {}, failFetch = false, failCache = false } = {}) {
  const calls = [];
  const call = vi.fn(async (request) => {
    calls.push(request);
    switch (request.type) {
      case "list":
        return rows;
      case "preferences":
        return prefs;
      case "cache":
        if (failCache) throw new Error("нет копии");
        return texts[request.id] ?? "";
      case "fetch":
        if (failFetch) throw new Error("Календарь недоступен.");
        return request.url ? "NEW" : "FRESH-" + request.id;
      case "add":
        return { id: 7, provider: "google" };
      default:
        return null;
    }
  });
  return { call, calls, types: () => calls.map((c) => c.type) };
}
const parse = async (text) => (text === "BAD" ? Promise.reject(new Error("bad")) : [meeting({ uid: text })]);
const settle = () => new Promise((r) => setTimeout(r, 0));

describe("the feed manager", () => {
  it("loads, parses the cache for the month and downloads a feed that is due", async () => {
    let clock = NOW;
    const native = fakeNative({
      rows: [{ id: 1, name: "A", color: "#608dff", provider: "google", visible: true, updated: NOW - 20 * MIN }],
      texts: { 1: "CACHED" },
    });
    const feeds = new CalendarFeeds({ call: native.call, parse, now: () => clock });
    feeds.setView("2026-03-10", "2026-03-10");
    await feeds.load();
    await settle();
    expect(native.types()).toEqual(["list", "preferences", "cache", "fetch", "refresh"]);
    expect(feeds.rows[0]).toMatchObject({
      busy: false,
      error: "",
      updated: NOW,
      meetings: [expect.objectContaining({ uid: "FRESH-1" })],
    });
    clock += MIN;
    feeds.check();
    await settle();
    expect(native.types()).toHaveLength(5);
  });

  it.each([
    ["sync 0 never downloads by itself, also with an unreadable cache", { sync: 0 }, NOW - 100 * MIN, true, 0],
    ["a clock gone back over a minute downloads", { sync: 15 }, NOW + 2 * MIN, false, 1],
    ["a recent download waits its interval", { sync: 15 }, NOW - 5 * MIN, false, 0],
    ["an unreadable cache downloads at once", { sync: 15 }, NOW - 5 * MIN, true, 1],
  ])("%s", async (_name, r, updated, failCache, fetches) => {
    const native = fakeNative({
      rows: [{ id: 1, name: "A", visible: true, updated }],
      prefs: { rules: { ...defaultRules(), ...r }, history: {} },
      failCache,
      texts: { 1: "m" },
    });
    const feeds = new CalendarFeeds({ call: native.call, parse, now: () => NOW });
    feeds.setView("2026-03-10", "2026-03-10");
    await feeds.load();
    await settle();
    expect(native.types().filter((t) => t === "fetch")).toHaveLength(fetches);
  });

  it("a failed download keeps the last meetings and shows the error", async () => {
    const native = fakeNative({
      rows: [{ id: 1, name: "A", visible: true, updated: 0 }],
      texts: { 1: "CACHED" },
      failFetch: true,
    });
    const feeds = new CalendarFeeds({ call: native.call, parse, now: () => NOW });
    feeds.setView("2026-03-10", "2026-03-10");
    await feeds.load();
    await settle();
    expect(feeds.rows[0]).toMatchObject({
      error: "Календарь недоступен.",
      meetings: [expect.objectContaining({ uid: "CACHED" })],
    });
    expect(feeds.warning()).toBe(true);
  });

  it("adds a feed, then removing it drops its rules and history", async () => {
    const native = fakeNative({ prefs: { rules: defaultRules(), history: { '[3,"x",1]': { sent: 1, until: NOW } } } });
    const feeds = new CalendarFeeds({ call: native.call, parse, now: () => NOW });
    feeds.setView("2026-03-10", "2026-03-10");
    await feeds.load();
    await feeds.add({ name: "Дом", color: "#ef7755" }, "https://calendar.google.com/calendar/ical/x/basic.ics");
    expect(feeds.rows[0]).toMatchObject({ id: 7, visible: true, meetings: [expect.objectContaining({ uid: "NEW" })] });
    await feeds.configure({ ...feeds.rules, feeds: { 7: { sync: 5 } } });
    feeds.history = { ...feeds.history, [noticeKey(7, meeting())]: { sent: 1, until: NOW } };
    await feeds.remove(feeds.rows[0]);
    await feeds.savingHistory;
    expect(feeds.rows).toEqual([]);
    expect(feeds.rules.feeds).toEqual({});
    expect(Object.keys(feeds.history)).toEqual(['[3,"x",1]']);
    expect(native.calls.filter((c) => c.type === "saveHistory").at(-1).value).toEqual(feeds.history);
  });

  async function loaded(history = {}) {
    const native = fakeNative({
      rows: [{ id: 1, name: "A", visible: true, updated: NOW }],
      prefs: { rules: defaultRules(), history },
      texts: { 1: "m" },
    });
    const feeds = new CalendarFeeds({ call: native.call, parse, now: () => NOW });
    feeds.setView("2026-03-10", "2026-03-10");
    await feeds.load();
    await settle();
    return { feeds, native };
  }

  it("delivers a due notice once and records it", async () => {
    const { feeds, native } = await loaded();
    const send = vi.fn(async () => {});
    await feeds.deliver(send, NOW);
    await feeds.deliver(send, NOW + 30000);
    expect(send).toHaveBeenCalledTimes(1);
    expect(feeds.history[noticeKey(1, feeds.rows[0].meetings[0])]).toEqual({ sent: NOW, until: NOW + 10 * MIN });
    await feeds.savingHistory;
    expect(native.types()).toContain("saveHistory");
  });

  it("a failed delivery is not recorded and is tried again", async () => {
    const { feeds } = await loaded();
    await expect(
      feeds.deliver(async () => {
        throw new Error("нет");
      }, NOW),
    ).rejects.toThrow("нет");
    const send = vi.fn(async () => {});
    await feeds.deliver(send, NOW + MIN);
    expect(send).toHaveBeenCalledTimes(1);
  });

  it("a failed history write reaches the manager's error report", async () => {
    const { feeds, native } = await loaded();
    const fail = vi.fn();
    feeds.fail = fail;
    native.call.mockImplementation(async (request) => {
      if (request.type === "saveHistory") throw new Error("Диск переполнен");
      return null;
    });
    await feeds.deliver(async () => {}, NOW);
    await expect(feeds.savingHistory).rejects.toThrow("Диск переполнен");
    await settle();
    expect(fail).toHaveBeenCalledWith(expect.objectContaining({ message: "Диск переполнен" }));
    // The next write is chained behind the failed one and goes out all the same.
    native.call.mockImplementation(async () => null);
    await feeds.persist();
    expect(fail).toHaveBeenCalledTimes(1);
  });

  it("says whether a feed's notices are on, by its own rule or the general one", async () => {
    const { feeds } = await loaded();
    expect(feeds.noticesOn(1)).toBe(true);
    feeds.rules = { ...feeds.rules, feeds: { 1: { rule: { enabled: false, offsets: [10], allDay: "" } } } };
    expect(feeds.noticesOn(1)).toBe(false);
    feeds.rules = { ...feeds.rules, general: { ...feeds.rules.general, enabled: false }, feeds: {} };
    expect(feeds.noticesOn(1)).toBe(false);
  });

  it("a delay brings the notice back five minutes later, once", async () => {
    const { feeds } = await loaded();
    const send = vi.fn(async () => {});
    await feeds.deliver(send, NOW);
    const reference = { feed: 1, key: noticeKey(1, feeds.rows[0].meetings[0]) };
    expect(feeds.delay(reference, NOW)).toBe(true);
    await feeds.deliver(send, NOW + 4 * MIN);
    await feeds.deliver(send, NOW + 5 * MIN);
    await feeds.deliver(send, NOW + 6 * MIN);
    expect(send).toHaveBeenCalledTimes(2);
    expect(feeds.delay(reference, NOW + 6 * MIN)).toBe(false);
  });
});
