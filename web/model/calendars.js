// Subscribed calendar feeds: the rules and history of meeting notices, the feed manager that
// keeps the parsed meetings of the month on display, and the meeting-link finder.
import { dayDate, dayOf, monthGrid, nowMinute, pad2, timeOf } from "./dates.js";
import { shortDay } from "./dateTexts.js";
import { normalizeText, queryWords } from "./search.js";

export const PARSE_FAILED = "Не удалось разобрать события. Проверьте формат и размер iCal.";
const FEED_COLORS = ["#608dff", "#ef7755", "#26bf94", "#9a83ff", "#eda333"];
export const SYNC_CHOICES = [1, 5, 10, 15, 30, 60, 120, 0];
export const OFFSET_CHOICES = [5, 10, 15, 30, 60];
const DAY_MS = 86400000;

export const defaultRules = () => ({ sync: 15, general: { enabled: true, offsets: [10], allDay: "" }, feeds: {} });

export const newFeedColor = (rows) =>
  FEED_COLORS.find((c) => !rows.some((r) => r.color === c)) ?? FEED_COLORS[rows.length % 5];

export const feedRule = (rules, id) => rules.feeds?.[id]?.rule ?? rules.general;
export const feedSync = (rules, id) => rules.feeds?.[id]?.sync ?? rules.sync;

export const syncText = (minutes) => (minutes > 0 ? "Обновление раз в " + minutes + " мин" : "Обновление вручную");
export const syncChoiceText = (minutes) => (minutes > 0 ? minutes + " мин" : "Вручную");

export function ruleSummary(rule) {
  if (!rule?.enabled || (!rule.offsets?.length && !rule.allDay)) return "Оповещения выключены";
  const parts = [];
  if (rule.offsets?.length) parts.push("За " + rule.offsets.join(", ") + " мин");
  if (rule.allDay) parts.push("На весь день · " + rule.allDay);
  return parts.join(" · ");
}

// Offsets are kept from the largest down.
export const sortOffsets = (offsets) => [...new Set(offsets)].sort((a, b) => b - a);

export const noticeKey = (feed, meeting) => JSON.stringify([feed, meeting.uid, meeting.start]);

const atTime = (day, time) => {
  const date = dayDate(day);
  if (!date || !/^\d{2}:\d{2}$/.test(time)) return NaN;
  date.setHours(Number(time.slice(0, 2)), Number(time.slice(3)), 0, 0);
  return date.getTime();
};
const endOfDay = (day) => {
  const date = dayDate(day);
  date.setHours(23, 59, 59, 999);
  return date.getTime();
};

// Quiet hours from `from` to `to`; over midnight, or equal (the whole day), they wrap.
export function inQuietHours(alerts, now) {
  if (!alerts?.quiet) return false;
  const time = nowMinute(now).slice(11);
  return alerts.from < alerts.to ? alerts.from <= time && time < alerts.to : time >= alerts.from || time < alerts.to;
}

// The notices due now over the visible feeds, earliest meeting first.
export function dueNotices(rows, rules, history, now) {
  const due = [];
  for (const row of rows) {
    if (!row.visible || row.busy) continue;
    const rule = feedRule(rules, row.id);
    if (!rule?.enabled) continue;
    for (const meeting of row.meetings ?? []) {
      if (meeting.day !== meeting.firstDay) continue;
      const allDay = !meeting.time;
      if (allDay ? !rule.allDay : !(meeting.start > now && meeting.start - now <= 1440 * 60000)) continue;
      const until = allDay ? endOfDay(meeting.day) : meeting.start;
      if (!(until > now)) continue;
      const key = noticeKey(row.id, meeting);
      const past = history[key];
      const times = allDay
        ? [atTime(meeting.day, rule.allDay)]
        : (rule.offsets ?? []).map((m) => meeting.start - m * 60000);
      if (past?.later) times.push(past.later);
      let at = -Infinity;
      for (const t of times) if (t <= now && t > at) at = t;
      if (at === -Infinity || now - at >= 120000 || !(at > (past?.sent ?? -Infinity))) continue;
      due.push({ feed: row, meeting, rule, key, at, until });
    }
  }
  return due.sort((a, b) => a.until - b.until);
}

// History entries ended more than a day ago are dropped.
function pruneHistory(history, now) {
  const kept = Object.entries(history).filter(([, h]) => !(h.until < now - DAY_MS));
  return kept.length === Object.keys(history).length ? history : Object.fromEntries(kept);
}

const SECURE = /https:\/\/[^\s<>"']+/g;
const HOST_RULES = [
  (host, path) => host === "meet.google.com" && /^[a-z]{3}-[a-z]{4}-[a-z]{3}$/.test(path[0] ?? "") && path.length === 1,
  (host, path) => (host === "zoom.us" || host.endsWith(".zoom.us")) && ["j", "my", "s"].includes(path[0]),
  (host, path) =>
    (host === "teams.microsoft.com" || host === "teams.live.com") &&
    ((path[0] === "l" && path[1] === "meetup-join") || path[0] === "meet"),
];

// The first video-meeting address in a meeting's place and description, or "".
export function meetingLink(meeting) {
  const text = (meeting?.place ?? "") + "\n" + (meeting?.description ?? "");
  for (const found of text.match(SECURE) ?? []) {
    const cut = found.replace(/[),.;\]]+$/, "");
    let url;
    try {
      url = new URL(cut);
    } catch {
      continue;
    }
    if (url.protocol !== "https:" || url.username || url.password || url.port) continue;
    const path = url.pathname.split("/").filter(Boolean);
    if (HOST_RULES.some((rule) => rule(url.hostname.toLowerCase(), path))) return cut;
  }
  return "";
}

