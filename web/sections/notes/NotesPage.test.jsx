// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from "vitest";
import { act, useEffect, useState } from "react";
import NotesPage from "./NotesPage.jsx";
import { findCounter } from "./NoteDocument.jsx";
import { board, task, workspace } from "../../model/testkit.js";
import { ConfirmHost } from "../../components/confirm.jsx";
import { byText, cleanup, click, render, settle } from "../../components/testkit.jsx";
import { inPage } from "../page.testkit.jsx";

afterEach(cleanup);
const NOW = new Date(2025, 2, 14, 12).getTime();
const pic = (id) => ({ id, name: id, size: 10, thumb: "data:image/jpeg;base64,AAAA" });

function sample(personal = {}) {
  const ws = workspace([board({ id: "b1", name: "Работа", items: [task({ id: "t1", name: "Отчёт" })] })]);
  return { ...ws, personal: { ...ws.personal, notes: [], folders: [], ...personal } };
}

function Page({ initial, out, note = "" }) {
  const [ws, setWs] = useState(initial);
  const [page, setPage] = useState({ filter: { query: "" } });
  const [params, setParams] = useState({ note });
  const report = out.report;
  useEffect(() => {
    report(ws, { ...page, note: params.note });
  });
  return (
    <>
      {inPage(<NotesPage clock={() => NOW} />, {
        workspace: ws,
        page,
        setPage,
        params,
        setParams: (fields) => setParams((p) => ({ ...p, ...fields })),
        update: setWs,
        save: async (next) => setWs(next),
        status: "saved",
        retry: () => {},
        open: out.open,
      })}
      <ConfirmHost />
    </>
  );
}

async function show(initial, note) {
  const out = { open: vi.fn() };
  out.report = (ws, page) => Object.assign(out, { workspace: ws, page });
  const view = await render(<Page initial={initial} out={out} note={note} />);
  return { c: view.container, out };
}

const setValue = (el, value) =>
  act(async () => {
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), "value").set.call(el, value);
    el.dispatchEvent(new Event("input", { bubbles: true }));
  });
const key = (el, init) =>
  act(async () => el.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init })));

test("no notes at all: the invitation; a new note is selected with its title focused", async () => {
  const { c, out } = await show(sample());
  expect(c.querySelector(".noteNotice h2").textContent).toBe("Место для ваших идей");
  await click(byText(c, ".notesNav button", "Новая заметка"));
  expect(out.workspace.personal.notes).toHaveLength(1);
  expect(out.page.note).toBe(out.workspace.personal.notes[0].id);
  expect(document.activeElement.getAttribute("aria-label")).toBe("Название заметки");
});

test("the pane's notice follows the group on screen", async () => {
  const notes = [
    { id: "n", text: "Покупки", files: [], links: [], updated: 1 },
    { id: "d", text: "Старое", files: [], links: [], updated: 1, deleted: 2 },
  ];
  const { c } = await show(sample({ notes }));
  const notice = () => c.querySelector(".noteNotice h2").textContent;
  const group = (name) => [...c.querySelectorAll(".noteGroup")].find((b) => b.textContent.startsWith(name));
  expect(c.querySelectorAll(".noteItem")).toHaveLength(1);
  expect(notice()).toBe("Все заметки");
  await click(group("Закреплённые"));
  expect(c.querySelectorAll(".noteItem")).toHaveLength(0);
  expect(notice()).toBe("Здесь пока нет заметок");
  await click(group("Корзина"));
  expect(c.querySelectorAll(".noteItem")).toHaveLength(1);
  expect(notice()).toBe("Корзина");
});

test("clearing the text of a note with a derived title fixes the title as empty", async () => {
  const { c, out } = await show(
    sample({ notes: [{ id: "n", text: "Мысль дня\nтело", files: [], links: [], updated: 1 }] }),
    "n",
  );
  const title = c.querySelector("input[aria-label='Название заметки']");
  expect(title.placeholder).toBe("Мысль дня");
  await setValue(c.querySelector("textarea[aria-label='Текст заметки']"), "");
  expect(out.workspace.personal.notes[0]).toMatchObject({ title: "", text: "", updated: NOW });
  expect(c.querySelector("input[aria-label='Название заметки']").placeholder).toBe("Без названия");
});

