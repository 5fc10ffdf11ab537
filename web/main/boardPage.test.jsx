// @vitest-environment happy-dom
// The board page inside the main window: lanes from the workspace, the task editor from a card,
// the board menu, the filter row and a saved view, each change going to the saver.
import { afterEach, expect, test, vi } from "vitest";
import { act } from "react";
import MainWindow from "./MainWindow.jsx";
import { board, task, workspace } from "../model/testkit.js";
import { byText, cleanup, click, render, settle, until } from "../components/testkit.jsx";

afterEach(cleanup);
const NOW = new Date(2030, 2, 1, 12).getTime();

function host() {
  const requests = [];
  return {
    inside: true,
    label: "main",
    requests,
    call: vi.fn(async (request) => {
      requests.push(request);
      return null;
    }),
    listen: vi.fn(async () => () => {}),
    onCloseRequested: vi.fn(async () => () => {}),
    commands: {},
    now: () => NOW,
  };
}

function start() {
  const ws = workspace([
    board({
      id: "b1",
      name: "Проект",
      items: [task({ id: "a", name: "Макет", p: 3 }), task({ id: "c", name: "Вёрстка", col: 1 })],
    }),
    board({ id: "b2", name: "Дом" }),
  ]);
  return { ...ws, design: { ...ws.design, trackingSince: "2030-02-01T09:00" } };
}

const type = (el, value) =>
  act(async () => {
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), "value").set.call(el, value);
    el.dispatchEvent(new Event(el.tagName === "SELECT" ? "change" : "input", { bubbles: true }));
  });

test("a card opens the editor and its save reaches the saver", async () => {
  const h = host();
  const { container: c } = await render(
    <MainWindow initial={{ workspace: start(), warning: "", portable: false, imported: false }} host={h} />,
  );
  await until(() => c.querySelector('[data-task="a"]'), "the cards");
  expect([...c.querySelectorAll("section.lane")]).toHaveLength(3);
  await act(async () =>
    c.querySelector('[data-task="a"]').dispatchEvent(new MouseEvent("click", { bubbles: true, detail: 0 })),
  );
  const editor = await until(() => c.querySelector("dialog.editor"), "the editor");
  await type(editor.querySelector('input[placeholder="Название задачи"]'), "Макет главной");
  await click(byText(editor, "button", "Сохранить"));
  await settle();
  const saves = h.requests.filter((r) => r.type === "save");
  expect(saves.at(-1).workspace.boards[0].items[0].name).toBe("Макет главной");
  expect(c.querySelector('[data-task="a"] .cardName').textContent).toBe("Макет главной");
});

test("the board menu of the header archives through the removal dialog", async () => {
  const h = host();
  const { container: c } = await render(
    <MainWindow initial={{ workspace: start(), warning: "", portable: false, imported: false }} host={h} />,
  );
  await until(() => c.querySelector("section.lane"), "the lanes");
  await click(c.querySelector('.row.top [aria-label="Меню доски"]'));
  const menu = c.querySelector(".contextMenu");
  expect(menu.getAttribute("aria-label")).toBe("Действия · Проект");
  await click(byText(menu, "button", "В архив"));
  expect(c.querySelector(".contextMenu")).toBeNull();
  const dialog = await until(() => c.querySelector("dialog.panel-remove"), "the removal dialog");
  await act(async () =>
    dialog.querySelector("form").dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })),
  );
  await settle();
  expect(c.querySelector(".row.top h1").textContent).toBe("Дом");
  expect(h.requests.filter((r) => r.type === "save").at(-1).workspace.boards[0].bin).toBe("archive");
});