// The meetings of visible feeds parsed for the month, by day of the month grid, filtered by the
// query over title, place, description and feed name; each day in start-time order.
export function groupMeetings(rows, month, query = "") {
  const grid = new Set(monthGrid(month + "-01"));
  const words = queryWords(query);
  const out = new Map();
  for (const row of rows) {
    if (!row.visible || row.month !== month) continue;
    for (const meeting of row.meetings ?? []) {
      if (!grid.has(meeting.day)) continue;
      if (words.length) {
        const text = normalizeText([meeting.title, meeting.place, meeting.description, row.name].join(" "));
        if (!words.every((w) => text.includes(w))) continue;
      }
      if (!out.has(meeting.day)) out.set(meeting.day, []);
      out.get(meeting.day).push({ ...meeting, feed: row });
    }
  }
  for (const list of out.values()) list.sort((a, b) => (a.time < b.time ? -1 : a.time > b.time ? 1 : 0));
  return out;
}

// What a notice says and where it goes: {title, text, reference, tone, inside, body}.
export function buildNotice(due, alerts, customSound, now) {
  const { feed, meeting, rule, key, until } = due;
  const hidden = !!alerts.private;
  const title = hidden ? "Событие календаря" : meeting.title;
  const text = hidden
    ? "Подробности в Sorvik"
    : meeting.time
      ? "Через " + Math.ceil((meeting.start - now) / 60000) + " мин · " + meeting.time + " · " + feed.name
      : "Весь день · " + feed.name;
  const reference = {
    feed: feed.id,
    day: meeting.day,
    key,
    canJoin: !hidden && !!meetingLink(meeting),
    canDelay: now + 300000 < until,
  };
  const tone = rule.tone === "custom" && !customSound ? undefined : rule.tone;
  const inside = alerts.mode === "inside" || inQuietHours(alerts, now);
  return { title, text, reference, tone, inside, body: title + " · " + text, until };
}

// The 14:00 example of the rules dialog: the notice times of a 14:00 meeting.
export function exampleTimes(offsets) {
  return [...offsets]
    .sort((a, b) => b - a)
    .map((m) => {
      const minutes = 14 * 60 - m;
      const day = minutes < 0 ? "накануне " : "";
      const t = ((minutes % 1440) + 1440) % 1440;
      return day + pad2(Math.floor(t / 60)) + ":" + pad2(t % 60);
    });
}

export const feedUpdated = (ms) => {
  const d = new Date(ms);
  return shortDay(dayOf(d)) + " " + timeOf(d);
};

export const providerName = (provider) =>
  provider === "yandex" ? "Яндекс Календарь" : provider === "google" ? "Google Календарь" : provider || "iCal";

const monthOf = (day) => day.slice(0, 7);
export const errorMessage = (error) => (typeof error === "string" ? error : error?.message || String(error));

// The feed manager of one main window and storage mode. `call(request)` sends a calendars
// request, `parse(text, month, today)` answers the meetings or throws; `fail(error)` hears the
// failures of the history writes, which no caller waits for.
export class CalendarFeeds {
  constructor({ call, parse, change = () => {}, now = () => Date.now(), fail = () => {} }) {
    Object.assign(this, { call, parse, change, now, fail });
    this.customSound = false;
    this.today = "";
    this.month = "";
    this.rules = defaultRules();
    this.history = {};
    this.sending = false;
    this.savingHistory = Promise.resolve();
    this.rows = [];
    this.error = "";
    this.loaded = false;
  }

  setCustomSound(flag) {
    this.customSound = flag;
  }

  onChange(change) {
    this.change = change;
  }

  async load() {
    this.error = "";
    try {
      const [rows, prefs] = await Promise.all([this.call({ type: "list" }), this.call({ type: "preferences" })]);
      this.rows = (rows ?? []).map((r) => ({ ...r, meetings: [], month: "", today: "", busy: false, error: "" }));
      this.rules = prefs?.rules ?? defaultRules();
      this.history = prefs?.history ?? {};
      this.loaded = true;
      this.check();
    } catch (error) {
      this.error = errorMessage(error);
    }
    this.change();
  }

  setView(day, today) {
    this.month = monthOf(day);
    this.today = today;
  }

  check(now = this.now()) {
    if (!this.month) return;
    for (const row of this.rows) {
      if (!row.visible || row.busy) continue;
      const interval = feedSync(this.rules, row.id);
      const since = now - (row.lastAttempt ?? row.updated ?? 0);
      const due = interval > 0 && (since >= interval * 60000 || since < -60000);
      if (row.month !== this.month || row.today !== this.today || due) this.sync(row, due);
    }
  }

