// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";
import { Profiler, act, useState } from "react";
import { FINISH_FAILED, FocusButtons, FocusContext, useFocusController } from "./controller.jsx";
import FocusPanel from "./FocusPanel.jsx";
import { byText, cleanup, click, render, settle } from "../../components/testkit.jsx";
import { board, task, workspace } from "../../model/testkit.js";

afterEach(async () => {
  await cleanup();
  vi.useRealTimers();
});

const T0 = new Date(2025, 2, 14, 10).getTime();
// The badge writes two frames after its tick; the page's frames run on immediates here.
const frames = () =>
  act(async () => {
    for (let i = 0; i < 3; i += 1) await new Promise((done) => setImmediate(done));
  });
const ref = { board: "b1", task: "t1" };
const running = { run: "r1", mode: "work", limit: 1500, since: T0, elapsed: 0 };
const start = (personal = {}, design = {}) =>
  workspace([board({ id: "b1", items: [task({ id: "t1", name: "Отчёт" }), task({ id: "t2", name: "Письма" })] })], {
    personal: { start: "focus", days: {}, notes: [], inbox: [], focus: ref, sessions: [], kest: null, ...personal },
    design: {
      intro: "done",
      alerts: { mode: "kest", sound: true, quiet: false, from: "22:00", to: "08:00" },
      ...design,
    },
  });

function harness({ initial, now, commands = {}, busy = false }) {
  const clock = { now };
  const calls = [];
  const listeners = {};
  const host = {
    inside: true,
    now: () => clock.now,
    destroy: vi.fn(async () => {}),
    listen: vi.fn(async (name, fn) => {
      listeners[name] = fn;
      return () => {};
    }),
    commands: new Proxy(
      {},
      {
        get: (_, name) =>
          commands[name] ??
          (async (...args) => {
            calls.push([name, ...args]);
            return null;
          }),
      },
    ),
  };
  const out = { host, clock, calls, listeners, notices: [], stored: [], api: null };
  function Frame() {
    const [ws, setWs] = useState(initial);
    const focus = useFocusController({
      workspace: ws,
      host,
      busy,
      notify: (t) => out.notices.push(t),
      flush: async () => {},
      openPage: () => out.notices.push("page"),
      store: (personal) => {
        out.stored.push(personal);
        setWs((w) => ({ ...w, personal }));
      },
    });
    out.api = focus;
    out.ws = ws;
    return (
      <FocusContext.Provider value={focus.value}>
        {focus.dialogs}
        <FocusPanel workspace={ws} update={(p) => setWs((w) => ({ ...w, personal: p }))} clock={host.now} />
      </FocusContext.Provider>
    );
  }
  return { ...out, Frame, get: () => out };
}