test("a sort from the view menu shows in the condition row, is saved as a view and reset", async () => {
  const h = host();
  const { container: c } = await render(
    <MainWindow initial={{ workspace: start(), warning: "", portable: false, imported: false }} host={h} />,
  );
  await until(() => c.querySelector("section.lane"), "the lanes");
  await click(byText(c, ".row.top button", "Вид"));
  await click(byText(c, ".contextMenu button", "Сначала важные"));
  const row = c.querySelector(".conditions");
  expect([...row.querySelectorAll("button")].map((b) => b.textContent)).toEqual(["Сначала важные", "Сбросить"]);
  await click(byText(c, ".row.top button", "Вид"));
  await click(byText(c, ".contextMenu button", "Сохранить представление"));
  const dialog = await until(() => c.querySelector("dialog.queryDialog"), "the view dialog");
  await type(dialog.querySelector("input"), "Важное");
  await act(async () =>
    dialog.querySelector("form").dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })),
  );
  await settle();
  expect(h.requests.filter((r) => r.type === "save").at(-1).workspace.design.views).toEqual([
    expect.objectContaining({
      name: "Важное",
      mode: "board",
      board: 0,
      filter: expect.objectContaining({ sort: "high" }),
    }),
  ]);
  expect(c.querySelector(".conditions .viewName").textContent).toBe("Важное");
  await click(c.querySelector(".conditions .clearFilters"));
  expect(c.querySelector(".conditions")).toBeNull();
});

test("a saved view's context menu sorts by opening the view, and updates it through its dialog", async () => {
  const h = host();
  const ws = start();
  const view = {
    id: "v1",
    name: "Срочное",
    mode: "board",
    board: 1,
    filter: { query: "", tag: "", level: "", sort: "due" },
  };
  const initial = { ...ws, design: { ...ws.design, views: [view] } };
  const { container: c } = await render(
    <MainWindow initial={{ workspace: initial, warning: "", portable: false, imported: false }} host={h} />,
  );
  await until(() => c.querySelector("section.lane"), "the lanes");
  const menuOfView = async () => {
    await act(async () =>
      c
        .querySelector(".viewRow")
        .dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 20, clientY: 30 })),
    );
    return until(() => c.querySelector(".contextMenu"), "the view's menu");
  };
  let menu = await menuOfView();
  expect(menu.getAttribute("aria-label")).toBe("Действия · Вид доски");
  expect(byText(menu, "button", "Сначала ближайшие").getAttribute("aria-checked")).toBe("true");
  await click(byText(menu, "button", "Сначала важные"));
  expect(c.querySelector(".row.top h1").textContent).toBe("Дом");
  expect(c.querySelector(".conditions .viewName").textContent).toBe("Срочное");
  expect([...c.querySelectorAll(".conditions button")].map((b) => b.textContent)).toContain("Сначала важные");
  expect(c.querySelector(".viewRow").classList.contains("viewActive")).toBe(true);
  menu = await menuOfView();
  await click(byText(menu, "button", "Обновить представление"));
  const dialog = await until(() => c.querySelector("dialog.queryDialog"), "the view dialog");
  expect(dialog.querySelector("h2").textContent).toBe("Изменить представление");
  expect(dialog.querySelector("input").value).toBe("Срочное");
});

test("the analytics page shows its filter's conditions as chips under the header", async () => {
  const { container: c } = await render(
    <MainWindow initial={{ workspace: start(), warning: "", portable: false, imported: false }} host={host()} />,
  );
  await until(() => c.querySelector("section.lane"), "the lanes");
  await click([...c.querySelectorAll("aside .navitem")].find((b) => b.textContent.startsWith("Аналитика")));
  await until(() => c.querySelector(".pageArea [data-page=analytics]"), "the analytics page");
  expect(c.querySelector(".conditions")).toBeNull();
  await click(byText(c, ".row.top button", "Фильтр"));
  const dialog = await until(() => c.querySelector("dialog.queryDialog"), "the filter dialog");
  const level = [...dialog.querySelectorAll("label.field")]
    .find((l) => l.querySelector("span").textContent === "Приоритет")
    .querySelector("select");
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(level, "3");
    level.dispatchEvent(new Event("change", { bubbles: true }));
  });
  await act(async () =>
    dialog.querySelector("form").dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })),
  );
  await settle();
  const chips = [...c.querySelectorAll(".conditions .chip")].map((b) => b.textContent);
  expect(chips.length).toBe(1);
  expect(chips[0]).toContain("Высокий");
  await click(c.querySelector(".conditions .clearFilters"));
  expect(c.querySelector(".conditions")).toBeNull();
});
