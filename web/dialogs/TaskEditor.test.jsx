// @vitest-environment happy-dom
import { afterEach, describe, expect, test } from "vitest";
import { act, useLayoutEffect, useState } from "react";
import Dialogs from "./Dialogs.jsx";
import { board, details, task, workspace } from "../model/testkit.js";
import { byText, cleanup, click, render, settle } from "../components/testkit.jsx";

afterEach(cleanup);

const FILTER = { query: "", tag: "", level: "" };
const NOW = new Date(2030, 2, 1, 12).getTime();

function Host({ start, panel: first, filter: initialFilter = FILTER, report }) {
  const [ws, setWs] = useState(start);
  const [panel, setPanel] = useState(first);
  const [filter, setFilter] = useState(initialFilter);
  useLayoutEffect(() => {
    report({ ws, filter, panel });
  });
  if (!panel) return null;
  return (
    <Dialogs
      panel={panel}
      close={() => setPanel(null)}
      open={setPanel}
      workspace={ws}
      commit={setWs}
      filter={filter}
      setFilter={(f) => setFilter(f ?? FILTER)}
      now={NOW}
    />
  );
}

async function edit(start, panel, filter) {
  const spy = {};
  const view = await render(
    <Host start={start} panel={panel} filter={filter} report={(state) => Object.assign(spy, state)} />,
  );
  await settle();
  const c = view.container;
  return {
    spy,
    c,
    button: (text) => byText(c, "dialog button", text),
    alert: () => c.querySelector(".editorFoot [role=alert]").textContent,
  };
}

const input = (el, value) =>
  act(async () => {
    const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), "value").set;
    setter.call(el, value);
    el.dispatchEvent(new Event(el.tagName === "SELECT" ? "change" : "input", { bubbles: true }));
  });
const field = (c, label) =>
  [...c.querySelectorAll("label.field")]
    .find((l) => l.querySelector("span")?.textContent === label)
    ?.querySelector("input, select, textarea");
const key = (el, k, extra = {}) =>
  act(async () => el.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, ...extra })));
const withDefault = (b, fields = {}) =>
  workspace([b], { design: { ...workspace([]).design, defaultReminder: 15, ...fields } });

