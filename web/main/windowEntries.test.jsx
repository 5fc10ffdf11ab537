// @vitest-environment happy-dom
// The window's entry editor opened from outside the inbox page (a search hit, a reminder's answer,
// my day's "Записать"), and the reminder errors the native side sends.
import { afterEach, expect, test, vi } from "vitest";
import { act } from "react";
import MainWindow from "./MainWindow.jsx";
import { demoWorkspace } from "../model/demo.js";
import { byText, cleanup, click, render, settle, until } from "../components/testkit.jsx";

afterEach(cleanup);

const NOW = new Date(2025, 2, 14, 12).getTime();
const ENTRY = { id: "e-milk", text: "Купить молоко и хлеб", created: NOW - 86400000, files: [], links: [] };

// A host inside the shell whose events the test sends.
function eventHost() {
  const listeners = {};
  const requests = [];
  return {
    inside: true,
    label: "main",
    requests,
    call: vi.fn(async (request) => {
      requests.push(request);
      return null;
    }),
    listen: vi.fn(async (name, fn) => {
      listeners[name] = fn;
      return () => delete listeners[name];
    }),
    emit: (name, payload) => act(async () => listeners[name]?.({ event: name, payload })),
    listening: (name) => !!listeners[name],
    onCloseRequested: vi.fn(async () => () => {}),
    commands: {
      quickShow: vi.fn(async () => null),
      quickConfig: vi.fn(async () => null),
      hideToTray: vi.fn(async () => null),
      focusSnapshot: vi.fn(async () => null),
      focusControl: vi.fn(async () => null),
    },
    now: () => NOW,
  };
}

function stored(start = "board", reminders = []) {
  const ws = demoWorkspace(NOW);
  return {
    ...ws,
    reminders,
    design: { ...ws.design, intro: "done", trackingSince: "2025-03-01T09:00" },
    personal: {
      ...ws.personal,
      start,
      inbox: [ENTRY],
      archive: [],
      notes: [{ id: "n1", title: "Молоко в заметке", text: "Молоко в заметке", created: 1, updated: 1 }],
    },
  };
}

async function openMain(workspace, host = eventHost()) {
  const view = await render(
    <MainWindow initial={{ workspace, warning: "", portable: false, imported: false }} host={host} />,
  );
  await settle();
  return { c: view.container, host };
}

const type = (el, value) =>
  act(async () => {
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), "value").set.call(el, value);
    el.dispatchEvent(new Event("input", { bubbles: true }));
  });
const heading = (c) => c.querySelector(".row.top h1").textContent;
const savedInbox = (host) => host.requests.filter((r) => r.type === "save").at(-1)?.workspace?.personal?.inbox;

test("an inbox hit of the search opens that entry in the window's editor, and its save is committed", async () => {
  const { c, host } = await openMain(stored());
  await click([...c.querySelectorAll("aside .navitem")].find((b) => b.textContent.startsWith("Поиск")));
  await type(await until(() => c.querySelector(".row.find input"), "the find bar"), "молоко");
  const hit = await until(() => byText(c, ".entryHit", "Купить молоко и хлеб"), "the inbox hit");
  await click(hit);
  const area = await until(
    () => c.querySelector("dialog.entryEditor textarea[aria-label='Текст записи']"),
    "the editor",
  );
  expect(area.value).toBe("Купить молоко и хлеб");
  // The search page stays behind the editor.
  expect(heading(c)).toBe("Поиск");
  await type(area, "Купить молоко, хлеб и сыр");
  await click(byText(c, ".entryEditor button", "Сохранить"));
  await until(() => savedInbox(host), "the save");
  expect(c.querySelector("dialog.entryEditor")).toBeNull();
  expect(savedInbox(host)[0]).toMatchObject({
    id: "e-milk",
    text: "Купить молоко, хлеб и сыр",
    created: ENTRY.created,
    updated: NOW,
  });
  // A note's hit opens the notes page instead.
  await type(c.querySelector(".row.find input"), "молоко");
  await click(await until(() => byText(c, ".entryHit", "Молоко в заметке"), "the note hit"));
  await until(() => heading(c) === "Заметки", "the notes page");
  expect(c.querySelector("dialog.entryEditor")).toBeNull();
});

test("the answer to a reminder of an inbox entry opens the inbox with that entry in the editor", async () => {
  const reminder = { id: "e-milk", name: "Купить молоко и хлеб", at: "2025-03-14T11:00" };
  const { c, host } = await openMain(stored("board", [reminder]));
  await until(() => host.listening("kest-open"), "the listener");
  await host.emit("kest-open", { source: { board: null, id: "e-milk", at: "2025-03-14T11:00" } });
  const area = await until(() => c.querySelector("dialog.entryEditor textarea"), "the editor");
  expect(area.value).toBe("Купить молоко и хлеб");
  expect(heading(c)).toBe("Входящие");
  // A second answer waits while the editor is open, then is taken once it closes.
  await host.emit("kest-open", { source: { board: null, id: "gone", at: "2025-03-14T11:00" } });
  await settle();
  expect(heading(c)).toBe("Входящие");
  await click(byText(c, ".entryEditor button", "Отмена"));
  await until(() => heading(c) === "Напоминания", "the second answer");
  expect(c.querySelector(".notice.success").textContent).toContain("Напоминание уже изменено или снято.");
});

test("my day's Записать outside the shell writes a new inbox entry in the editor", async () => {
  const { c, host } = await openMain(stored("today"));
  await click(await until(() => byText(c, ".quickBlock button", "Записать"), "the quick block"));
  const dialog = await until(() => c.querySelector("dialog.entryEditor"), "the editor");
  expect(dialog.querySelector("textarea").value).toBe("");
  await type(dialog.querySelector("textarea"), "Новая мысль");
  await click(byText(dialog, "button", "Сохранить"));
  await until(() => savedInbox(host)?.length === 2, "the save");
  expect(savedInbox(host)[0]).toMatchObject({ text: "Новая мысль", created: NOW });
  expect(heading(c)).toBe("Мой день");
});

test("a reminder error from the native side shows as the error notice until it is hidden", async () => {
  const { c, host } = await openMain(stored());
  await until(() => host.listening("reminder-error"), "the listener");
  await host.emit("reminder-error", "Linux не принял уведомление Sorvik");
  const notice = c.querySelector(".notice.reminderError");
  expect(notice.getAttribute("role")).toBe("alert");
  expect(notice.textContent).toBe("Не удалось проверить напоминания. Linux не принял уведомление SorvikСкрыть ошибку");
  await click(byText(notice, "button", "Скрыть ошибку"));
  expect(c.querySelector(".notice.reminderError")).toBeNull();
});