test("folders: created, counted, the note moved into one, and the folder deleted moves it back up", async () => {
  const { c, out } = await show(
    sample({ notes: [{ id: "n", title: "Заметка", text: "", files: [], links: [], updated: 1 }] }),
    "n",
  );
  await click(byText(c, ".notesNav button", "Создать папку"));
  await setValue(c.querySelector("input[aria-label='Название папки']"), "  Работа ");
  await click(byText(c, ".folderDialog button", "Создать папку"));
  const folder = out.workspace.personal.folders[0];
  expect(folder.name).toBe("Работа");
  await click(byText(c, ".noteTop button", "Без папки"));
  await click(
    [...c.querySelectorAll(".noteMove label")].find((l) => l.textContent === "Работа").querySelector("input"),
  );
  expect(out.workspace.personal.notes[0].folder).toBe(folder.id);
  expect(c.querySelector(".noteFolder").textContent).toContain("1");
  await click(c.querySelector("[aria-label='Изменить папку · Работа']"));
  await click(byText(c, ".folderDialog button", "Удалить папку"));
  expect(c.querySelector(".folderDialog p").textContent).toBe(
    "Удалить папку «Работа»? Заметки и вложенные папки переместятся на уровень выше.",
  );
  await click(byText(c, ".folderDialog .danger", "Удалить папку"));
  expect(out.workspace.personal.folders).toEqual([]);
  expect("folder" in out.workspace.personal.notes[0]).toBe(false);
});

test("two pictures make three blocks; removing one joins the blocks around it", async () => {
  const text = "а\n![p1](attachment:p1)\nб\n![p2](attachment:p2)\nв";
  const { c, out } = await show(
    sample({ notes: [{ id: "n", title: "Т", text, files: [pic("p1"), pic("p2")], links: [], updated: 1 }] }),
    "n",
  );
  expect(c.querySelectorAll(".noteEditor textarea")).toHaveLength(3);
  expect(c.querySelector(".noteEditor").classList.contains("illustrated")).toBe(true);
  await click(c.querySelector("[aria-label='Убрать · p1']"));
  await click(byText(document.body, "dialog.confirmation button", "Убрать"));
  await settle();
  expect(out.workspace.personal.notes[0].text).toBe("а\n\nб\n![p2](attachment:p2)\nв");
  expect(c.querySelectorAll(".noteEditor textarea")).toHaveLength(2);
});

test("the rendered view ticks a check box by its line; in the trash it does not, and fields are read-only", async () => {
  const note = { id: "n", title: "Список", text: "- [ ] хлеб\n- [ ] молоко", files: [], links: [], updated: 1 };
  const { c, out } = await show(sample({ notes: [note] }), "n");
  await click(byText(c, ".noteModes button", "Просмотр"));
  await click(c.querySelectorAll(".noteRendered input[type=checkbox]")[1]);
  expect(out.workspace.personal.notes[0].text).toBe("- [ ] хлеб\n- [x] молоко");
  const trashed = await show(sample({ notes: [{ ...note, deleted: 5 }] }), "n");
  await click(byText(trashed.c, ".noteModes button", "Просмотр"));
  await click(trashed.c.querySelector(".noteRendered input[type=checkbox]"));
  expect(trashed.out.workspace.personal.notes[0].text).toBe(note.text);
  await click(byText(trashed.c, ".noteModes button", "Текст"));
  expect(trashed.c.querySelector(".noteEditor textarea").readOnly).toBe(true);
  expect(trashed.c.querySelector("input[aria-label='Название заметки']").readOnly).toBe(true);
});

test("formatting wraps the selection of the focused block", async () => {
  const { c, out } = await show(
    sample({ notes: [{ id: "n", title: "Т", text: "один два", files: [], links: [], updated: 1 }] }),
    "n",
  );
  const field = c.querySelector(".noteEditor textarea");
  await act(async () => {
    field.focus();
    field.setSelectionRange(5, 8);
  });
  await click(byText(c, ".noteFormats button", "Полужирный"));
  expect(out.workspace.personal.notes[0].text).toBe("один **два**");
});

