// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from "vitest";
import { act, useEffect, useLayoutEffect, useRef, useState } from "react";
import InboxPage from "./InboxPage.jsx";
import { useEntryEditor } from "./entryEditing.jsx";
import { board, task, workspace } from "../../model/testkit.js";
import { ConfirmHost } from "../../components/confirm.jsx";
import { byText, cleanup, click, render, settle } from "../../components/testkit.jsx";
import { inPage } from "../page.testkit.jsx";

afterEach(cleanup);
const NOW = new Date(2025, 2, 14, 12).getTime();
const pic = (id) => ({ id, name: id + ".png", size: 10, thumb: "data:image/jpeg;base64,AAAA" });

function sample(personal = {}, reminders = []) {
  const ws = workspace([board({ id: "b1", name: "Работа", items: [task({ id: "t1", name: "Есть" })] })]);
  return { ...ws, reminders, personal: { ...ws.personal, inbox: [], archive: [], notes: [], ...personal } };
}

function Page({ initial, out, ...props }) {
  const [ws, setWs] = useState(initial);
  const current = useRef(ws);
  useLayoutEffect(() => {
    current.current = ws;
  });
  const report = out.report;
  useEffect(() => {
    report(ws);
  });
  const commit = (next) => setWs(next);
  // The window's confirmed save, which may make a change from the workspace in hand.
  const save = async (change) => {
    const next = typeof change === "function" ? change(ws) : change;
    out.saved.push(next);
    setWs(next);
  };
  // The window's editor, as the main window hosts it.
  const editor = useEntryEditor({
    latest: () => current.current,
    commit,
    showNote: out.showNote,
    inside: props.inside,
    now: () => NOW,
  });
  return (
    <>
      {inPage(<InboxPage clock={() => NOW} />, {
        workspace: ws,
        commit,
        save,
        page: { filter: { query: out.query ?? "" } },
        open: out.open,
        edit: editor.edit,
        ...props,
      })}
      {editor.element}
      <ConfirmHost />
    </>
  );
}

async function show(initial, props = {}, query = "") {
  const out = { saved: [], open: vi.fn(), showNote: vi.fn(), query };
  out.report = (ws) => {
    out.workspace = ws;
  };
  const view = await render(<Page initial={initial} out={out} {...props} />);
  return { c: view.container, out };
}

const setValue = (el, value) =>
  act(async () => {
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), "value").set.call(el, value);
    el.dispatchEvent(new Event("input", { bubbles: true }));
  });

test.each([
  ["first use", {}, "", "Запишите первую мысль"],
  ["all processed", { archive: [{ id: "a", text: "x" }] }, "", "Входящие разобраны"],
  ["a query without hits", { inbox: [{ id: "i", text: "молоко" }] }, "хлеб", "Ничего не найдено"],
])("empty state: %s", async (_name, personal, query, heading) => {
  const { c } = await show(sample(personal), {}, query);
  expect(c.querySelector(".empty h2").textContent).toBe(heading);
});

test("inside the shell the button opens the quick window and shows its shortcut; outside it opens the editor", async () => {
  const quickShow = vi.fn();
  const { c } = await show(sample(), { inside: true, quickShow, quickShortcut: "Ctrl+Alt+Space" });
  expect(c.querySelector(".empty").textContent).toContain("Быстрый ввод Ctrl + Alt + Space");
  await click(byText(c, "button", "Записать мысльCtrl + Alt + Space"));
  expect(quickShow).toHaveBeenCalled();
  const outside = await show(sample());
  await click(byText(outside.c, "button", "Записать мысль"));
  const field = outside.c.querySelector("textarea[aria-label='Текст записи']");
  await setValue(field, "  Новая мысль ");
  await click(byText(outside.c, ".entryEditor button", "Сохранить"));
  expect(outside.out.workspace.personal.inbox[0]).toMatchObject({ text: "Новая мысль", created: NOW });
});

test("the newest entry comes first; tabs count both lists", async () => {
  const { c } = await show(
    sample({
      inbox: [
        { id: "old", text: "старое", created: 1 },
        { id: "new", text: "новое ![a](attachment:p)", created: 5 },
      ],
      archive: [{ id: "a", text: "x" }],
    }),
  );
  expect([...c.querySelectorAll("[role=tab]")].map((t) => t.textContent)).toEqual(["Новые · 2", "Архив · 1"]);
  expect([...c.querySelectorAll(".inboxCard .entryText")].map((e) => e.textContent)).toEqual(["новое", "старое"]);
});

