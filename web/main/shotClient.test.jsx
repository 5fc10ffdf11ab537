// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";
import { act, useLayoutEffect } from "react";
import { EDITOR_OPEN, cameraLabel, countdownText, shotSettings, useShotClient } from "./shotClient.js";
import { board, task, workspace } from "../model/testkit.js";
import { cleanup, render, settle } from "../components/testkit.jsx";

afterEach(async () => {
  vi.useRealTimers();
  await cleanup();
});
const NOW = new Date(2025, 2, 14, 12).getTime();

function eventHost(commands = {}) {
  const handlers = new Map();
  return {
    inside: true,
    label: "main",
    now: () => NOW,
    listen: vi.fn(async (name, handler) => {
      handlers.set(name, handler);
      return () => handlers.delete(name);
    }),
    fire: (name, payload) => act(async () => handlers.get(name)?.({ event: name, payload })),
    commands: {
      shotConfig: vi.fn(async () => null),
      shotStart: vi.fn(async () => null),
      shotMessage: vi.fn(async () => null),
      ...commands,
    },
  };
}

function Probe({ out, report, ws, host, blocked = false }) {
  const shot = useShotClient({ workspace: ws, host, uploads: out.uploads, blocked, confirmed: out.confirmed });
  useLayoutEffect(() => {
    report(shot);
  });
  return shot.problem ? <p role="alert">{shot.problem}</p> : null;
}

const screenshot = (fields) => ({
  design: { ...workspace([]).design, screenshot: { shortcut: "PrintScreen", mode: "area", delay: 0, ...fields } },
});
const file = { id: "f1", name: "Снимок.png", mime: "image/png", size: 3, thumb: "" };
const shotMessage = (fields) => ({
  id: "d1",
  files: [file],
  uploads: { f1: "QUJD" },
  text: "Снимок",
  mode: "note",
  target: { board: "", col: -1, column: "" },
  at: "",
  ...fields,
});

async function mount(ws, host, blocked) {
  // The window's confirmed save: a change is made from the newest workspace.
  const saved = [];
  const confirmed = async (change) => {
    const next = typeof change === "function" ? change(ws) : change;
    if (next !== ws) saved.push(next);
  };
  const out = { uploads: { registerUploads: vi.fn(), dropUploads: vi.fn() }, confirmed, saved };
  await render(
    <Probe out={out} report={(shot) => Object.assign(out, { shot })} ws={ws} host={host} blocked={blocked} />,
  );
  await settle();
  return out;
}

describe("the capture settings and texts", () => {
  test.each([
    [undefined, { shortcut: "PrintScreen", mode: "area", delay: 0 }],
    [
      { shortcut: "", mode: "window", delay: 5 },
      { shortcut: "", mode: "window", delay: 5 },
    ],
    [
      { shortcut: 7, delay: -3 },
      { shortcut: "PrintScreen", mode: "area", delay: 0 },
    ],
  ])("%o reads as %o", (stored, want) => {
    expect(shotSettings({ screenshot: stored })).toEqual(want);
  });

  test.each([
    ["PrintScreen", "Снимок экрана · PrintScreen"],
    ["Ctrl+Alt+S", "Снимок экрана · Ctrl+Alt+S"],
    ["", "Снимок экрана"],
  ])("the camera button for %j reads %j", (shortcut, label) => {
    expect(cameraLabel(shortcut)).toBe(label);
  });

  test("the countdown", () => {
    expect(countdownText(3)).toBe("Снимок экрана через 3 с");
  });
});