describe("a new task", () => {
  test("with a due day and the default offset 15 is reminded 15 minutes before 09:00", async () => {
    const e = await edit(withDefault(board()), { kind: "task", col: 0, day: "2030-03-04" });
    expect(e.c.querySelector("dialog.popup.editor h2").textContent).toBe("Новая задача");
    await input(field(e.c, "Название"), "  Позвонить  ");
    await click(e.button("Создать"));
    const saved = e.spy.ws.boards[0].items[0];
    expect(saved).toMatchObject({ name: "Позвонить", due: "2030-03-04", col: 0 });
    expect(saved.details.reminder).toEqual({ minutes: 15, at: "2030-03-04T08:45" });
    expect(e.spy.panel).toBeNull();
  });

  test("a blank name is refused and the name takes the focus", async () => {
    const e = await edit(withDefault(board()), { kind: "task", col: 0 });
    await click(e.button("Создать"));
    expect(e.alert()).toBe("Введите название задачи");
    expect(document.activeElement).toBe(field(e.c, "Название"));
    expect(e.spy.ws.boards[0].items).toHaveLength(0);
  });

  test("a fault of the repeat opens the folded reminder section and leaves the focus where it was", async () => {
    const e = await edit(withDefault(board()), { kind: "task", col: 0, day: "2030-03-04" });
    await input(field(e.c, "Название"), "Полить цветы");
    await input(field(e.c, "Повторять"), "day");
    await input(field(e.c, "Интервал, дн."), "0");
    await click(byText(e.c, "button", "Напоминание и повтор"));
    expect(byText(e.c, "button", "Напоминание и повтор").getAttribute("aria-expanded")).toBe("false");
    const before = document.activeElement;
    await click(e.button("Создать"));
    expect(e.alert()).toBe("Выберите интервал от 1 до 365.");
    expect(byText(e.c, "button", "Напоминание и повтор").getAttribute("aria-expanded")).toBe("true");
    expect(document.activeElement).toBe(before);
    expect(e.spy.ws.boards[0].items).toHaveLength(0);
  });

  test.each([
    ["a label being edited", "Полить цветы", true, "Сначала примените изменения метки или отмените их."],
    ["a blank name", "", false, "Введите название задачи"],
  ])("%s opens the folded reminder section beside its message", async (_, name, labelling, message) => {
    const e = await edit(withDefault(board()), { kind: "task", col: 0, day: "2030-03-04" });
    await input(field(e.c, "Название"), name);
    if (labelling) await click(byText(e.c, ".labels button", "Новая"));
    await click(byText(e.c, "button", "Напоминание и повтор"));
    expect(byText(e.c, "button", "Напоминание и повтор").getAttribute("aria-expanded")).toBe("false");
    await click(e.button("Создать"));
    expect(e.alert()).toBe(message);
    expect(byText(e.c, "button", "Напоминание и повтор").getAttribute("aria-expanded")).toBe("true");
    expect(e.spy.ws.boards[0].items).toHaveLength(0);
  });

  test("starts with the filter's label and priority, and an empty checklist named Чек-лист", async () => {
    const e = await edit(withDefault(board()), { kind: "task", col: 1 }, { ...FILTER, tag: "Работа", level: "3" });
    expect(field(e.c, "Приоритет").value).toBe("3");
    expect(e.c.querySelector(".labels .badge").textContent).toContain("Работа");
    expect(e.c.querySelector('[aria-label="Название чек-листа"]').value).toBe("Чек-лист");
    expect(e.c.textContent).toContain("Чтобы настроить повторы и напоминания, укажите срок.");
    expect([...e.c.querySelectorAll("[role=tab]")].map((t) => t.textContent)).toEqual([
      "Чек-листы",
      "Вложения 0",
      "Комментарии 0",
    ]);
  });

  test("steps are added with Enter and one per pasted line; blank steps are dropped on save", async () => {
    const e = await edit(withDefault(board()), { kind: "task", col: 0 });
    await input(field(e.c, "Название"), "Покупки");
    const step = () => e.c.querySelector('[aria-label="Новый пункт"]');
    await input(step(), "Хлеб");
    await key(step(), "Enter");
    await act(async () => {
      const paste = new Event("paste", { bubbles: true, cancelable: true });
      paste.clipboardData = { getData: () => "Молоко\n\n  Сыр \r\nЧай" };
      step().dispatchEvent(paste);
    });
    await click(e.button("Добавить пункт"));
    await input(e.c.querySelector('[aria-label="Пункт 2"]'), "   ");
    await click(e.button("Создать"));
    expect(e.spy.ws.boards[0].items[0].details.lists[0].steps.map((s) => s.text)).toEqual(["Хлеб", "Сыр", "Чай"]);
  });

  test("saved without a sort clears the board filter so that it shows", async () => {
    const e = await edit(withDefault(board()), { kind: "task", col: 0 }, { ...FILTER, query: "что-то" });
    await input(field(e.c, "Название"), "Новая");
    await click(e.button("Создать"));
    expect(e.spy.filter).toEqual(FILTER);
  });
});

describe("a saved task", () => {
  const repeating = (fields) =>
    task({
      id: "r",
      name: "Отчёт",
      col: 0,
      due: "2030-03-04",
      details: details({ repeat: { unit: "week", step: 0, anchor: 4, until: "", mode: "done" }, ...fields }),
    });

  test("a weekly repeat with interval 0 cannot be saved", async () => {
    const e = await edit(withDefault(board({ items: [repeating()] })), { kind: "task", item: repeating(), col: 0 });
    await input(field(e.c, "Название"), "Отчёт за март");
    await click(e.button("Сохранить"));
    expect(e.alert()).toBe("Выберите интервал от 1 до 365.");
  });

  test("archiving a task whose repeat ends before its due day is allowed", async () => {
    const t = task({
      id: "r",
      name: "Отчёт",
      col: 0,
      due: "2030-03-04",
      details: details({ repeat: { unit: "week", step: 1, anchor: 4, until: "2030-03-01", mode: "done" } }),
    });
    const e = await edit(withDefault(board({ items: [t] })), { kind: "task", item: t, col: 0 });
    await click(e.button("Сохранить"));
    expect(e.alert()).toBe("Дата окончания повторов раньше срока задачи.");
    await click(e.button("В архив"));
    expect(e.spy.ws.boards[0].items[0].bin).toBe("archive");
  });

  test("closing after typing a comment asks first; Продолжить keeps the editor", async () => {
    const t = task({ id: "k", name: "Созвон", col: 0 });
    const e = await edit(withDefault(board({ items: [t] })), { kind: "task", item: t, col: 0 });
    expect(e.c.querySelector("dialog").hasAttribute("data-unsaved")).toBe(false);
    await click(byText(e.c, "[role=tab]", "Комментарии 0"));
    await input(e.c.querySelector('textarea[aria-label="Комментарий"]'), "Перенести на пятницу");
    expect(e.c.querySelector("dialog").hasAttribute("data-unsaved")).toBe(true);
    await click(e.c.querySelector(".dialogHead [aria-label=Закрыть]"));
    expect(e.c.querySelector(".editorFoot").textContent).toContain("Закрыть без сохранения?");
    await click(e.button("Продолжить"));
    expect(e.spy.panel).not.toBeNull();
    await click(e.button("Сохранить"));
    expect(e.spy.ws.boards[0].items[0].details.comments).toEqual([{ text: "Перенести на пятницу", at: NOW }]);
  });

  test("unchecking the plan button of a planned task changes only the plan", async () => {
    const t = task({ id: "p", name: "План", col: 0 });
    const b = board({ items: [t] });
    const ws = withDefault(b);
    const planned = { ...ws, personal: { ...ws.personal, days: { "2030-03-01": [{ board: b.id, task: "p" }] } } };
    const e = await edit(planned, { kind: "task", item: t, col: 0 });
    const toggle = e.button("В моём дне");
    expect(toggle.getAttribute("aria-pressed")).toBe("true");
    await click(toggle);
    await click(e.button("Сохранить"));
    expect(e.spy.ws.personal.days).toEqual({});
    expect(e.spy.ws.boards).toBe(planned.boards);
  });

  test("choosing Выбрать дату и время presets the due moment", async () => {
    const t = task({ id: "d", name: "Срок", col: 0, due: "2030-03-05", details: details({ time: "14:30" }) });
    const e = await edit(withDefault(board({ items: [t] })), { kind: "task", item: t, col: 0 });
    await click(e.button("Напоминание и повтор"));
    await input(field(e.c, "Напомнить"), "-2");
    expect(field(e.c, "Когда напомнить").value).toBe("05.03.2030 14:30");
  });
});

