// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";
import { act } from "react";
import PreviewWindow from "./PreviewWindow.jsx";
import { byText, cleanup, click, render, settle } from "../components/testkit.jsx";

afterEach(async () => {
  await cleanup();
  vi.useRealTimers();
});

function popupHost(now = 100000) {
  const listeners = {};
  const calls = [];
  const command = (name) =>
    vi.fn(async (args) => {
      calls.push([name, args]);
      return null;
    });
  return {
    inside: true,
    label: "kest-preview",
    calls,
    now: () => now,
    listen: vi.fn(async (name, fn) => {
      listeners[name] = fn;
      return () => delete listeners[name];
    }),
    send: (sample, delayed = false) => act(async () => listeners["kest-sample"]({ payload: [sample, delayed] })),
    commands: { previewReady: command("ready"), previewVisible: command("visible"), previewOpen: command("open") },
  };
}

const due = {
  look: null,
  options: { sound: true, mode: "kest" },
  theme: "ocean",
  minute: "2025-03-14T12:00",
  count: 1,
  event: { id: "r1", board: null, title: "Позвонить маме", at: "2025-03-14T12:00" },
};

describe("the popup's page", () => {
  test("says it listens, shows a due reminder, reports it and sends the snooze", async () => {
    const host = popupHost();
    const { container } = await render(<PreviewWindow host={host} />);
    await settle();
    expect(host.calls[0]).toEqual(["ready", undefined]);
    expect(container.innerHTML).toBe("");
    await host.send(due);
    await settle();
    expect(container.querySelector(".kestStage").dataset.theme).toBe("ocean");
    expect(container.querySelector("h2").textContent).toBe("Позвонить маме");
    expect(host.calls[1]).toEqual([
      "visible",
      { visible: true, sound: true, kind: "reminder", fallback: "Позвонить маме\n14 мар. 2025 г., 12:00" },
    ]);
    await click(byText(container, "button", "Через 10 мин"));
    await settle();
    expect(host.calls.slice(2)).toEqual([
      ["open", { source: due.event, minutes: 10 }],
      ["visible", { visible: false }],
    ]);
    expect(container.innerHTML).toBe("");
  });

  test("a test sample snoozed comes back after its repeat; a delayed one waits five seconds", async () => {
    vi.useFakeTimers();
    const host = popupHost();
    const { container } = await render(<PreviewWindow host={host} />);
    await act(async () => vi.advanceTimersByTime(0));
    const sample = {
      title: "Проверить управление",
      subtitle: "Пример · Без срока",
      repeat: 10,
      options: {},
      theme: "nope",
      name: "Сорвик",
    };
    await host.send(sample, true);
    await act(async () => vi.advanceTimersByTime(4999));
    expect(container.querySelector(".kestToast")).toBeNull();
    await act(async () => vi.advanceTimersByTime(1));
    expect(container.querySelector(".kestStage").dataset.theme).toBe("dark");
    await click(byText(container, "button", "Через 10 с"));
    expect(container.querySelector(".kestToast")).toBeNull();
    expect(host.calls.some(([name]) => name === "open")).toBe(false);
    await act(async () => vi.advanceTimersByTime(10000));
    expect(container.querySelector("h2").textContent).toBe("Проверить управление");
  });

  test("a failed report drops the shown banner so the queue goes on", async () => {
    const host = popupHost();
    host.commands.previewVisible = vi.fn(async (args) => {
      if (args.visible) throw "Нет доступного монитора";
    });
    const { container } = await render(<PreviewWindow host={host} />);
    await settle();
    await host.send(due);
    await settle();
    expect(container.innerHTML).toBe("");
  });

  test("a care prompt is acknowledged once shown", async () => {
    const host = popupHost(100000);
    const { container } = await render(<PreviewWindow host={host} />);
    await settle();
    await host.send({ title: "Вода", subtitle: "Стакан", source: null, care: { id: "w", at: 90000 }, options: {} });
    await settle();
    expect(host.calls.find(([name]) => name === "open")).toEqual([
      "open",
      { care: { id: "w", at: 90000, action: "shown" } },
    ]);
    await click(byText(container, "button", "До завтра"));
    await settle();
    expect(host.calls.filter(([name]) => name === "open").at(-1)).toEqual([
      "open",
      { care: { id: "w", at: 90000, action: "pause" } },
    ]);
  });
});
