// The main window's calendar feeds and care reminders: both run on the native tick
// ("calendar-tick") and hand their notices to the banner, the system or the window itself.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { alertsOf, lookOf } from "../model/look.js";
import { addDays, nowMinute } from "../model/dates.js";
import { CalendarFeeds, buildNotice, errorMessage, meetingLink } from "../model/calendars.js";
import {
  CARE_SAVE_FAILED,
  acknowledge,
  careDay,
  careOf,
  careSample,
  careStorageKey,
  careTick,
  newTicker,
  pauseDay,
  recordPrompt,
  resetTicker,
} from "../model/care.js";
import { soundsOf } from "../model/alerts.js";
import { normalizeLook } from "../model/kest.js";
import { parseFeed } from "../api/icalParse.js";
import { anyDialogOpen } from "./windowHooks.js";
import { calendarDayOf, chosenDay } from "./navigation.js";
import { useLatest } from "../components/useLatest.js";

const INSIDE_MS = 20000;

// Listens to a native event while inside the shell.
function useNativeEvent(host, name, handler) {
  const latest = useLatest(handler);
  useEffect(() => {
    if (!host.inside) return undefined;
    let active = true;
    let stop = null;
    host
      .listen(name, (event) => active && latest.current(event?.payload))
      .then(
        (off) => (active ? (stop = off) : off()),
        () => {},
      );
    return () => {
      active = false;
      stop?.();
    };
  }, [host, name, latest]);
}

// The month on display: the my-day day on the "today" page, else the calendar's day.
const shownDay = (page, today) => (page.section === "today" ? chosenDay(page) || today : calendarDayOf(page, today));

export function useCalendarFeeds({ host, portable, workspace, page, now, setError, setNotice, showDay }) {
  const [version, redraw] = useState(0);
  const [insideNotices, setInsideNotices] = useState([]);
  const feeds = useMemo(
    () =>
      new CalendarFeeds({
        call: (request) => host.commands.calendars(portable, request),
        parse: parseFeed,
        change: () => redraw((v) => v + 1),
        now: () => host.now(),
        fail: (error) => setError(errorMessage(error)),
      }),
    [host, portable, setError],
  );
  const design = workspace.design;
  const designRef = useLatest(design);
  const lookRef = useLatest(workspace.personal?.kest ?? null);
  const customSound = !!alertsOf(design).sounds?.custom;
  useLayoutEffect(() => {
    feeds.setCustomSound(customSound);
  });

  useEffect(() => {
    if (host.inside) feeds.load();
  }, [feeds, host]);

  const send = useCallback(
    async (due) => {
      const current = host.now();
      const alerts = alertsOf(designRef.current);
      const notice = buildNotice(due, alerts, feeds.customSound, current);
      if (notice.inside) {
        setInsideNotices((list) => [
          ...list.filter((n) => n.reference.key !== notice.reference.key && n.until > current),
          notice,
        ]);
        return;
      }
      const banner =
        alerts.mode === "kest"
          ? {
              look: normalizeLook(lookRef.current),
              theme: lookOf(designRef.current).theme,
              options: alerts,
              minute: nowMinute(current),
              event: null,
              count: 1,
              calendar: { ...notice.reference, title: notice.title, subtitle: notice.text, tone: notice.tone },
            }
          : null;
      await host.commands.calendarNotice({
        banner,
        body: notice.body,
        sound: alerts.sound,
        sounds: soundsOf(alerts),
        tone: notice.tone,
      });
    },
    [host, feeds, designRef, lookRef],
  );

  const today = now.slice(0, 10);
  const day = shownDay(page, today);
  const cycle = useCallback(() => {
    if (!host.inside) return;
    feeds.setView(day, today);
    feeds.check();
    feeds.deliver(send).catch((error) => setError(errorMessage(error)));
  }, [host, feeds, day, today, send, setError]);
  useNativeEvent(host, "calendar-tick", cycle);
  useEffect(cycle, [cycle, now, customSound, version]);

  // The banner's five-minute delay; its other answers come through the window's notice queue.
  useNativeEvent(host, "kest-open", (action) => {
    const reference = action?.calendar;
    if (!reference || typeof reference !== "object" || action.minutes !== 5) return;
    if (!feeds.delay(reference)) setNotice("Встреча изменена или уже начинается.");
  });
  // Joining the meeting of a notice, or its day in the calendar.
  const openMeeting = (reference, join) => {
    const found = feeds.find(reference);
    const link = found ? meetingLink(found.meeting) : "";
    if (join && link) {
      host.commands.openNoteLink(link).catch((error) => setError(errorMessage(error)));
      return;
    }
    showDay(reference.day);
    if (!found) setNotice("Встреча уже изменена или удалена.");
  };

  // The first inside notice still current, with its feed rule on and its meeting present.
  const current = host.now();
  const shown = insideNotices.find(
    (n) => n.until > current && feeds.noticesOn(n.reference.feed) && feeds.find(n.reference),
  );
  const dismiss = (key) => setInsideNotices((list) => list.filter((n) => n.reference.key !== key));
  return { feeds, version, insideNotice: shown ?? null, dismiss, openMeeting };
}