// Each action of the top bar: its button, the note's fields before it, and the note after it
// (null: gone from the notes) with whether the document stays open.
test.each([
  ["Закрепить", {}, { pinned: true }, true],
  ["Открепить", { pinned: true }, { pinned: undefined }, true],
  ["В корзину", {}, { deleted: NOW }, false],
  ["Восстановить", { deleted: 5 }, { deleted: undefined }, true],
  ["Удалить навсегда", { deleted: 5 }, null, false],
  ["Во входящие", {}, null, false],
])("the top bar's %s", async (label, before, after, stays) => {
  const { c, out } = await show(
    sample({ notes: [{ id: "n", title: "Т", text: "текст", files: [], links: [], updated: 1, ...before }] }),
    "n",
  );
  if (label === "Во входящие") await click(c.querySelector("[aria-label='Действия с заметкой']"));
  await click(c.querySelector(`.noteTop [aria-label='${label}']`) ?? byText(c, ".noteTop button", label));
  if (label === "Удалить навсегда")
    await click(byText(document.body, "dialog.confirmation button", "Удалить навсегда"));
  await settle();
  const note = out.workspace.personal.notes.find((n) => n.id === "n") ?? null;
  if (after === null) expect(note).toBeNull();
  else for (const [field, value] of Object.entries(after)) expect(note[field]).toBe(value);
  expect(out.page.note).toBe(stays ? "n" : "");
  expect(out.workspace.personal.inbox.map((e) => e.text)).toEqual(label === "Во входящие" ? ["Т\n\nтекст"] : []);
});

test("arrow keys at a block's edge go on into the next one; Ctrl+B bolds the selection", async () => {
  const text = "а\n![p1](attachment:p1)\nб";
  const { c, out } = await show(
    sample({ notes: [{ id: "n", title: "Т", text, files: [pic("p1")], links: [], updated: 1 }] }),
    "n",
  );
  const [first, second] = c.querySelectorAll(".noteEditor textarea");
  await act(async () => {
    first.focus();
    first.setSelectionRange(first.value.length, first.value.length);
  });
  await key(first, { key: "ArrowDown" });
  expect(document.activeElement).toBe(second);
  expect(second.selectionStart).toBe(0);
  await key(second, { key: "ArrowLeft" });
  expect(document.activeElement).toBe(first);
  expect(first.selectionStart).toBe(first.value.length);
  await key(first, { key: "ArrowUp" });
  expect(document.activeElement).toBe(first);
  await act(async () => second.focus());
  await act(async () => second.setSelectionRange(second.value.length - 1, second.value.length));
  await key(second, { code: "KeyB", key: "b", ctrlKey: true });
  expect(out.workspace.personal.notes[0].text).toBe(text.replace(/б$/, "**б**"));
});

test("the find bar counts and wraps around", async () => {
  const { c } = await show(
    sample({ notes: [{ id: "n", title: "Т", text: "кот и Кот и КОТ", files: [], links: [], updated: 1 }] }),
    "n",
  );
  await click(c.querySelector("[aria-label='Найти в заметке']"));
  const find = c.querySelector("input[aria-label='Найти в тексте…']");
  await setValue(find, "кот");
  expect(c.querySelector(".findCounter").textContent).toBe("Найдено · 3");
  for (const expected of ["1 / 3", "2 / 3", "3 / 3", "1 / 3"]) {
    await key(find, { key: "Enter" });
    expect(c.querySelector(".findCounter").textContent).toBe(expected);
  }
  await key(find, { key: "Enter", shiftKey: true });
  expect(c.querySelector(".findCounter").textContent).toBe("3 / 3");
  await key(find, { key: "Escape" });
  expect(c.querySelector(".noteFind")).toBeNull();
});

test.each([
  [0, -1, "0"],
  [3, -1, "Найдено · 3"],
  [3, 0, "1 / 3"],
  [3, 2, "3 / 3"],
])("find counter of %i at %i", (count, index, text) => {
  expect(findCounter(count, index)).toBe(text);
});