describe("the focus controller", () => {
  test("a countdown that ended is handled once: ready, stored and announced with the banner", async () => {
    const h = harness({ initial: start({ timer: running }), now: T0 + 1500 * 1000 + 5 });
    await render(<h.Frame />);
    await settle();
    await act(async () => h.listeners["focus-due"]());
    await settle();
    const o = h.get();
    expect(o.ws.personal.timer).toMatchObject({ ready: true, elapsed: 1500, since: 0 });
    const finished = o.calls.filter(([name]) => name === "focusFinished");
    expect(finished).toHaveLength(1);
    expect(finished[0][1]).toMatchObject({
      sound: true,
      body: "Фокус завершён · 25:00. Отчёт",
      banner: { focusEnd: true, focusInfo: { title: "Фокус завершён · 25:00" } },
    });
    expect(o.calls.filter(([name]) => name === "focusSync").at(-1)).toEqual([
      "focusSync",
      3,
      expect.objectContaining({ title: "Отчёт", minutes: 5 }),
    ]);
  });

  test("a failed notice says so; quiet hours make none", async () => {
    const fails = harness({
      initial: start({ timer: running }),
      now: T0 + 1500 * 1000,
      commands: {
        focusFinished: async () => {
          throw "нет";
        },
      },
    });
    await render(<fails.Frame />);
    await settle();
    expect(fails.get().notices).toContain(FINISH_FAILED);
    await cleanup();
    const quiet = harness({
      initial: start({ timer: running }, { alerts: { mode: "kest", quiet: true, from: "09:00", to: "17:00" } }),
      now: T0 + 1500 * 1000,
    });
    await render(<quiet.Frame />);
    await settle();
    expect(quiet.get().ws.personal.timer.ready).toBe(true);
    expect(quiet.get().calls.some(([name]) => name === "focusFinished")).toBe(false);
  });

  test("after a sleep past the deadline the timer goes to review and the dialog offers the rest of the countdown", async () => {
    const h = harness({
      initial: start({ timer: running }),
      now: T0 + 3600 * 1000,
      commands: { focusSleep: async () => T0 + 600 * 1000 },
    });
    const { container } = await render(<h.Frame />);
    await settle();
    expect(h.get().ws.personal.timer.review).toBe(T0 + 600 * 1000);
    const dialog = container.querySelector("dialog.focusReview");
    expect(dialog.textContent).toContain("Последний отрезок · до 25:00.");
    expect([...dialog.querySelectorAll("input")].map((i) => i.value)).toEqual(["10", "0"]);
    await click(byText(dialog, "button", "Подтвердить"));
    expect(h.get().ws.personal.timer).toMatchObject({ elapsed: 600, since: 0 });
    expect(h.get().ws.personal.timer.review).toBeUndefined();
  });

  test.each([
    ["running", { timer: running }, false, "exit"],
    ["paused", { timer: { ...running, since: 0, elapsed: 60 } }, true, null],
    ["ready", { timer: { ...running, since: 0, elapsed: 1500, ready: true } }, true, null],
    ["under review", { timer: { ...running, review: T0 + 1000 } }, true, null],
    ["none", {}, true, null],
  ])("exit with a %s timer", async (_, personal, allowed, prompt) => {
    const h = harness({ initial: start(personal), now: T0 + 60000 });
    await render(<h.Frame />);
    await settle();
    let answer;
    await act(async () => {
      answer = h.get().api.requestExit();
    });
    expect(answer).toBe(allowed);
    expect(h.get().api.prompt).toBe(prompt);
  });

  test("Оставить на паузе stores the timer paused, then closes the window", async () => {
    const h = harness({ initial: start({ timer: running }), now: T0 + 90 * 1000 });
    const { container } = await render(<h.Frame />);
    await settle();
    await act(async () => h.get().api.requestExit());
    await click(byText(container, "dialog button", "Оставить на паузе"));
    await settle();
    expect(h.get().ws.personal.timer).toMatchObject({ since: 0, elapsed: 90 });
    expect(h.host.destroy).toHaveBeenCalledTimes(1);
  });

  test("starting another task while one runs asks first; the same task just opens the page", async () => {
    const h = harness({ initial: start({ timer: running }), now: T0 + 60000 });
    const { container } = await render(<h.Frame />);
    await settle();
    await act(async () => h.get().api.value.start(ref, true));
    expect(h.get().notices).toEqual(["page"]);
    await act(async () => h.get().api.value.start({ board: "b1", task: "t2" }, true));
    const dialog = container.querySelector("dialog[open]");
    expect(dialog.textContent).toContain("Отчёт · Фокус. Если начать новую сессию, отработанное время сохранится.");
    await click(byText(dialog, "button", "Завершить и начать новую"));
    const p = h.get().ws.personal;
    expect(p.focus).toEqual({ board: "b1", task: "t2" });
    expect(p.timer.since).toBe(T0 + 60000);
    expect(p.sessions).toHaveLength(1);
  });

  test("a tray word acts unless a prompt is open; cancel only asks", async () => {
    const h = harness({ initial: start({ timer: running }), now: T0 + 60000 });
    const { container } = await render(<h.Frame />);
    await settle();
    await act(async () => h.listeners["focus-command"]({ payload: "cancel" }));
    expect(container.querySelector("dialog[open] h2").textContent).toBe("Отменить сессию?");
    await act(async () => h.listeners["focus-command"]({ payload: "pause" }));
    expect(h.get().ws.personal.timer.since).toBe(T0);
    await click(byText(container, "dialog button", "Назад"));
    await act(async () => h.listeners["focus-command"]({ payload: "pause" }));
    expect(h.get().ws.personal.timer).toMatchObject({ since: 0, elapsed: 60 });
  });
});

