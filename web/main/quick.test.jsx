// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";
import { act, useEffect, useState } from "react";
import QuickWindow from "./QuickWindow.jsx";
import { WAIT_TEXT, useQuickInput } from "./quickInput.js";
import { board, workspace } from "../model/testkit.js";
import { byText, cleanup, click, render, settle, until } from "../components/testkit.jsx";

afterEach(cleanup);
const NOW = new Date(2025, 2, 14, 12).getTime();

// A host whose events the test fires; commands are spies.
function eventHost(commands = {}) {
  const handlers = new Map();
  return {
    inside: true,
    label: "quick",
    now: () => NOW,
    listen: vi.fn(async (name, handler) => {
      handlers.set(name, handler);
      return () => handlers.delete(name);
    }),
    fire: (name, payload) => act(async () => handlers.get(name)?.({ event: name, payload })),
    startDragging: vi.fn(async () => null),
    commands: {
      quickHide: vi.fn(async () => null),
      quickMessage: vi.fn(async () => null),
      quickConfig: vi.fn(async () => null),
      ...commands,
    },
  };
}

const setValue = (el, value) =>
  act(async () => {
    const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), "value").set;
    setter.call(el, value);
    el.dispatchEvent(new Event("input", { bubbles: true }));
  });
const key = (el, init) =>
  act(async () => el.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init })));

const choices = {
  boards: [
    {
      id: "b1",
      name: "Работа",
      cols: [
        { index: 0, name: "К выполнению", stage: "todo" },
        { index: 1, name: "В работе", stage: "doing" },
      ],
    },
  ],
  finance: {
    main: "cash",
    accounts: [{ id: "cash", name: "Наличные", currency: "RUB" }],
    categories: [{ id: "cat1", name: "Кафе", parent: "" }],
    hidden: false,
  },
  current: "b1",
  look: { theme: "dark", key: "#8062ee" },
};