test("links: a task linked from the dialog shows in the footer and a gone one is told", async () => {
  const { c, out } = await show(
    sample({
      notes: [{ id: "n", title: "Т", text: "", files: [], links: [{ board: "b1", task: "gone" }], updated: 1 }],
    }),
    "n",
  );
  expect(c.querySelector(".noteFoot").textContent).toContain("Задача скрыта или удалена");
  await click(byText(c, ".noteFoot button", "Связать с задачей"));
  await click(byText(c, ".noteLinks button", "Связать"));
  expect(out.workspace.personal.notes[0].links).toEqual([
    { board: "b1", task: "gone" },
    { board: "b1", task: "t1" },
  ]);
  expect(c.querySelector(".noteLinks .dialogFoot").textContent).toContain("Связано · 2");
  await click(byText(c, ".noteLinks button", "Готово"));
  await click(byText(c, ".noteFoot button", "Отчёт · Работа · К выполнению"));
  expect(out.open).toHaveBeenCalledWith(expect.objectContaining({ kind: "task", boardIndex: 0 }));
});

test("a task from the selection: nothing selected tells how; a selection makes a linked task", async () => {
  const { c, out } = await show(
    sample({ notes: [{ id: "n", title: "Т", text: "Купить краску\nбелую", files: [], links: [], updated: 1 }] }),
    "n",
  );
  await click(byText(c, ".noteFoot button", "Задача из выделения"));
  expect(c.querySelector(".noteDocument [role=alert]").textContent).toContain("Выделите текст в редакторе.");
  const field = c.querySelector(".noteEditor textarea");
  await act(async () => {
    field.focus();
    field.setSelectionRange(0, field.value.length);
  });
  await click(byText(c, ".noteFoot button", "Задача из выделения"));
  expect(c.querySelector(".noteFragment strong").textContent).toBe("Купить краску");
  await click(byText(c, ".noteFragment button", "Создать задачу"));
  await settle();
  const made = out.workspace.boards[0].items.at(-1);
  expect(made).toMatchObject({ name: "Купить краску", desc: "белую" });
  expect(out.workspace.personal.notes[0].links).toEqual([{ board: "b1", task: made.id }]);
});

test("a long list draws the rows in view, the last one and the focused one's neighbours; more adds 60", async () => {
  const notes = Array.from({ length: 150 }, (_, i) => ({
    id: "n" + i,
    title: "Заметка " + i,
    text: "",
    files: [],
    links: [],
    updated: 1000 - i,
  }));
  const { c, out } = await show(sample({ notes }));
  const drawn = () => [...c.querySelectorAll(".noteItem strong")].map((s) => Number(s.textContent.split(" ")[1]));
  const item = (i) =>
    [...c.querySelectorAll(".noteItem")].find((b) => b.querySelector("strong").textContent === "Заметка " + i);
  expect(c.querySelector(".notesList h2").textContent).toBe("Все заметки150");
  expect(byText(c, ".notesList button", "Показать ещё · 90")).not.toBeNull();
  // Nothing is laid out here: the first rows a view holds, and the last of the 60 shown.
  const first = drawn();
  expect(first.length).toBeLessThan(60);
  expect(first.at(-1)).toBe(59);
  expect(first).not.toContain(58);
  expect(first).toEqual([...first].sort((a, b) => a - b));
  // The focused row's neighbours are drawn, so Shift+Tab from it reaches the row before.
  await act(async () => item(59).focus());
  expect(drawn().slice(-2)).toEqual([58, 59]);
  await click(item(59));
  expect(out.page.note).toBe("n59");
  expect(item(59).classList.contains("on")).toBe(true);
  await click(byText(c, ".notesList button", "Показать ещё · 90"));
  expect(byText(c, ".notesList button", "Показать ещё · 30")).not.toBeNull();
  expect(drawn()).toContain(60);
  expect(drawn().at(-1)).toBe(119);
  expect(c.querySelector(".noteRows").style.height).toBe(120 * 88 - 4 + "px");
});
