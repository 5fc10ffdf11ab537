// The main window's side of notices: the queue of answers that come back from the reminder
// popup, the ringing-reminders row and the bar of a finished focus countdown.
import { useEffect, useRef, useState } from "react";
import { Icon, IconButton } from "../components/Icon.jsx";
import { noticeRoute, ringingKey, ringingReminders } from "../model/banner.js";
import { focusBannerInfo, isBreak } from "../model/focus.js";

const DIALOG_RECHECK_MS = 250;

// `ready` says whether an answer may be taken now (no save, panel, popup or dialog in the way);
// `act` carries a route out. The queue keeps answers in arrival order.
export function useNoticeActions({ host, ready, workspace, act, now }) {
  const [queue, setQueue] = useState([]);
  useEffect(() => {
    if (!host.inside) return undefined;
    let active = true;
    let stop = null;
    host
      .listen("kest-open", ({ payload }) => {
        // The delay of a calendar notice belongs to the calendar feeds; other answers queue up.
        if (active && payload && typeof payload === "object" && !(payload.calendar && payload.minutes === 5))
          setQueue((q) => [...q, payload]);
      })
      .then(
        (off) => (active ? (stop = off) : off()),
        () => {},
      );
    return () => {
      active = false;
      stop?.();
    };
  }, [host]);

  const busy = useRef(false);
  // A page's own dialog (a counter's, a habit day's) closes without the window hearing of it:
  // while one holds the queue, look again shortly.
  const [recheck, setRecheck] = useState(0);
  useEffect(() => {
    if (!queue.length || !ready || !document.querySelector("dialog[open]")) return undefined;
    const id = setTimeout(() => setRecheck((n) => n + 1), DIALOG_RECHECK_MS);
    return () => clearTimeout(id);
  }, [queue, ready, recheck]);
  useEffect(() => {
    if (!queue.length || !ready || busy.current || document.querySelector("dialog[open]")) return;
    busy.current = true;
    const [first] = queue;
    setQueue((q) => q.slice(1));
    const timer = workspace.personal.timer;
    const key = timer?.ready ? focusBannerInfo(workspace).key : null;
    const route = noticeRoute(workspace, first, key, host.now());
    if (route) act(route);
    busy.current = false;
  }, [queue, ready, workspace, act, host, now, recheck]);

  return { clear: () => setQueue([]) };
}

// Carries out an answer's route (see noticeRoute) in the main window.
export function carryOut(route, { focus, commit, go, setPanel, setPage, setNotice, openMeeting, edit, workspace }) {
  if (route.focus) return focus.act(route.focus);
  if (route.calendar) return openMeeting(route.calendar, route.join);
  if (route.commit) return commit(route.commit);
  if (route.task) {
    go("board", route.task.board);
    return setPanel({ kind: "task", item: route.task.task, col: route.task.task.col, boardIndex: route.task.board });
  }
  if (route.counter) return go("counters", undefined, { counter: route.counter });
  if (route.habit) return go("habits", undefined, { habit: route.habit });
  if (route.inbox) {
    go("inbox");
    const entry = (workspace.personal.inbox ?? []).find((e) => e.id === route.inbox);
    return entry ? edit(entry) : undefined;
  }
  if (route.reminder) {
    go("reminders");
    return setPanel({ kind: "reminder", reminder: route.reminder });
  }
  if (route.go) {
    go(route.go);
    if (route.day) setPage((p) => ({ ...p, calendarDay: route.day }));
  }
  if (route.text) setNotice(route.text);
}

export function useRinging(workspace, now, section, host) {
  const [dismissed, setDismissed] = useState("");
  const list = ringingReminders(workspace, host.now());
  const key = ringingKey(list);
  const onReminders = section === "reminders";
  // Entering or leaving the reminders page dismisses what rings now.
  const [wasOnReminders, setWasOnReminders] = useState(onReminders);
  if (wasOnReminders !== onReminders) {
    setWasOnReminders(onReminders);
    setDismissed(key);
  }
  const shown = !onReminders && key !== "" && key !== dismissed;
  return { list, key, shown, dismiss: () => setDismissed(key), forget: () => setDismissed("") };
}

export function RingingBanner({ list, go, dismiss }) {
  return (
    <div className="row reminderBanner" role="status">
      <Icon name="bell" />
      <button type="button" className="fill" onClick={() => go("reminders")}>
        {list.length === 1 ? "Напоминание · " + list[0].name : "Напоминания · " + list.length}
      </button>
      <IconButton name="close" label="Скрыть уведомление" action={dismiss} />
    </div>
  );
}

export function FocusReadyBar({ workspace, focus }) {
  const info = focusBannerInfo(workspace);
  const rest = isBreak(workspace.personal.timer);
  return (
    <div className="row focusDone" role="status">
      <button type="button" className="fill" onClick={() => focus.open()}>
        {info.title}
      </button>
      {rest ? (
        <button type="button" className="primary" onClick={() => focus.act("next")}>
          Начать
        </button>
      ) : (
        <button type="button" className="primary" onClick={() => focus.act("rest")}>
          Перерыв
        </button>
      )}
      {rest ? null : (
        <button type="button" onClick={() => focus.act("extend")}>
          Ещё 5 минут
        </button>
      )}
      <IconButton name="close" label="Позже" action={() => focus.act("later")} />
    </div>
  );
}