describe("the quick window", () => {
  test("shown: asks for the choices; Escape hides; a sent capture is answered and the window clears", async () => {
    const host = eventHost();
    const { container: c } = await render(<QuickWindow host={host} />);
    await settle();
    expect(host.commands.quickMessage).toHaveBeenCalledWith("context");
    await host.fire("quick-message", { choices });
    const field = c.querySelector("textarea[aria-label='Текст быстрого ввода']");
    await key(field, { key: "Escape" });
    expect(host.commands.quickHide).toHaveBeenCalledTimes(1);

    await click(byText(c, ".quickAreas button", "Задача"));
    expect(c.querySelector("select[aria-label='Колонка']").value).toBe("0");
    await setValue(field, "Купить хлеб");
    await key(field, { key: "Enter" });
    const sent = host.commands.quickMessage.mock.calls.at(-1)[0];
    expect(sent).toMatchObject({
      text: "Купить хлеб",
      mode: "task",
      target: { board: "b1", col: 0, column: "К выполнению" },
      files: [],
      uploads: {},
    });
    expect(c.querySelector("[aria-label='Сохранить запись']").textContent).toContain("Сохраняю…");
    // Hiding waits while the capture is on its way.
    await key(field, { key: "Escape" });
    expect(host.commands.quickHide).toHaveBeenCalledTimes(1);
    await host.fire("quick-message", { id: "another" });
    expect(c.querySelector("[aria-label='Сохранить запись']").textContent).toContain("Сохраняю…");
    await host.fire("quick-message", { id: sent.id });
    expect(host.commands.quickHide).toHaveBeenCalledTimes(2);
    expect(field.value).toBe("");
    expect(c.querySelector(".quickAreas .on").textContent).toBe("Входящие");

    // The next capture carries a new id; an error keeps the text for correction.
    await setValue(field, "Вторая");
    await key(field, { key: "Enter" });
    const second = host.commands.quickMessage.mock.calls.at(-1)[0];
    expect(second.id).not.toBe(sent.id);
    await host.fire("quick-message", { id: second.id, error: "Выберите доступную доску и колонку." });
    expect(c.querySelector("[role=alert]").textContent).toBe("Выберите доступную доску и колонку.");
    expect(field.value).toBe("Вторая");
  });

  test("Shift+Enter is a new line, a blank text sends nothing, an amount offers finance", async () => {
    const host = eventHost();
    const { container: c } = await render(<QuickWindow host={host} />);
    await settle();
    await host.fire("quick-message", { choices });
    const field = c.querySelector("textarea");
    await key(field, { key: "Enter" });
    await key(field, { key: "Enter", shiftKey: true });
    expect(host.commands.quickMessage).toHaveBeenCalledTimes(1);
    await setValue(field, "−350 кофе");
    await click(byText(c, ".quickAreas button", "В финансы"));
    expect(c.querySelector(".quickFinance p").textContent).toMatch(/^Расход · 350\s₽$/);
    expect(c.querySelector("select[aria-label='Категория']").value).toBe("cat1");
    await click(c.querySelector("[aria-label='Сохранить запись']"));
    expect(host.commands.quickMessage.mock.calls.at(-1)[0]).toMatchObject({
      mode: "finance",
      payment: { account: "cash", category: "cat1", currency: "RUB" },
    });
  });

  test("a reminder in the past is refused before sending", async () => {
    const host = eventHost();
    const { container: c } = await render(<QuickWindow host={host} />);
    await settle();
    await click(byText(c, ".quickAreas button", "Напомнить"));
    await setValue(c.querySelector("textarea"), "Позвонить");
    const time = c.querySelector("input[aria-label='Время']");
    await setValue(time, "0900");
    await act(async () => time.dispatchEvent(new FocusEvent("focusout", { bubbles: true })));
    expect(time.value).toBe("09:00");
    await click(c.querySelector("[aria-label='Сохранить запись']"));
    expect(c.querySelector("[role=alert]").textContent).toBe("Выберите будущее время.");
    expect(host.commands.quickMessage).toHaveBeenCalledTimes(1);
  });

  test.each([
    ["ab12:3x", "12:3"],
    ["830", "83:0"],
    ["0830", "08:30"],
  ])("the reminder's time typed as %j reads %j, at most five characters", async (typed, shown) => {
    const { container: c } = await render(<QuickWindow host={eventHost()} />);
    await settle();
    await click(byText(c, ".quickAreas button", "Напомнить"));
    const time = c.querySelector("input[aria-label='Время']");
    expect(time.maxLength).toBe(5);
    await setValue(time, typed);
    expect(time.value).toBe(shown);
  });

  test("attached files are read, removable and sent with their contents; with files there is no finance", async () => {
    const host = eventHost();
    const { container: c } = await render(<QuickWindow host={host} />);
    await settle();
    await host.fire("quick-message", { choices });
    await setValue(c.querySelector("textarea"), "−350 кофе");
    const areas = () => [...c.querySelectorAll(".quickAreas button")].map((b) => b.textContent);
    expect(areas()).toContain("В финансы");
    const input = c.querySelector(".quickFiles input[type=file]");
    const attach = (files) =>
      act(async () => {
        Object.defineProperty(input, "files", { value: files, configurable: true });
        input.dispatchEvent(new Event("change", { bubbles: true }));
      });
    await attach([
      new File(["abc"], "a.txt", { type: "text/plain" }),
      new File(["de"], "b.txt", { type: "text/plain" }),
    ]);
    await until(() => c.querySelectorAll(".quickDraft").length === 2, "both files read");
    expect(areas()).not.toContain("В финансы");
    await click(c.querySelector("[aria-label='Убрать a.txt']"));
    await attach([new File([new Uint8Array(21 * 1024 * 1024)], "big.bin")]);
    expect(c.querySelector("[role=alert]").textContent).toBe("big.bin — файл больше 20 МБ.");
    expect([...c.querySelectorAll(".quickDraft .clip")].map((x) => x.textContent)).toEqual(["b.txt"]);
    await click(c.querySelector("[aria-label='Сохранить запись']"));
    const sent = host.commands.quickMessage.mock.calls.at(-1)[0];
    expect(sent).toMatchObject({ mode: "inbox", files: [{ name: "b.txt", size: 2, mime: "text/plain" }] });
    expect(sent.uploads).toEqual({ [sent.files[0].id]: btoa("de") });
  });
});

