// The focus controller: the main window's one owner of timer changes. It applies the actions of
// every button, notices a countdown's end (once per run and deadline), asks whether the computer
// slept, mirrors the timer to the native side for the tray and the mini window, shows the
// timer's dialogs and guards closing while a timer counts. Also the small timer widgets.
import { createContext, useCallback, useContext, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { DayDialog } from "../../components/confirm.jsx";
import { IconButton } from "../../components/Icon.jsx";
import { usePageShown } from "../../components/pageShown.js";
import {
  applyReview,
  focusBannerInfo,
  focusPhase,
  focusSnapshot,
  formatClock,
  isBreak,
  isRunning,
  isUnderReview,
  markReady,
  markReview,
  reviewMaximum,
  secondTickDelay,
  startTimer,
  stopTimer,
  timerAction,
  timerClockText,
  timerDeadline,
  timerLine,
  timerStateText,
} from "../../model/focus.js";
import { notificationGate, soundsOf } from "../../model/alerts.js";
import { alertsOf } from "../../model/look.js";
import { resolveTask, sameTask } from "../../model/refs.js";
import { setPersonal } from "../../model/changes.js";
import { errorText } from "../../model/errors.js";

export const FocusContext = createContext({ act: () => {}, start: () => {}, mini: () => {}, open: () => {} });
export const useFocus = () => useContext(FocusContext);

export const FINISH_FAILED = "Таймер завершён. Не удалось показать уведомление Linux.";

// One timer for every clock of the page (the sidebar's badge, the header's, the focus page):
// they tick together on the seconds of the running segment, so the page wakes once a second.
const tickers = new Map();

function joinTicker(since, clock, listener) {
  const key = since;
  let ticker = tickers.get(key);
  if (!ticker || ticker.clock !== clock) {
    // A clock read through another function (the host's, the plain one) takes the timer over
    // with the clocks already following it.
    if (ticker) clearTimeout(ticker.id);
    ticker = { clock, listeners: ticker?.listeners ?? new Set(), id: 0 };
    tickers.set(key, ticker);
    const own = ticker;
    const tick = () => {
      const t = own.clock();
      own.id = setTimeout(tick, secondTickDelay(since, t));
      for (const fn of Array.from(own.listeners)) fn(t);
    };
    own.id = setTimeout(tick, secondTickDelay(since, clock()));
  }
  const listeners = ticker.listeners;
  listeners.add(listener);
  listener(clock());
  return () => {
    listeners.delete(listener);
    const current = tickers.get(key);
    if (listeners.size > 0 || current?.listeners !== listeners) return;
    clearTimeout(current.id);
    tickers.delete(key);
  };
}

// Calls `listener` with the current time each second while the timer runs, on the seconds of its
// segment, without rendering anything: for clocks that write their few characters themselves.
// A hidden page (a window in the tray, the hidden mini window) does not tick.
export function useSecondListener(timer, clock = Date.now, listener) {
  const shown = usePageShown();
  const running = isRunning(timer) && shown;
  const since = timer?.since ?? 0;
  const latest = useRef(listener);
  useLayoutEffect(() => {
    latest.current = listener;
  });
  useEffect(() => {
    if (!running) return undefined;
    return joinTicker(since, clock, (now) => latest.current(now));
  }, [running, since, clock]);
  return running;
}

// Re-renders each second while the timer runs, on the seconds of its segment; the current time.
export function useSecondTick(timer, clock = Date.now) {
  const [now, setNow] = useState(() => clock());
  const running = useSecondListener(timer, clock, setNow);
  return running ? now : clock();
}

// Writes a clock's text into its element when it changed, keeping the text node: its renderer is
// laid out again, not made anew. False when nothing changed.
export function writeText(el, text) {
  if (!el || el.textContent === text) return false;
  if (el.firstChild) el.firstChild.data = text;
  else el.textContent = text;
  return true;
}

function badgeText(snapshot, now) {
  const timer = snapshot.timer;
  if (isUnderReview(timer)) return "?";
  if (timer?.ready) return "Готово";
  return (timer && !isRunning(timer) ? "Ⅱ " : "") + timerClockText(snapshot, now);
}

export function FocusBadge({ snapshot, now }) {
  return <span className="focusBadge">{badgeText(snapshot, now)}</span>;
}

// The badge of the sidebar and the header, ticking on its own so the window around it does not:
// each second it writes its text, never rendering. It writes two frames after the tick: changed in
// the same frame as the focus page's dial, the two far-apart spots would be painted as one box
// spanning the window.
export function LiveFocusBadge({ workspace, clock = Date.now }) {
  const snapshot = focusSnapshot(workspace);
  const span = useRef(null);
  const frame = useRef(0);
  const paint = (now) => writeText(span.current, badgeText(snapshot, now));
  useLayoutEffect(() => {
    paint(clock());
  });
  useEffect(() => () => cancelAnimationFrame(frame.current), []);
  useSecondListener(snapshot.timer, clock, (now) => {
    cancelAnimationFrame(frame.current);
    frame.current = requestAnimationFrame(() => {
      frame.current = requestAnimationFrame(() => paint(now));
    });
  });
  return <span ref={span} className="focusBadge" />;
}

// The buttons for the snapshot's state; `send` gets an action name or "open".
export function FocusButtons({ snapshot, compact = false, send }) {
  const timer = snapshot.timer;
  const b = (label, action, primary = false) => (
    <button key={action} type="button" className={primary ? "primary" : undefined} onClick={() => send(action)}>
      {label}
    </button>
  );
  let buttons;
  if (isUnderReview(timer)) buttons = [b("Проверить", "open", true)];
  else if (timer?.ready && isBreak(timer)) buttons = [b("Начать", "next", true), b("Позже", "later")];
  else if (timer?.ready)
    buttons = [
      b("Перерыв · " + snapshot.minutes + " мин", "rest", true),
      b("Ещё 5 минут", "extend"),
      b("Позже", "later"),
    ];
  else if (timer) {
    const first = isRunning(timer) ? b("Пауза", "pause", true) : b("Продолжить", "resume", true);
    buttons = compact
      ? [first, <IconButton key="finish" name="check" label="Завершить фокус" action={() => send("finish")} />]
      : [first, b("Завершить", "finish"), b("Отменить", "cancel")];
  } else buttons = [b("Начать", "start", true)];
  return <div className={"row focusButtons" + (compact ? " compact" : "")}>{buttons}</div>;
}

// The my-day timer block.
export function DayClock({ workspace, clock }) {
  const focus = useFocus();
  const snapshot = focusSnapshot(workspace);
  const now = useSecondTick(snapshot.timer, clock);
  return (
    <div className="dayClock">
      <span className="clock">{timerClockText(snapshot, now)}</span>
      <FocusButtons
        snapshot={snapshot}
        compact
        send={(action) => (action === "open" ? focus.open() : focus.act(action))}
      />
      <p className="clip">{timerLine(snapshot.timer, snapshot.title)}</p>
    </div>
  );
}

const resolves = (workspace, ref) => !!ref && !!resolveTask(workspace, ref);

// The native side's words: the tray, the mini window and the tick thread.
function useFocusEvents(host, inside, { mini, wake, openFocus, act, check, live }) {
  useEffect(() => {
    if (!inside) return undefined;
    let active = true;
    const offs = [];
    const keep = (promise) =>
      promise.then(
        (off) => (active ? offs.push(off) : off()),
        () => {},
      );
    keep(
      host.listen("focus-command", ({ payload }) => {
        if (payload === "mini") mini();
        else if (payload === "wake") wake();
        else if (payload === "open") openFocus();
        else if (typeof payload === "string" && !live.current.prompt) act(payload);
      }),
    );
    keep(host.listen("focus-due", () => check()));
    return () => {
      active = false;
      offs.forEach((off) => off());
    };
  }, [inside, host, mini, wake, openFocus, act, check, live]);
}

// Every native call answers through a promise, also where a command is missing.
function useNativeCommands(host) {
  return useMemo(
    () =>
      new Proxy(
        {},
        {
          get:
            (_, name) =>
            (...args) =>
              Promise.resolve().then(() => host.commands[name](...args)),
        },
      ),
    [host],
  );
}

// The end check: sleep first, then the deadline, each ending handled once.
function useEndCheck({ inside, commands, host, save, liveRef, setPrompt }) {
  const handled = useRef("");
  return useCallback(async () => {
    let slept = 0;
    if (inside) {
      try {
        slept = Number(await commands.focusSleep()) || 0;
      } catch {
        slept = 0;
      }
    }
    const { busy: b, closing: c, workspace: ws } = liveRef.current;
    const timer = ws.personal.timer;
    if (b || c || !isRunning(timer)) return;
    if (slept && slept >= timer.since) {
      setPrompt(null);
      save(markReview(ws.personal, slept));
      return;
    }
    const deadline = timerDeadline(timer);
    const now = host.now();
    if (!deadline || deadline > now) return;
    const key = `${timer.run}:${deadline}`;
    if (handled.current === key) return;
    handled.current = key;
    const personal = markReady(ws.personal, now);
    setPrompt((p) => (p === "exit" ? p : null));
    save(personal);
    const next = setPersonal(ws, personal);
    const gate = notificationGate(next, now);
    if (gate && inside) {
      const info = focusBannerInfo(next);
      commands
        .focusFinished({
          sound: gate.sound,
          banner: gate.banner,
          sounds: soundsOf(alertsOf(ws.design)),
          body: info.title + ". " + info.subtitle,
        })
        .catch(() => liveRef.current.notify(FINISH_FAILED));
    }
  }, [inside, commands, host, save, liveRef, setPrompt]);
}

// Checks at the deadline of a running timer and tells the native side the deadline and the
// timer's state for the tray and the mini window.
function useTimerMirror({ workspace, inside, commands, host, check, busy, closing, wake }) {
  const personal = workspace.personal;
  const timer = personal.timer;
  const deadline = timerDeadline(timer);
  useEffect(() => {
    if (!isRunning(timer)) return undefined;
    check();
    if (!deadline) return undefined;
    const id = setTimeout(check, Math.max(0, deadline - host.now()) + 10);
    return () => clearTimeout(id);
  }, [timer, deadline, busy, closing, wake, check, host]);

  useEffect(() => {
    if (inside) commands.watchFocus(deadline).catch(() => {});
  }, [inside, commands, deadline]);

  const snapshot = focusSnapshot(workspace);
  const phase = focusPhase(timer);
  const mirror = JSON.stringify([phase, snapshot]);
  useEffect(() => {
    if (!inside) return;
    const [p, s] = JSON.parse(mirror);
    commands.focusSync(p, s).catch(() => {});
  }, [inside, commands, mirror]);
  return { timer, snapshot };
}

// `store` saves a new personal record; `openPage` shows the focus page; `notify` shows a short
// notice; `busy` while saving or another modal task runs; `flush` writes everything before exit.
export function useFocusController({ workspace, store, openPage, notify, busy, flush, host }) {
  const inside = host.inside;
  const commands = useNativeCommands(host);
  const [prompt, setPrompt] = useState(null);
  const [closing, setClosing] = useState(false);
  const [deferred, setDeferred] = useState(null);
  const [exitError, setExitError] = useState("");
  const [wake, setWake] = useState(0);
  const live = useRef({ workspace, busy, closing, prompt, store, openPage, notify, flush });
  useLayoutEffect(() => {
    live.current = { workspace, busy, closing, prompt, store, openPage, notify, flush };
  });

  const personalNow = () => live.current.workspace.personal;
  const save = useCallback((personal) => {
    if (personal !== live.current.workspace.personal) live.current.store(personal);
  }, []);

  const act = useCallback(
    (action) => {
      const { busy: b, closing: c, workspace: ws } = live.current;
      if (b || c || isUnderReview(ws.personal.timer)) return;
      if (action === "cancel") {
        if (ws.personal.timer && !ws.personal.timer.ready) setPrompt("cancel");
        return;
      }
      let personal = ws.personal;
      if ((action === "start" || action === "next") && personal.focus && !resolves(ws, personal.focus))
        personal = { ...personal, focus: null };
      save(timerAction(personal, action, host.now()));
    },
    [host, save],
  );

  const openFocus = useCallback(() => {
    setDeferred(null);
    live.current.openPage();
  }, []);

  const start = useCallback(
    (task, open = false) => {
      const { busy: b, closing: c, workspace: ws } = live.current;
      if (b || c) return;
      const personal = ws.personal;
      const timer = personal.timer;
      if (isUnderReview(timer)) return live.current.openPage();
      if (timer && !timer.ready) {
        if (sameTask(task, personal.focus) && !isBreak(timer)) live.current.openPage();
        else setPrompt({ start: task });
        return;
      }
      const now = host.now();
      const base = timer ? stopTimer(personal, false, now) : personal;
      save(startTimer(base, task, now));
      if (open) live.current.openPage();
    },
    [host, save],
  );

  const mini = useCallback(() => {
    commands.focusControl("show").catch((error) => live.current.notify(errorText(error)));
  }, [commands]);

  const check = useEndCheck({ inside, commands, host, save, liveRef: live, setPrompt });

  const { timer, snapshot } = useTimerMirror({ workspace, inside, commands, host, check, busy, closing, wake });

  const bumpWake = useCallback(() => setWake((n) => n + 1), []);
  useFocusEvents(host, inside, { mini, wake: bumpWake, openFocus, act, check, live });

  const requestExit = useCallback(() => {
    const { busy: b, closing: c, workspace: ws } = live.current;
    if (c || b) return false;
    if (!isRunning(ws.personal.timer)) return true;
    setExitError("");
    setPrompt("exit");
    return false;
  }, []);

  const leave = async (keep) => {
    if (live.current.closing) return;
    setClosing(true);
    setExitError("");
    try {
      save(stopTimer(personalNow(), keep, host.now()));
      await live.current.flush();
      await host.destroy?.();
    } catch (error) {
      setExitError("Не удалось выйти. " + errorText(error));
      setClosing(false);
    }
  };

  const dismiss = () => {
    if (!live.current.closing) setPrompt(null);
  };

  const dialogs = (
    <FocusDialogs
      timer={timer}
      prompt={prompt}
      deferred={deferred}
      closing={closing}
      exitError={exitError}
      snapshot={snapshot}
      host={host}
      dismiss={dismiss}
      leave={leave}
      defer={setDeferred}
      openFocus={openFocus}
      change={(make) => {
        setPrompt(null);
        save(make(personalNow(), host.now()));
      }}
      credit={(seconds) => save(applyReview(personalNow(), seconds, host.now()))}
    />
  );

  const value = useMemo(() => ({ act, start, mini, open: openFocus, inside }), [act, start, mini, openFocus, inside]);
  return { value, dialogs, requestExit, closing, prompt, deferred, snapshot };
}

// The dialog currently due: the review of a timer stopped by a sleep, the exit question, the
// cancel question or the start of another task while one runs.
function FocusDialogs({
  timer,
  prompt,
  deferred,
  closing,
  exitError,
  snapshot,
  host,
  dismiss,
  leave,
  defer,
  openFocus,
  change,
  credit,
}) {
  if (isUnderReview(timer) && deferred !== timer.review) {
    return (
      <ReviewDialog
        key={timer.review}
        timer={timer}
        now={host.now()}
        close={() => defer(timer.review)}
        credit={credit}
      />
    );
  }
  if (prompt === "exit") {
    return (
      <DayDialog title="Выйти из Sorvik?" close={dismiss} className="focusPrompt">
        <p>Таймер ещё работает. Можно сохранить фактическое время или продолжить после следующего запуска.</p>
        {exitError ? (
          <p role="alert" className="danger">
            {exitError}
          </p>
        ) : null}
        <div className="row actions">
          <button type="button" disabled={closing} onClick={dismiss}>
            Назад
          </button>
          <button type="button" disabled={closing} onClick={() => leave(false)}>
            Завершить и выйти
          </button>
          <button type="button" className="primary" disabled={closing} onClick={() => leave(true)}>
            Оставить на паузе
          </button>
        </div>
      </DayDialog>
    );
  }
  if (prompt === "cancel" && timer && !timer.ready) {
    const rest = isBreak(timer);
    return (
      <DayDialog title={rest ? "Отменить перерыв?" : "Отменить сессию?"} close={dismiss} className="focusPrompt">
        <p>
          {rest
            ? "Можно вернуться к работе позже."
            : "Время этой сессии, включая отрезки до пауз, будет исключено из отчёта. Задача останется без изменений."}
        </p>
        <div className="row actions">
          <button type="button" onClick={dismiss}>
            Назад
          </button>
          <button type="button" className="primary" onClick={() => change((p, now) => timerAction(p, "cancel", now))}>
            Отменить сессию
          </button>
        </div>
      </DayDialog>
    );
  }
  if (prompt?.start && timer && !timer.ready) {
    const pending = prompt.start;
    return (
      <DayDialog title="Уже идёт сессия" close={dismiss} className="focusPrompt">
        <p>
          {snapshot.title +
            " · " +
            timerStateText(timer) +
            ". Если начать новую сессию, отработанное время сохранится."}
        </p>
        <div className="row actions">
          <button
            type="button"
            onClick={() => {
              dismiss();
              openFocus();
            }}
          >
            К текущей
          </button>
          <button
            type="button"
            className="primary"
            onClick={() => {
              change((p, now) => startTimer(stopTimer(p, false, now), pending, now));
              openFocus();
            }}
          >
            Завершить и начать новую
          </button>
        </div>
      </DayDialog>
    );
  }
  return null;
}

function ReviewDialog({ timer, now, close, credit }) {
  const maximum = reviewMaximum(timer, now);
  const preset = Math.min(maximum, Math.max(0, Math.floor((timer.review - timer.since) / 1000)));
  const [minutes, setMinutes] = useState(String(Math.floor(preset / 60)));
  const [seconds, setSeconds] = useState(String(preset % 60));
  const whole = (text) => /^\d+$/.test(text.trim());
  const total = whole(minutes) && whole(seconds) && Number(seconds) <= 59 ? Number(minutes) * 60 + Number(seconds) : -1;
  const valid = total >= 0 && total <= maximum;
  return (
    <DayDialog title="Проверить время" close={close} className="focusPrompt focusReview">
      <p>
        {"После сна или неожиданного выхода таймер остановлен. Укажите, сколько времени прошло " +
          (isBreak(timer) ? "на отдыхе" : "за работой") +
          " с последнего запуска. Паузы не учитываются."}
      </p>
      <p className="hint">
        {"Уже учтено в этой сессии · " +
          formatClock(timer.elapsed) +
          ". Последний отрезок · до " +
          formatClock(maximum) +
          "."}
      </p>
      <div className="row">
        <label className="field">
          <span>Минуты</span>
          <input
            type="number"
            min={0}
            max={Math.floor(maximum / 60)}
            value={minutes}
            onChange={(e) => setMinutes(e.target.value)}
          />
        </label>
        <label className="field">
          <span>Секунды</span>
          <input type="number" min={0} max={59} value={seconds} onChange={(e) => setSeconds(e.target.value)} />
        </label>
      </div>
      <div className="row actions">
        <button type="button" onClick={() => credit(0)}>
          Пропустить отрезок
        </button>
        <button type="button" className="primary" disabled={!valid} onClick={() => credit(total)}>
          Подтвердить
        </button>
      </div>
    </DayDialog>
  );
}