test("Начать фокус asks to save changes first, else starts the timer on the task", async () => {
  const t = task({ id: "f", name: "Фокус", col: 0 });
  const e = await edit(withDefault(board({ id: "bf", items: [t] })), { kind: "task", item: t, col: 0 });
  await input(field(e.c, "Название"), "Фокус!");
  await click(e.button("Начать фокус"));
  expect(e.alert()).toBe("Перед запуском фокуса сохраните изменения в задаче.");
  await input(field(e.c, "Название"), "Фокус");
  await click(e.button("Начать фокус"));
  expect(e.spy.ws.personal.focus).toEqual({ board: "bf", task: "f" });
  expect(e.spy.ws.personal.timer).toBeTruthy();
  expect(e.spy.panel).toBeNull();
});

test("three 15 MiB files add two and report the 40 MiB message for the third", async () => {
  const e = await edit(withDefault(board()), { kind: "task", col: 0 });
  const big = (name) => new File([new Uint8Array(15 * 1024 * 1024)], name, { type: "application/octet-stream" });
  await act(async () => {
    const drop = new Event("drop", { bubbles: true, cancelable: true });
    drop.dataTransfer = { files: [big("a.bin"), big("b.bin"), big("c.bin")] };
    e.c.querySelector("dialog.editor").dispatchEvent(drop);
  });
  await settle(20);
  expect([...e.c.querySelectorAll(".fileRow .fill")].map((x) => x.textContent)).toEqual(["a.bin", "b.bin"]);
  expect(e.alert()).toBe("Сохраните карточку перед добавлением следующих файлов. За один раз можно добавить до 40 МБ.");
  expect(byText(e.c, "[role=tab]", "Вложения 2").getAttribute("aria-selected")).toBe("true");
});

test("linked notes open only when nothing is changed", async () => {
  const t = task({ id: "n", name: "С заметкой", col: 0 });
  const b = board({ id: "bn", items: [t] });
  const ws = withDefault(b);
  const withNote = {
    ...ws,
    personal: {
      ...ws.personal,
      notes: [{ id: "note1", title: "", text: "Идеи к задаче\nещё", files: [], links: [{ board: "bn", task: "n" }] }],
    },
  };
  const opened = [];
  function NoteHost() {
    return (
      <Dialogs
        panel={{ kind: "task", item: t, col: 0 }}
        close={() => {}}
        open={() => {}}
        workspace={withNote}
        commit={() => {}}
        now={NOW}
        openNote={(id) => opened.push(id)}
      />
    );
  }
  const { container: c } = await render(<NoteHost />);
  await settle();
  expect(c.querySelector(".linkedNotes span").textContent).toBe("Связанные заметки");
  await input(field(c, "Название"), "Изменено");
  await click(byText(c, ".linkedNotes button", "Идеи к задаче"));
  expect(c.querySelector(".editorFoot [role=alert]").textContent).toBe("Сначала сохраните изменения в задаче.");
  await input(field(c, "Название"), "С заметкой");
  await click(byText(c, ".linkedNotes button", "Идеи к задаче"));
  expect(opened).toEqual(["note1"]);
});
