// @vitest-environment happy-dom
import { afterEach, expect, test } from "vitest";
import { act, useState } from "react";
import Dialogs from "./Dialogs.jsx";
import { ConfirmHost } from "../components/confirm.jsx";
import { board, workspace } from "../model/testkit.js";
import { byText, cleanup, click, render, settle } from "../components/testkit.jsx";

afterEach(cleanup);
const NOW = new Date(2030, 2, 6, 12, 0).getTime();
const FILTER = { query: "", tag: "", level: "" };

function Host({ start, panel: first, spy }) {
  const [ws, setWs] = useState(start);
  const [panel, setPanel] = useState(first);
  const [filter, setFilter] = useState({ ...FILTER, query: "x" });
  Object.assign(spy, { ws, panel, filter });
  return (
    <>
      {panel ? (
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
      ) : null}
      <ConfirmHost />
    </>
  );
}

async function edit(panel, reminders = []) {
  const spy = {};
  const view = await render(<Host start={workspace([board()], { reminders })} panel={panel} spy={spy} />);
  await settle();
  const c = view.container;
  return {
    spy,
    c,
    button: (t) => byText(c, "dialog.reminderEditor button", t),
    error: () => c.querySelector(".reminderEditor [role=alert]").textContent,
  };
}

const type = (el, value) =>
  act(async () => {
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), "value").set.call(el, value);
    el.dispatchEvent(new Event("input", { bubbles: true }));
  });
const submit = (c) =>
  act(async () =>
    c.querySelector(".reminderEditor form").dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })),
  );

test("a new reminder opens today, ten minutes ahead, and is appended with the filter cleared", async () => {
  const e = await edit({ kind: "reminder" });
  expect(e.c.querySelector(".reminderEditor h2").textContent).toBe("Новое напоминание");
  expect(e.c.querySelector('[aria-label="Выбрать дату"]').textContent).toBe("6 мар. 2030");
  expect(e.c.querySelector('[aria-label="Выбрать время"]').textContent).toBe("12:10");
  await submit(e.c);
  expect(e.error()).toBe("Введите название напоминания.");
  await type(e.c.querySelector('input[placeholder="О чём напомнить?"]'), " Полить цветы ");
  await submit(e.c);
  expect(e.spy.ws.reminders).toEqual([expect.objectContaining({ name: "Полить цветы", at: "2030-03-06T12:10" })]);
  expect(e.spy.ws.reminders[0].repeat).toBeUndefined();
  expect(e.spy.filter).toEqual(FILTER);
  expect(e.spy.panel).toBeNull();
});

test("a monthly reminder on the 31st warns about short months and previews 30 April", async () => {
  const reminder = {
    id: "m",
    name: "Счета",
    at: "2030-03-31T10:00",
    repeat: { kind: "monthly", anchor: 31, until: null },
  };
  const e = await edit({ kind: "reminder", item: reminder }, [reminder]);
  expect(e.c.textContent).toContain("В коротком месяце напомним в его последний день.");
  expect(e.c.querySelector(".preview").textContent).toBe("Ежемесячно · 31-го · 31 мар.  ·  30 апр.  ·  31 мая в 10:00");
  expect(e.button("Удалить серию")).not.toBeNull();
});

test("mode Даты without a date cannot be saved", async () => {
  const e = await edit({ kind: "reminder" });
  await type(e.c.querySelector('input[placeholder="О чём напомнить?"]'), "Врач");
  await click(e.button("Даты"));
  expect(e.c.querySelector(".dayPicker")).not.toBeNull();
  await click(e.button("Готово"));
  expect(e.error()).toBe("Отметьте нужные даты в календаре.");
  await submit(e.c);
  expect(e.spy.ws.reminders).toEqual([]);
});

test("an end day before the first moment is refused", async () => {
  const reminder = {
    id: "d",
    name: "Зарядка",
    at: "2030-03-10T07:00",
    repeat: { kind: "daily", step: 1, until: "2030-03-08" },
  };
  const e = await edit({ kind: "reminder", item: reminder }, [reminder]);
  expect(e.error()).toBe("Окончание раньше первого напоминания.");
  expect(e.button("До 8 мар. 2030 включительно")).not.toBeNull();
});

test("closing with changes asks the discard question first", async () => {
  const e = await edit({ kind: "reminder" });
  await type(e.c.querySelector('input[placeholder="О чём напомнить?"]'), "Что-то");
  expect(e.c.querySelector("dialog.reminderEditor").hasAttribute("data-unsaved")).toBe(true);
  await click(e.c.querySelector('.reminderEditor [aria-label="Закрыть"]'));
  await settle();
  const question = e.c.querySelector("dialog.confirmation");
  expect(question.textContent).toContain("Закрыть без сохранения изменений?");
  await click(byText(question, "button", "Не сохранять"));
  await settle();
  expect(e.spy.panel).toBeNull();
});