function MainSide({ host, initial, save, busy = false, out }) {
  const [ws, setWs] = useState(initial);
  const quick = useQuickInput({
    workspace: ws,
    busy,
    host,
    uploads: out.uploads,
    save: async (next) => {
      await save(next);
      setWs(next);
    },
  });
  const report = out.report;
  useEffect(() => {
    report({ workspace: ws });
  });
  return quick.conflict ? <p role="alert">{quick.conflict}</p> : null;
}

describe("the main window's side", () => {
  const report = (out) => (state) => Object.assign(out, state);
  const initial = () =>
    workspace([board({ id: "b1" })], { design: { ...workspace([]).design, shortcut: "Ctrl+Alt+Q" } });
  const uploads = () => ({ registerUploads: vi.fn(), dropUploads: vi.fn() });

  test.each([
    [{ shortcut: "Ctrl+Alt+Q" }, "Ctrl+Alt+Q"],
    [{}, "Ctrl+Alt+Space"],
    [{ shortcut: "" }, ""],
  ])("the stored shortcut %j is registered at start", async (design, shortcut) => {
    const host = eventHost();
    const ws = workspace([], { design: { ...workspace([]).design, ...design } });
    await render(
      <MainSide host={host} initial={ws} save={async () => {}} out={{ uploads: uploads(), report: () => {} }} />,
    );
    await settle();
    expect(host.commands.quickConfig).toHaveBeenCalledWith(shortcut);
  });

  test("a refused shortcut is shown", async () => {
    const host = eventHost({
      quickConfig: vi.fn(async () =>
        Promise.reject("Ctrl+Alt+Q занято или недоступно. Выберите другое сочетание в настройках."),
      ),
    });
    const { container: c } = await render(
      <MainSide host={host} initial={initial()} save={async () => {}} out={{ uploads: uploads(), report: () => {} }} />,
    );
    await settle();
    expect(c.querySelector("[role=alert]").textContent).toContain("занято");
  });

  test("context is answered with the choices; a capture is saved and answered; a failure is answered with its text", async () => {
    const host = eventHost();
    const out = { uploads: uploads() };
    out.report = report(out);
    const save = vi.fn(async () => {});
    await render(<MainSide host={host} initial={initial()} save={save} out={out} />);
    await settle();
    await host.fire("quick-message", "context");
    expect(host.commands.quickMessage.mock.calls.at(-1)[0].choices.boards.map((b) => b.id)).toEqual(["b1"]);
    const file = { id: "f1", name: "a.png", size: 1, thumb: "" };
    await host.fire("quick-message", {
      id: "c1",
      text: "Мысль",
      mode: "inbox",
      target: { board: "", col: -1, column: "" },
      files: [file],
      uploads: { f1: "QQ==" },
    });
    await settle();
    expect(save).toHaveBeenCalledTimes(1);
    expect(out.workspace.personal.inbox[0]).toMatchObject({ id: "c1", text: "Мысль", files: [file] });
    expect(out.uploads.registerUploads).toHaveBeenCalledWith([file], { f1: "QQ==" });
    expect(out.uploads.dropUploads).toHaveBeenCalledWith([file]);
    expect(host.commands.quickMessage.mock.calls.at(-1)[0]).toEqual({ id: "c1" });
    await host.fire("quick-message", { id: "c2", text: " ", mode: "inbox", files: [] });
    await settle();
    expect(host.commands.quickMessage.mock.calls.at(-1)[0]).toEqual({
      id: "c2",
      error: "Добавьте текст или вложение.",
    });
    expect(save).toHaveBeenCalledTimes(1);
  });

  test("while the data panel works a capture is refused and its uploads are dropped", async () => {
    const host = eventHost();
    const out = { uploads: uploads() };
    out.report = report(out);
    await render(<MainSide host={host} initial={initial()} save={async () => {}} busy out={out} />);
    await settle();
    const file = { id: "f1", name: "a.png", size: 1, thumb: "" };
    await host.fire("quick-message", { id: "c1", text: "x", mode: "inbox", files: [file], uploads: { f1: "QQ==" } });
    await settle();
    expect(host.commands.quickMessage.mock.calls.at(-1)[0]).toEqual({ id: "c1", error: WAIT_TEXT });
    expect(out.uploads.dropUploads).toHaveBeenCalledWith([file]);
  });
});
