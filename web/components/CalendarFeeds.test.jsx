// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from "vitest";
import { act, useLayoutEffect, useState } from "react";
import { FeedsDialog } from "./CalendarFeeds.jsx";
import { CalendarFeeds, defaultRules } from "../model/calendars.js";
import { byText, cleanup, click, render, settle } from "./testkit.jsx";

afterEach(cleanup);

function manager() {
  const calls = [];
  const call = vi.fn(async (request) => {
    calls.push(request);
    if (request.type === "list") return [];
    if (request.type === "preferences") return null;
    if (request.type === "fetch") return "TEXT";
    if (request.type === "add") return { id: 4, provider: "yandex" };
    return null;
  });
  const feeds = new CalendarFeeds({ call, parse: async () => [], now: () => new Date(2026, 2, 10, 12).getTime() });
  feeds.setView("2026-03-10", "2026-03-10");
  return { feeds, calls };
}

async function type(input, value) {
  await act(async () => {
    const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), "value").set;
    setter.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

// The window redraws the dialog whenever the manager changes.
function Window({ feeds }) {
  const [, redraw] = useState(0);
  useLayoutEffect(() => {
    feeds.onChange(() => redraw((v) => v + 1));
  }, [feeds]);
  return <FeedsDialog feeds={feeds} close={() => {}} />;
}

async function mount(feeds) {
  return (await render(<Window feeds={feeds} />)).container;
}

test("adding a feed, its rule line, and removing it after the question", async () => {
  const { feeds, calls } = manager();
  await feeds.load();
  const c = await mount(feeds);
  expect(c.textContent).toContain("Добавьте по одной ссылке iCal на каждый календарь.");
  expect(c.querySelector(".feedRules").textContent).toBe("Оповещения и обновлениеЗа 10 мин · Обновление раз в 15 мин");
  await click(byText(c, "button", "Подключить календарь"));
  expect(c.querySelector("h2").textContent).toBe("Подключить календарь");
  const submit = byText(c, "button", "Подключить");
  expect(submit.disabled).toBe(true);
  await type(c.querySelector(".feedSecret"), "https://calendar.yandex.ru/export/ics.xml?private_token=x");
  await type(c.querySelector("input[placeholder='Например, Рабочие встречи']"), "   ");
  await click(byText(c, "button", "Подключить"));
  expect(c.querySelector("[role=alert]").textContent).toBe("Укажите название календаря.");
  await type(c.querySelector("input[placeholder='Например, Рабочие встречи']"), "Семья");
  await click(byText(c, "button", "Подключить"));
  await settle();
  expect(calls.find((r) => r.type === "add")).toMatchObject({
    name: "Семья",
    color: "#608dff",
    url: "https://calendar.yandex.ru/export/ics.xml?private_token=x",
    text: "TEXT",
  });
  expect(c.querySelector(".feedRow").textContent).toContain("Семья");
  expect(c.querySelector(".feedRow .feedRule").textContent).toBe("Как у всех · За 10 мин · Обновление раз в 15 мин");
  await click(c.querySelector("button[aria-label='Отключить Семья']"));
  expect(c.textContent).toContain("Удалить подписку и локальную копию событий? В исходном календаре всё сохранится.");
  await click(byText(c.querySelector(".feedAsk"), "button", "Отключить"));
  await settle();
  expect(calls.some((r) => r.type === "remove" && r.id === 4)).toBe(true);
  expect(c.querySelector(".feedRow")).toBeNull();
});

test("the rules dialog adds a typed offset and saves the general rule", async () => {
  const { feeds, calls } = manager();
  await feeds.load();
  const c = await mount(feeds);
  await click(c.querySelector(".feedRules"));
  expect(c.querySelector("h2").textContent).toBe("Общие настройки календарей");
  expect(c.querySelector(".offsets .hint").textContent).toBe(
    "Можно выбрать несколько интервалов. Для встречи в 14:00 напомним в 13:50.",
  );
  const field = c.querySelector("input[aria-label='Свой интервал в минутах']");
  await type(field, "0");
  expect(c.querySelector(".offsets .hint").textContent).toBe("Введите целое число от 1 до 1440.");
  expect(byText(c, "button", "Сохранить").disabled).toBe(true);
  await type(field, "1440");
  await click(byText(c, "button", "Добавить"));
  await click(byText(c, "button", "✓ 10 мин"));
  const tone = [...c.querySelectorAll("label")]
    .find((l) => l.textContent.startsWith("Звук встречи"))
    .querySelector("select");
  expect([...tone.options].map((o) => o.textContent)).not.toContain("Свой файл");
  await act(async () => {
    tone.value = "bell";
    tone.dispatchEvent(new Event("change", { bubbles: true }));
  });
  await click(byText(c, "button", "Сохранить"));
  await settle();
  expect(calls.find((r) => r.type === "configure").value).toEqual({
    ...defaultRules(),
    general: { enabled: true, offsets: [1440], allDay: "", tone: "bell" },
  });
});

test("a failed connection's message leaves with its form on «Отмена»", async () => {
  const { feeds } = manager();
  await feeds.load();
  feeds.call = async (request) => {
    if (request.type === "fetch") throw "Нет связи с календарём.";
    return request.type === "list" ? [] : null;
  };
  const c = await mount(feeds);
  await click(byText(c, "button", "Подключить календарь"));
  await type(c.querySelector(".feedSecret"), "https://calendar.yandex.ru/export/ics.xml?private_token=x");
  await type(c.querySelector("input[placeholder='Например, Рабочие встречи']"), "Семья");
  await click(byText(c, "button", "Подключить"));
  await settle();
  const alert = () => c.querySelector(".formError")?.textContent ?? "";
  expect(alert()).not.toBe("");
  await click(byText(c, "button", "Отмена"));
  expect(c.querySelector("h2").textContent).toBe("Подключённые календари");
  expect(alert()).toBe("");
});