  async sync(row, download = true) {
    if (row.busy) return;
    row.busy = true;
    const month = this.month;
    const today = this.today;
    try {
      if (row.month !== month || row.today !== today) {
        row.month = month;
        row.today = today;
        row.meetings = [];
        try {
          row.meetings = await this.parse(await this.call({ type: "cache", id: row.id }), month, today);
          this.change();
        } catch (error) {
          row.error = errorMessage(error);
          if (feedSync(this.rules, row.id) !== 0) download = true;
        }
      }
      if (download) {
        row.lastAttempt = this.now();
        const text = await this.call({ type: "fetch", id: row.id });
        const meetings = await this.parse(text, month, today);
        await this.call({ type: "refresh", id: row.id, text });
        row.updated = this.now();
        row.meetings = meetings;
        row.error = "";
      }
    } catch (error) {
      row.error = errorMessage(error);
    } finally {
      row.busy = false;
      this.change();
      if ((this.month !== month || this.today !== today) && row.visible && this.rows.includes(row)) this.check();
    }
  }

  async add({ name, color }, url) {
    const text = await this.call({ type: "fetch", url });
    const meetings = await this.parse(text, this.month, this.today);
    const { id, provider } = await this.call({ type: "add", name, color, url, text });
    this.rows = [
      ...this.rows,
      {
        id,
        name,
        color,
        provider,
        visible: true,
        updated: this.now(),
        month: this.month,
        today: this.today,
        meetings,
        busy: false,
        error: "",
      },
    ];
    this.change();
    this.check();
  }

  async edit(row, { name, color }, visible) {
    await this.call({ type: "edit", id: row.id, name, color, visible });
    Object.assign(row, { name, color, visible });
    this.rows = [...this.rows];
    this.change();
    this.check();
  }

  async remove(row) {
    await this.call({ type: "remove", id: row.id });
    this.rows = this.rows.filter((r) => r !== row);
    this.change();
    const prefix = "[" + row.id + ",";
    this.history = Object.fromEntries(Object.entries(this.history).filter(([key]) => !key.startsWith(prefix)));
    const { [row.id]: _gone, ...feeds } = this.rules.feeds ?? {};
    this.persist();
    await this.configure({ ...this.rules, feeds });
  }

  async configure(rules) {
    await this.call({ type: "configure", value: rules });
    this.rules = rules;
    this.change();
    this.check();
  }

  persist() {
    const value = this.history;
    const write = this.savingHistory.catch(() => {}).then(() => this.call({ type: "saveHistory", value }));
    this.savingHistory = write;
    write.catch((error) => this.fail(error));
    return write;
  }

  // Whether the feed's notices are on: its own rule, else the general one.
  noticesOn(feedId) {
    return feedRule(this.rules, feedId)?.enabled === true;
  }

  // Sends every due notice through `send(notice)`, one at a time; a failure stops the run.
  async deliver(send, now = this.now()) {
    if (!this.loaded || this.sending) return;
    this.sending = true;
    try {
      const pruned = pruneHistory(this.history, now);
      if (pruned !== this.history) this.history = pruned;
      for (const notice of dueNotices(this.rows, this.rules, this.history, now)) {
        if ((this.history[notice.key]?.sent ?? -Infinity) >= notice.at) continue;
        const row = this.rows.find((r) => r.id === notice.feed.id);
        if (
          !row?.visible ||
          !row.meetings.some((m) => noticeKey(row.id, m) === notice.key) ||
          feedRule(this.rules, row.id) !== notice.rule
        )
          continue;
        await send(notice);
        const later = this.history[notice.key]?.later;
        this.history = {
          ...this.history,
          [notice.key]: { sent: notice.at, until: notice.until, ...(later > notice.at ? { later } : {}) },
        };
        this.persist();
      }
    } finally {
      this.sending = false;
    }
  }

  find(reference) {
    const row = this.rows.find((r) => r.id === reference?.feed);
    const meeting = row?.meetings.find((m) => noticeKey(row.id, m) === reference.key && m.day === m.firstDay);
    return meeting ? { row, meeting } : null;
  }

  // The five-minute snooze of a notice; false when it can no longer be delayed.
  delay(reference, now = this.now()) {
    const found = this.find(reference);
    const past = this.history[reference?.key];
    if (!found || !past) return false;
    const rule = feedRule(this.rules, found.row.id);
    const until = found.meeting.time ? found.meeting.start : endOfDay(found.meeting.day);
    if (!(now + 300000 < until) || !rule?.enabled) return false;
    const target = now + 300000;
    const minute = Math.floor(target / 60000);
    const offset = found.meeting.time
      ? (rule.offsets ?? []).map((m) => found.meeting.start - m * 60000).find((t) => Math.floor(t / 60000) === minute)
      : undefined;
    this.history = { ...this.history, [reference.key]: { ...past, later: offset ?? target } };
    this.persist();
    return true;
  }

  group(query) {
    return groupMeetings(this.rows, this.month, query);
  }

  warning() {
    return !!this.error || this.rows.some((r) => r.visible && r.error);
  }
}
