import { describe, expect, it } from "vitest";
import { acknowledge, careDay, careSample, careTick, newTicker, recordPrompt, resetTicker } from "./care.js";

const T0 = new Date(2026, 2, 10, 10, 0).getTime();
const S = 1000;
const care = (fields) => ({ enabled: true, water: true, walk: true, interval: 15, limit: 4, ...fields });
const ALERTS = { mode: "kest", quiet: false, from: "22:00", to: "08:00" };

// Ticks every `step` ms from `from` to `to`, with the banner reporting every prompt shown.
function run({
  settings = care(),
  alerts = ALERTS,
  from = T0,
  to,
  step = 10 * S,
  timerAt = () => null,
  availableAt = () => true,
  counter = careDay(null, from),
  report = true,
}) {
  let ticker = newTicker();
  let c = counter;
  const prompts = [];
  for (let now = from; now <= to; now += step) {
    const r = careTick(ticker, settings, alerts, careDay(c, now), timerAt(now), availableAt(now), now);
    ticker = r.ticker;
    if (!r.prompt) continue;
    prompts.push(r.prompt);
    if (!report) continue;
    const a = acknowledge(ticker, r.prompt);
    ticker = a.ticker;
    if (a.accepted) c = recordPrompt(careDay(c, now), { ...r.prompt, action: "shown" });
  }
  return { prompts, counter: c, ticker };
}
const minutesOf = (prompts) => prompts.map((p) => Math.round(((p.at - T0) / 60000) * 6) / 6);

describe("counting attentive time", () => {
  it("with interval 15 a prompt comes after 15 counted minutes, then 15 minutes after it was shown", () => {
    const { prompts } = run({ to: T0 + 40 * 60000 });
    // The first tick only starts the count.
    expect(minutesOf(prompts)).toEqual([15, 30]);
  });

  it("with both topics and limit 4: water, walk, water, walk with the variants 0, 0, 1, 1, then no more", () => {
    const { prompts } = run({ to: T0 + 100 * 60000 });
    expect(prompts.map((p) => [p.topic, p.variant])).toEqual([
      ["water", 0],
      ["walk", 0],
      ["water", 1],
      ["walk", 1],
    ]);
  });

  it.each([
    [
      "one topic only keeps it, variants alternate",
      care({ walk: false }),
      [
        ["water", 0],
        ["water", 1],
        ["water", 0],
      ],
    ],
    ["disabled care never prompts", care({ enabled: false }), []],
  ])("%s", (_name, settings, expected) => {
    const { prompts } = run({ settings, to: T0 + 50 * 60000 });
    expect(prompts.map((p) => [p.topic, p.variant])).toEqual(expected);
  });

  it("a gap over 30 s is not counted, and after it a minute passes before a prompt", () => {
    // Back at 14:55 counted, after 50 s away: the prompt waits a minute from the return.
    const { prompts: late } = run({
      to: T0 + 20 * 60000,
      availableAt: (now) => !(now > T0 + 14 * 60000 && now < T0 + 14 * 60000 + 50 * S),
    });
    expect(late[0].at).toBe(T0 + 14 * 60000 + 40 * S + 60 * S);
  });

  it("a long absence is not counted", () => {
    const away = (now) => !(now > T0 + 5 * 60000 && now < T0 + 65 * 60000);
    const { prompts } = run({ to: T0 + 90 * 60000, availableAt: away });
    // 5 minutes before; the hour away is not counted, the first tick back only counts its own 10 s.
    expect(prompts[0].at).toBe(T0 + (65 + 10) * 60000 - 10 * S);
  });

  it("a running focus interval holds the prompt, and its end delays it by 20 s", () => {
    const focusUntil = T0 + 30 * 60000;
    const timerAt = (now) => (now < focusUntil ? { since: T0, mode: "work" } : null);
    const { prompts } = run({ to: T0 + 40 * 60000, timerAt });
    expect(prompts[0].at).toBe(focusUntil + 20 * S);
  });

  it("quiet hours and a paused day stop the count", () => {
    expect(
      run({ alerts: { ...ALERTS, quiet: true, from: "09:00", to: "12:00" }, to: T0 + 30 * 60000 }).prompts,
    ).toEqual([]);
    expect(run({ counter: { ...careDay(null, T0), paused: true }, to: T0 + 30 * 60000 }).prompts).toEqual([]);
  });

  it("a prompt not reported within 60 s comes again with the same topic and variant", () => {
    const { prompts } = run({ to: T0 + 16.5 * 60000, report: false });
    expect(prompts.map((p) => [p.topic, p.variant])).toEqual([
      ["water", 0],
      ["water", 0],
    ]);
    expect(prompts[1].at - prompts[0].at).toBe(60 * S);
  });
});

describe("the day counter", () => {
  const today = "2026-03-10";
  it.each([
    [
      "a stored counter of today",
      JSON.stringify({ day: today, shown: 2, paused: true, last: "walk" }),
      { day: today, shown: 2, paused: true, last: "walk" },
    ],
    [
      "yesterday starts over, its pause gone",
      JSON.stringify({ day: "2026-03-09", shown: 3, paused: true }),
      { day: today, shown: 0, paused: false },
    ],
    [
      "a negative count",
      JSON.stringify({ day: today, shown: -1, paused: false }),
      { day: today, shown: 0, paused: false },
    ],
    [
      "a paused flag that is no boolean",
      JSON.stringify({ day: today, shown: 1, paused: "yes" }),
      { day: today, shown: 0, paused: false },
    ],
    ["unreadable JSON", "{day", { day: today, shown: 0, paused: false }],
    ["nothing stored", null, { day: today, shown: 0, paused: false }],
  ])("%s", (_name, stored, expected) => expect(careDay(stored, T0)).toEqual(expected));

  it("a pause of yesterday's prompt changes nothing, of today's pauses", () => {
    const counter = careDay(null, T0);
    expect(recordPrompt(counter, { topic: "water", at: T0 - 86400000, action: "pause" })).toBe(counter);
    expect(recordPrompt(counter, { topic: "water", at: T0, action: "pause" })).toMatchObject({
      paused: true,
      shown: 0,
    });
  });

  it("acknowledges only the pending prompt", () => {
    const ticker = { ...newTicker(), elapsed: 5, pending: { topic: "water", at: T0, variant: 0 } };
    expect(acknowledge(ticker, { topic: "walk", at: T0 }).accepted).toBe(false);
    expect(acknowledge(ticker, { topic: "water", at: T0 + 1 }).accepted).toBe(false);
    expect(acknowledge(ticker, { topic: "water", at: T0 })).toEqual({
      ticker: { ...ticker, pending: null, elapsed: 0 },
      accepted: true,
    });
    expect(resetTicker(ticker)).toMatchObject({ elapsed: 0, pending: null, inFocus: false });
  });

  it("a care banner is always silent", () => {
    const sample = careSample({
      look: { skin: "Мята" },
      theme: "dark",
      options: { mode: "kest", sound: true, sounds: { base: "bell" } },
      prompt: { topic: "walk", at: T0, variant: 1 },
    });
    expect(sample).toEqual({
      skin: "Мята",
      theme: "dark",
      care: { topic: "walk", at: T0, variant: 1 },
      careTest: false,
      title: "Время сменить позу",
      subtitle: "Можно немного подвигаться в своём темпе.",
      source: null,
      repeat: 0,
      options: { mode: "kest", sound: false },
    });
  });
});
