// @vitest-environment happy-dom
// The counters page: a counter created with its reminders, pinned, filtered and searched, a
// refused since in the future, and the form opened by the main window.
import { afterEach, expect, test } from "vitest";
import CountersPage from "./CountersPage.jsx";
import { byText, cleanup, click, settle } from "../../components/testkit.jsx";
import { mountPage, submit, typeInto } from "../daily.testkit.jsx";
import { workspace } from "../../model/testkit.js";

afterEach(cleanup);
const withCounters = (counters, reminders = []) =>
  workspace([], { reminders, personal: { ...workspace([]).personal, counters } });
const form = () => document.querySelector("dialog.counterDialog form");
const field = (name) => form().querySelector(`[name=${name}]`);
const checkbox = (name) => form().querySelector(`[name=${name}]`);
const counter = (fields) => ({
  id: "c1",
  name: "Отпуск",
  note: "",
  day: "2099-07-01",
  time: "",
  mode: "until",
  unit: "days",
  repeat: "once",
  start: "",
  pinned: false,
  icon: "plane",
  color: "#649de6",
  ...fields,
});

test("a new counter with a day reminder and a lead reminder is committed with both", async () => {
  const { state } = await mountPage(CountersPage, withCounters([]));
  await settle();
  expect(document.querySelector(".counterWelcome h2").textContent).toBe("Что будем отсчитывать?");
  await click(byText(document, "button", "Новый счётчик"));
  typeInto(field("name"), "  Поездка  ");
  typeInto(field("day"), "2099-05-20");
  checkbox("alertDay").click();
  typeInto(field("lead"), "3");
  typeInto(field("alertTime"), "08:15");
  await settle(1);
  await submit(form());
  expect(form()).toBeNull();
  const [made] = state.workspace.personal.counters;
  expect(made).toMatchObject({ name: "Поездка", day: "2099-05-20" });
  expect(state.workspace.reminders.map((r) => [r.id, r.at, r.name]).sort()).toEqual([
    [`counter/${made.id}/0`, "2099-05-20T08:15", "Событие · Поездка"],
    [`counter/${made.id}/3`, "2099-05-17T08:15", "За 3 дня · Поездка"],
  ]);
  expect(document.querySelector(".counterCard .cardFoot").textContent).toContain("08:15 · за 3 дня · в день события");
});

test("pinning, the filters and the search; no match shows Показать все", async () => {
  const list = [
    counter({ id: "a", name: "Ёлка", day: "2099-12-31" }),
    counter({ id: "b", name: "Поход", day: "2020-01-01", mode: "since" }),
  ];
  const { state } = await mountPage(CountersPage, withCounters(list));
  await settle();
  const names = () => [...document.querySelectorAll(".counterCard .counterName")].map((n) => n.textContent);
  expect(names()).toEqual(["Поход", "Ёлка"]);
  const card = byText(document, ".counterName", "Ёлка").closest(".counterCard");
  await click(card.querySelector('[aria-label="Закрепить в «Моём дне»"]'));
  expect(state.workspace.personal.counters.map((c) => c.pinned)).toEqual([true, false]);
  await click(byText(document, ".filters button", "Избранные"));
  expect(names()).toEqual(["Ёлка"]);
  await click(byText(document, ".filters button", "Прошедшие"));
  expect(names()).toEqual(["Поход"]);
  await click(byText(document, ".filters button", "Все"));
  await settle(1);
  state.setPage((p) => ({ ...p, filter: { ...p.filter, query: "елка декабря" } }));
  await settle(1);
  expect(names()).toEqual(["Ёлка"]);
  state.setPage((p) => ({ ...p, filter: { ...p.filter, query: "самолёт" } }));
  await settle(1);
  expect(document.querySelector(".counterNone p").textContent).toBe("Здесь пока нет событий.");
  await click(byText(document, ".counterNone button", "Показать все"));
  expect(names()).toHaveLength(2);
});

test("a count since in the future is refused; the form opened by the main window edits its counter", async () => {
  const { state } = await mountPage(CountersPage, withCounters([counter({})]), {
    params: { counter: "c1" },
    visit: 1,
  });
  await settle();
  expect(form().closest("dialog").querySelector("h2").textContent).toBe("Настроить счётчик");
  await click(byText(form(), "button", "С события"));
  expect(field("day").value).toBe("14.03.2025");
  expect(form().querySelector("[name=start]")).toBeNull();
  typeInto(field("time"), "10:01");
  await settle(1);
  await submit(form());
  expect(form().querySelector(".alert").textContent).toBe("Выберите прошедший момент или режим «До события».");
  expect(state.commits).toEqual([]);
  typeInto(field("time"), "09:59");
  await settle(1);
  await submit(form());
  expect(form()).toBeNull();
  expect(state.workspace.personal.counters[0]).toMatchObject({
    mode: "since",
    day: "2025-03-14",
    time: "09:59",
    start: "",
  });
});

test.each([
  ["the mascot shown, named", { kest: { name: "Пушок" } }, true, "Пушок поздравляет!"],
  ["the mascot shown, unnamed", { kest: null }, true, "Сорвик поздравляет!"],
  ["the mascot hidden", { kest: { name: "Пушок" } }, false, "Сегодня тот самый день!"],
])("on the event day with %s the card greets", async (_, personal, showPet, greeting) => {
  const ws = withCounters([counter({ day: "2025-03-14" })]);
  const shown = { ...ws, personal: { ...ws.personal, ...personal }, design: { ...ws.design, alerts: { showPet } } };
  await mountPage(CountersPage, shown);
  await settle();
  expect(document.querySelector(".counterCard .greeting").textContent).toBe(greeting);
  expect(!!document.querySelector(".counterCard .celebration svg.pet")).toBe(showPet);
  expect(document.querySelector(".counterCard .value").textContent).toBe("Сегодня");
});