describe("the timer widgets", () => {
  const snap = (timer) => ({ timer, minutes: 15, idle: 1500, title: "Отчёт" });
  test.each([
    ["none", null, false, ["Начать"]],
    ["running", running, false, ["Пауза", "Завершить", "Отменить"]],
    ["running, compact", running, true, ["Пауза", "Завершить фокус"]],
    ["paused", { ...running, since: 0, elapsed: 5 }, false, ["Продолжить", "Завершить", "Отменить"]],
    [
      "ready work",
      { ...running, since: 0, elapsed: 1500, ready: true },
      false,
      ["Перерыв · 15 мин", "Ещё 5 минут", "Позже"],
    ],
    ["ready break", { ...running, mode: "break", since: 0, elapsed: 300, ready: true }, false, ["Начать", "Позже"]],
    ["under review", { ...running, review: T0 }, false, ["Проверить"]],
  ])("buttons: %s", async (_, timer, compact, labels) => {
    const send = vi.fn();
    const { container } = await render(<FocusButtons snapshot={snap(timer)} compact={compact} send={send} />);
    expect([...container.querySelectorAll("button")].map((b) => b.getAttribute("aria-label") ?? b.textContent)).toEqual(
      labels,
    );
  });

  test("the panel: modes locked while a timer exists; intervals saved reset the cycle only for a new length", async () => {
    const h = harness({ initial: start({ cycle: 2 }), now: T0 });
    const { container } = await render(<h.Frame />);
    await settle();
    expect(byText(container, "button", "Секундомер").disabled).toBe(false);
    expect(container.querySelectorAll(".cycleDots .dot.done")).toHaveLength(2);
    expect(container.querySelector(".focusInfo p").textContent).toBe("25 мин работы · 5 мин отдыха");
    await click(byText(container, "button", "Настроить интервалы"));
    const field = (name) => container.querySelector(`dialog input[name=${name}]`);
    const type = (name, value) =>
      act(async () => {
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field(name), value);
        field(name).dispatchEvent(new Event("input", { bubbles: true }));
      });
    await type("work", "241");
    expect(byText(container, "dialog button", "Сохранить").disabled).toBe(true);
    expect(container.querySelector("dialog .hint").textContent).toContain("Допустимо от 1 до 240");
    await type("work", "50");
    await type("every", "3");
    await click(byText(container, "dialog button", "Сохранить"));
    expect(h.get().ws.personal).toMatchObject({ cycle: 0, intervals: { work: 50, every: 3 } });
    expect(container.querySelectorAll(".cycleDots .dot")).toHaveLength(3);
    await act(async () => h.get().api.value.act("start"));
    expect(byText(container, "button", "Секундомер").disabled).toBe(true);
  });
});