describe("the main window's capture client", () => {
  test("registers the stored shortcut at start; a refusal stays shown until a later change goes through", async () => {
    const refusal =
      "Снимок экрана · PrintScreen уже занято. Выберите другое сочетание или отключите клавишу в настройках Sorvik.";
    const host = eventHost({
      shotConfig: vi.fn(async (s) => {
        if (s === "PrintScreen") throw refusal;
        return null;
      }),
    });
    const ws = workspace([board()], screenshot({}));
    const out = await mount(ws, host);
    expect(host.commands.shotConfig).toHaveBeenCalledWith("PrintScreen");
    expect(out.shot.problem).toBe(refusal);
    await act(async () => out.shot.dismiss());
    expect(out.shot.problem).toBe("");
  });

  test.each([
    ["the camera button", (out) => act(async () => out.shot.begin())],
    ["the native intent", (out, host) => host.fire("shot-intent", null)],
  ])("%s starts a capture in the stored mode at once without a delay", async (_, press) => {
    const host = eventHost();
    const out = await mount(workspace([board()], screenshot({ mode: "window" })), host);
    await press(out, host);
    await settle();
    expect(host.commands.shotStart).toHaveBeenCalledTimes(1);
    expect(host.commands.shotStart).toHaveBeenCalledWith("window");
  });

  test("with a delay: counts down each second, one capture for two presses, 100 ms after the count ends", async () => {
    const host = eventHost();
    const out = await mount(workspace([board()], screenshot({ delay: 3 })), host);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await act(async () => out.shot.begin());
    await act(async () => out.shot.begin());
    expect(out.shot.left).toBe(3);
    await act(async () => vi.advanceTimersByTime(1000));
    expect(out.shot.left).toBe(2);
    await act(async () => vi.advanceTimersByTime(2000));
    expect(out.shot.left).toBe(0);
    expect(host.commands.shotStart).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(100));
    expect(host.commands.shotStart).toHaveBeenCalledTimes(1);
  });

  test("a cancelled countdown starts nothing, and a new one may begin", async () => {
    const host = eventHost();
    const out = await mount(workspace([board()], screenshot({ delay: 5 })), host);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await act(async () => out.shot.begin());
    await act(async () => vi.advanceTimersByTime(1000));
    await act(async () => out.shot.cancel());
    expect(out.shot.left).toBe(0);
    await act(async () => vi.advanceTimersByTime(10000));
    expect(host.commands.shotStart).not.toHaveBeenCalled();
    await act(async () => out.shot.begin());
    expect(out.shot.left).toBe(5);
  });

  test("a refused start shows its text", async () => {
    const host = eventHost({
      shotStart: vi.fn(async () => {
        throw "Нет окна снимка";
      }),
    });
    const out = await mount(workspace([board()]), host);
    await act(async () => out.shot.begin());
    await settle();
    expect(out.shot.problem).toBe("Нет окна снимка");
  });

  test("answers a shot window's question with the shot choices, to that window", async () => {
    const host = eventHost();
    const ws = workspace([board({ id: "b1", name: "Работа", items: [task({ id: "t1", name: "Отчёт" })] })]);
    await mount(ws, host);
    await host.fire("shot-message", { source: "shot-3", payload: "choices" });
    const [target, payload] = host.commands.shotMessage.mock.calls[0];
    expect(target).toBe("shot-3");
    expect(payload.choices.tasks).toEqual([{ board: "b1", id: "t1", name: "Работа · Отчёт" }]);
  });

  test("a shot window's failure becomes the problem", async () => {
    const host = eventHost();
    const out = await mount(workspace([board()]), host);
    await host.fire("shot-message", {
      source: "shot-3",
      payload: { failure: "Не удалось открыть снимок. Снимок повреждён." },
    });
    expect(out.shot.problem).toBe("Не удалось открыть снимок. Снимок повреждён.");
  });

  test.each([
    ["a new note is stored and answered", shotMessage({}), false, { id: "d1" }, true],
    [
      "an existing note while an editor is open is refused and nothing is saved",
      shotMessage({ existing: "n1" }),
      true,
      { id: "d1", error: EDITOR_OPEN },
      false,
    ],
    [
      "a task that went is refused",
      shotMessage({ mode: "task", existing: "gone", board: "b1" }),
      false,
      { id: "d1", error: "Задача уже недоступна." },
      false,
    ],
  ])("a finished capture: %s", async (_, message, editor, answer, saved) => {
    const host = eventHost();
    const ws = workspace([board({ id: "b1" })], {
      personal: { ...workspace([]).personal, notes: [{ id: "n1", text: "Заметка", files: [] }] },
    });
    const out = await mount(ws, host, editor);
    await host.fire("shot-message", { source: "shot-2", payload: message });
    await settle();
    expect(host.commands.shotMessage).toHaveBeenCalledWith("shot-2", answer);
    expect(out.saved).toHaveLength(saved ? 1 : 0);
    expect(out.uploads.registerUploads).toHaveBeenCalledTimes(saved ? 1 : 0);
    expect(out.uploads.dropUploads).toHaveBeenCalledWith([file]);
    if (saved) expect(out.saved[0].personal.notes[0].files).toEqual([file]);
  });
});
