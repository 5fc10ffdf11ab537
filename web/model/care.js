// Care reminders: gentle prompts to drink or move after a stretch of attentive computer time,
// counted on the window's ticks, at most a few times a day.
import { dayOf } from "./dates.js";
import { isBreak, isRunning } from "./focus.js";
import { inQuietHours } from "./calendars.js";

export const DEFAULT_CARE = Object.freeze({ enabled: false, water: true, walk: true, interval: 90, limit: 4 });
export const CARE_INTERVALS = [15, 30, 45, 60, 90, 120, 180, 240];
export const CARE_SAVE_FAILED = "Не удалось сохранить дневной счётчик заботливых напоминаний.";
export const LAST_TOPIC = "Оставьте хотя бы одну тему или отключите напоминания.";
const GAP_MS = 30000;
const RETURN_MS = 60000;
const FOCUS_PAUSE_MS = 20000;
const PENDING_MS = 60000;

export const CARE_TOPICS = {
  water: {
    name: "Вода",
    icon: "blur",
    lines: [
      ["Хочется пить?", "Можно сделать пару глотков воды."],
      ["Вода под рукой?", "Поставь рядом стакан, если удобно."],
    ],
    reason:
      "Вода помогает избежать обезвоживания. Потребность в жидкости индивидуальна, часть поступает с едой. CDC предлагает держать воду под рукой.",
    sources: [["CDC · Вода и напитки", "https://www.cdc.gov/healthy-weight-growth/water-healthy-drinks/index.html"]],
  },
  walk: {
    name: "Движение",
    icon: "leaf",
    lines: [
      ["Пройдёмся немного?", "Если удобно, встань и пройдись."],
      ["Время сменить позу", "Можно немного подвигаться в своём темпе."],
    ],
    reason:
      "ВОЗ советует меньше времени проводить сидя. В коротких исследованиях перерывы на лёгкую ходьбу уменьшали подъём глюкозы после еды по сравнению с непрерывным сидением.",
    sources: [
      ["ВОЗ · Физическая активность", "https://www.who.int/news-room/fact-sheets/detail/physical-activity"],
      ["Buffey, 2022 · Метаанализ", "https://doi.org/10.1007/s40279-022-01649-4"],
    ],
  },
};

export const careOf = (design) => ({ ...DEFAULT_CARE, ...design?.care });
export const careStorageKey = (portable) => "sorvik-care-v1-" + (portable ? "portable" : "profile");
export const promptLines = (prompt) =>
  CARE_TOPICS[prompt.topic].lines[prompt.variant] ?? CARE_TOPICS[prompt.topic].lines[0];

// The stored day counter normalised to today: anything unreadable or of another day starts fresh.
export function careDay(stored, now) {
  const day = dayOf(now);
  let value = stored;
  if (typeof value === "string") {
    try {
      value = JSON.parse(value);
    } catch {
      value = null;
    }
  }
  const fresh = { day, shown: 0, paused: false };
  if (
    !value ||
    typeof value !== "object" ||
    value.day !== day ||
    !Number.isInteger(value.shown) ||
    value.shown < 0 ||
    typeof value.paused !== "boolean"
  )
    return fresh;
  const out = { day, shown: value.shown, paused: value.paused };
  if (value.last === "water" || value.last === "walk") out.last = value.last;
  return out;
}

export const newTicker = () => ({ lastTick: 0, elapsed: 0, day: "", readyAfter: 0, pending: null, inFocus: false });
export const resetTicker = (ticker) => ({
  ...ticker,
  elapsed: 0,
  lastTick: 0,
  readyAfter: 0,
  pending: null,
  inFocus: false,
});

// One step of the count: the next ticker and the prompt to show, if any.
export function careTick(ticker, care, alerts, counter, timer, available, now) {
  let t = ticker;
  if (counter.day !== t.day) t = { ...resetTicker(t), day: counter.day };
  if (
    !care.enabled ||
    (!care.water && !care.walk) ||
    counter.paused ||
    counter.shown >= care.limit ||
    inQuietHours(alerts, now)
  ) {
    return { ticker: resetTicker(t), prompt: null };
  }
  const gap = now - t.lastTick;
  t = { ...t, lastTick: now };
  if (!available || gap < 0 || gap > GAP_MS) return { ticker: { ...t, readyAfter: now + RETURN_MS }, prompt: null };
  if (t.pending && now - t.pending.at < PENDING_MS) return { ticker: t, prompt: null };
  t = { ...t, elapsed: t.elapsed + gap };
  const inFocus = isRunning(timer) && !isBreak(timer) && !timer.ready;
  if (t.inFocus && !inFocus) t.readyAfter = now + FOCUS_PAUSE_MS;
  t.inFocus = inFocus;
  const held = !!timer && (timer.ready || (timer.review !== undefined && timer.review !== null));
  if (inFocus || held || now < t.readyAfter || t.elapsed < care.interval * 60000) return { ticker: t, prompt: null };
  const topic = care.water && (!care.walk || counter.last !== "water") ? "water" : "walk";
  const variant = Math.floor(counter.shown / (care.water && care.walk ? 2 : 1)) % 2;
  const prompt = { topic, at: now, variant };
  return { ticker: { ...t, pending: prompt }, prompt };
}

// The banner's report that a prompt was shown: accepted only for the prompt waiting for it.
export function acknowledge(ticker, prompt) {
  if (!ticker.pending || ticker.pending.at !== prompt?.at || ticker.pending.topic !== prompt?.topic)
    return { ticker, accepted: false };
  return { ticker: { ...ticker, pending: null, elapsed: 0 }, accepted: true };
}

// The counter after a prompt was shown or paused; prompts of another day change nothing.
export function recordPrompt(counter, prompt) {
  if (dayOf(prompt.at) !== counter.day) return counter;
  if (prompt.action === "pause") return { ...counter, paused: true };
  return { ...counter, shown: counter.shown + 1, last: prompt.topic };
}

export const pauseDay = (counter, paused) => ({ ...counter, paused });

// The banner sample of a prompt: silent, with the look and the options.
export function careSample({ look, theme, options, prompt, test = false }) {
  const [title, subtitle] = promptLines(prompt);
  const { sounds: _s, ...rest } = options;
  return {
    ...look,
    theme,
    care: prompt,
    careTest: test,
    title,
    subtitle,
    source: null,
    repeat: 0,
    options: { ...rest, sound: false },
  };
}