describe("the page's clocks", () => {
  test("every running clock of the page shares one timer a second", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    let now = T0 + 1500;
    const clock = () => now;
    const { LiveFocusBadge } = await import("./controller.jsx");
    const ws = start({ timer: running });
    const { container } = await render(
      <>
        <LiveFocusBadge workspace={ws} clock={clock} />
        <LiveFocusBadge workspace={ws} clock={clock} />
      </>,
    );
    expect(vi.getTimerCount()).toBe(1);
    const before = [...container.querySelectorAll(".focusBadge")].map((e) => e.textContent);
    now = T0 + 3500;
    await act(async () => vi.advanceTimersByTime(1000));
    await frames();
    const after = [...container.querySelectorAll(".focusBadge")].map((e) => e.textContent);
    expect(after[0]).toBe(after[1]);
    expect(after[0]).not.toBe(before[0]);
    expect(vi.getTimerCount()).toBe(1);
    await cleanup();
    expect(vi.getTimerCount()).toBe(0);
  });

  test("clocks given different clock functions all keep ticking under one timer", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    let now = T0 + 1500;
    // The window's badge reads the host's clock, the focus panel the plain one: same time, two functions.
    const first = () => now;
    const second = () => now;
    const { LiveFocusBadge } = await import("./controller.jsx");
    const ws = start({ timer: running });
    const { container } = await render(
      <>
        <LiveFocusBadge workspace={ws} clock={first} />
        <LiveFocusBadge workspace={ws} clock={second} />
      </>,
    );
    const read = () => [...container.querySelectorAll(".focusBadge")].map((e) => e.textContent);
    expect(read()).toEqual(["24:59", "24:59"]);
    now = T0 + 2500;
    await act(async () => vi.advanceTimersByTime(1000));
    await frames();
    expect(read()).toEqual(["24:58", "24:58"]);
    expect(vi.getTimerCount()).toBe(1);
    await cleanup();
    expect(vi.getTimerCount()).toBe(0);
  });

  test("the focus panel's ring, digits and today's minutes follow the clock under one timer", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    let now = T0 + 59 * 1000 + 500;
    const clock = () => now;
    const focus = { act: vi.fn(), start: vi.fn(), mini: vi.fn(), open: vi.fn(), inside: false };
    const ws = start({ timer: running });
    const { container } = await render(
      <FocusContext.Provider value={focus}>
        <FocusPanel workspace={ws} update={vi.fn()} clock={clock} />
      </FocusContext.Provider>,
    );
    const read = () => [
      container.querySelector(".ringText strong").textContent,
      container.querySelector(".arc").getAttribute("stroke-dasharray"),
      container.querySelector(".focusToday strong").textContent,
    ];
    const before = read();
    expect(before[2]).toBe("0 мин");
    expect(vi.getTimerCount()).toBe(1);
    now += 1000;
    await act(async () => vi.advanceTimersByTime(1000));
    const after = read();
    expect(after[0]).not.toBe(before[0]);
    expect(after[1]).not.toBe(before[1]);
    expect(after[2]).toBe("1 мин");
    expect(vi.getTimerCount()).toBe(1);
  });

  test("a second's tick of the panel writes the ring and digits without rendering; today's minute renders once", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    // Earlier today 29.5 s of focus: with the running segment at 29 s, today's total reaches its
    // first minute during the second tick.
    const earlier = { id: "s0", run: "r0", task: ref, started: T0 - 3600000, seconds: 29.5 };
    let now = T0 + 29 * 1000 + 400;
    const clock = () => now;
    const focus = { act: vi.fn(), start: vi.fn(), mini: vi.fn(), open: vi.fn(), inside: false };
    const ws = start({ timer: running, sessions: [earlier] });
    let commits = 0;
    const { container } = await render(
      <Profiler id="panel" onRender={() => (commits += 1)}>
        <FocusContext.Provider value={focus}>
          <FocusPanel workspace={ws} update={vi.fn()} clock={clock} />
        </FocusContext.Provider>
      </Profiler>,
    );
    const digits = () => container.querySelector(".ringText strong").textContent;
    const minutes = () => container.querySelector(".focusToday strong").textContent;
    const rendered = commits;
    expect([digits(), minutes()]).toEqual(["24:31", "0 мин"]);
    now += 1000;
    await act(async () => vi.advanceTimersByTime(1000));
    expect([digits(), minutes(), commits]).toEqual(["24:30", "0 мин", rendered]);
    now += 1000;
    await act(async () => vi.advanceTimersByTime(1000));
    expect([digits(), minutes(), commits]).toEqual(["24:29", "1 мин", rendered + 1]);
    now += 1000;
    await act(async () => vi.advanceTimersByTime(1000));
    expect([digits(), minutes(), commits]).toEqual(["24:28", "1 мин", rendered + 1]);
  });
});