function readCounter(key, now) {
  try {
    return careDay(window.localStorage.getItem(key), now);
  } catch {
    return careDay(null, now);
  }
}

// Care prompts: one step per tick, never two at once; a settings change starts over.
export function useCareReminders({ host, portable, workspace, setError }) {
  const design = workspace.design;
  const care = careOf(design);
  const alerts = alertsOf(design);
  const key = careStorageKey(portable);
  const [counter, setCounter] = useState(() => readCounter(key, host.now()));
  const [inside, setInside] = useState(null);
  const ticker = useRef(newTicker());
  const generation = useRef(0);
  const running = useRef(false);
  const state = useRef({});
  useLayoutEffect(() => {
    state.current = { care, alerts, counter, workspace };
  });

  const store = useCallback(
    (next) => {
      state.current.counter = next;
      setCounter(next);
      try {
        window.localStorage.setItem(key, JSON.stringify(next));
      } catch {
        setError(CARE_SAVE_FAILED);
      }
    },
    [key, setError],
  );

  // A switched storage mode reads its own counter; changed settings start listening over.
  const settingsKey = JSON.stringify([
    care.enabled,
    care.water,
    care.walk,
    care.interval,
    care.limit,
    alerts.mode,
    alerts.quiet,
    alerts.from,
    alerts.to,
  ]);
  const [seen, setSeen] = useState({ key, settingsKey });
  if (seen.key !== key || seen.settingsKey !== settingsKey) {
    setSeen({ key, settingsKey });
    if (seen.key !== key) setCounter(readCounter(key, host.now()));
    if (seen.settingsKey !== settingsKey) setInside(null);
  }
  useEffect(() => {
    generation.current += 1;
    ticker.current = resetTicker(ticker.current);
  }, [key, settingsKey]);

  useEffect(() => {
    if (!inside) return undefined;
    const timer = setTimeout(() => setInside(null), INSIDE_MS);
    return () => clearTimeout(timer);
  }, [inside]);

  const step = useCallback(async () => {
    if (!host.inside || running.current || !state.current.care.enabled) return;
    running.current = true;
    const mine = generation.current;
    try {
      const modeInside = state.current.alerts.mode === "inside";
      const available = await host.commands.careAvailable(modeInside);
      if (generation.current !== mine) return;
      const now = host.now();
      let counterNow = careDay(state.current.counter, now);
      if (JSON.stringify(counterNow) !== JSON.stringify(state.current.counter)) store(counterNow);
      const { care: c, alerts: a, workspace: ws } = state.current;
      const result = careTick(
        ticker.current,
        c,
        a,
        counterNow,
        ws.personal?.timer ?? null,
        available === true && !anyDialogOpen(),
        now,
      );
      ticker.current = result.ticker;
      const prompt = result.prompt;
      if (!prompt) return;
      if (modeInside) {
        setInside(prompt);
        ticker.current = acknowledge(ticker.current, prompt).ticker;
        store(recordPrompt(counterNow, { ...prompt, action: "shown" }));
      } else {
        const { sounds: _s, ...options } = a;
        await host.commands.previewSend(
          careSample({
            look: normalizeLook(ws.personal?.kest ?? null),
            theme: lookOf(ws.design).theme,
            options,
            prompt,
          }),
          false,
        );
      }
    } catch (error) {
      if (generation.current === mine) setError(errorMessage(error));
    } finally {
      running.current = false;
    }
  }, [host, store, setError]);
  useNativeEvent(host, "calendar-tick", step);

  const pause = (flag) => {
    store(pauseDay(careDay(state.current.counter, host.now()), flag));
    ticker.current = resetTicker(ticker.current);
    setInside(null);
  };
  useNativeEvent(host, "care-response", (prompt) => {
    if (!prompt || typeof prompt !== "object") return;
    const now = host.now();
    const today = careDay(state.current.counter, now);
    if (prompt.action === "pause") {
      if (addDays(0, prompt.at) === today.day) pause(true);
      return;
    }
    if (prompt.action !== "shown") return;
    const result = acknowledge(ticker.current, prompt);
    if (!result.accepted) return;
    ticker.current = result.ticker;
    store(recordPrompt(today, prompt));
  });

  return { counter, inside, pause, close: () => setInside(null) };
}