test("an entry with two pictures edits as three blocks and keeps the references in place", async () => {
  const text = "начало\n![a](attachment:p1)\nсередина\n![b](attachment:p2)\nконец";
  const { c, out } = await show(sample({ inbox: [{ id: "e", text, files: [pic("p1"), pic("p2")], created: 1 }] }));
  await click(c.querySelector("button[title='Открыть запись']"));
  const areas = [...c.querySelectorAll(".entryEditor textarea")];
  expect(areas.map((a) => a.getAttribute("aria-label"))).toEqual([
    "Текст записи",
    "Продолжение записи 2",
    "Продолжение записи 3",
  ]);
  expect(areas[0].getAttribute("rows")).toBe("3");
  await setValue(areas[1], "\nдругая середина\n");
  await click(byText(c, ".entryEditor button", "Сохранить"));
  expect(out.workspace.personal.inbox[0].text).toBe(
    "начало\n![a](attachment:p1)\nдругая середина\n![b](attachment:p2)\nконец",
  );
  expect(out.workspace.personal.inbox[0].created).toBe(1);
});

test("into a task through the processing dialog", async () => {
  const { c, out } = await show(sample({ inbox: [{ id: "e", text: "Позвонить\nв банк", files: [], created: 1 }] }));
  await click(byText(c, ".inboxCard button", "В задачу"));
  const dialog = c.querySelector(".processEntry");
  expect(dialog.querySelector("h2").textContent).toBe("Создать задачу");
  expect(dialog.querySelector("select[aria-label='Колонка']").value).toBe("0");
  await click(byText(dialog, "button", "Создать задачу"));
  await settle();
  expect(out.saved).toHaveLength(1);
  expect(out.workspace.boards[0].items.at(-1)).toMatchObject({ name: "Позвонить", desc: "в банк" });
  expect(c.querySelector(".processEntry")).toBeNull();
  await click(byText(c, "[role=tab]", "Архив · 1"));
  expect(byText(c, ".inboxCard button", "Позвонить")).not.toBeNull();
});

test.each([
  ["one future reminder", [{ id: "e", at: "2025-03-20T10:00", name: "x" }], ["radio", "radio"], "Снять напоминание"],
  [
    "a repeating one",
    [{ id: "e", at: "2025-03-20T10:00", name: "x", repeat: { kind: "daily", step: 1, until: null } }],
    ["checkbox"],
    "Снять все напоминания и повторы записи",
  ],
  ["a past one", [{ id: "e", at: "2025-03-10T10:00", name: "x" }], ["checkbox"], "Снять напоминание"],
])("reminder decision with %s", async (_name, reminders, inputs, removal) => {
  const { c } = await show(sample({ inbox: [{ id: "e", text: "x", files: [], created: 1 }] }, reminders));
  await click(byText(c, ".inboxCard button", "В задачу"));
  const dialog = c.querySelector(".processEntry");
  expect([...dialog.querySelectorAll("fieldset input")].map((i) => i.type)).toEqual(inputs);
  expect(dialog.querySelector("fieldset").textContent).toContain(removal);
  expect(byText(dialog, "button", "Создать задачу").disabled).toBe(true);
});

test("the archive tells a result that is gone", async () => {
  const { c } = await show(
    sample({
      archive: [
        { id: "a", text: "x", result_task: { board: "b1", task: "gone" } },
        { id: "b", text: "y" },
      ],
    }),
  );
  await click(byText(c, "[role=tab]", "Архив · 2"));
  expect(c.querySelectorAll(".inboxCard")[0].textContent).toContain("Результат скрыт или удалён");
  expect(byText(c.querySelectorAll(".inboxCard")[1], "button", "Вернуть во входящие")).not.toBeNull();
});

test("the archive's note result opens that note on the notes page, not in the inbox editor", async () => {
  const { c, out } = await show(
    sample({
      archive: [{ id: "a", text: "x", result_note: "n1" }],
      notes: [{ id: "n1", title: "Итог", text: "Итог" }],
    }),
  );
  await click(byText(c, "[role=tab]", "Архив · 1"));
  await click(byText(c, ".inboxCard button", "Итог"));
  expect(out.showNote).toHaveBeenCalledWith("n1");
  expect(c.querySelector(".entryEditor")).toBeNull();
});
