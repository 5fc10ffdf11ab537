// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from "vitest";
import Calendar from "./Calendar.jsx";
import { board, task, workspace } from "../../model/testkit.js";
import { byText, cleanup, click, render, step } from "../../components/testkit.jsx";
import { inPage } from "../page.testkit.jsx";

afterEach(cleanup);
const FILTER = { query: "", tag: "", level: "" };
const meeting = (uid, fields = {}) => ({
  uid,
  title: "Встреча " + uid,
  place: "",
  description: "",
  day: "2026-03-12",
  firstDay: "2026-03-12",
  time: "10:00",
  end: "11:00",
  start: 0,
  ...fields,
});
const feeds = (meetings) => ({
  rows: [{ id: 1, name: "Работа", color: "#ef7755", provider: "google", visible: true, month: "2026-03", meetings }],
  warning: () => false,
  loaded: true,
  rules: {},
  error: "",
});

async function show({ ws, meetings = [], filter = FILTER }) {
  const calls = { commit: vi.fn(), open: vi.fn(), setPage: vi.fn(), go: vi.fn() };
  let page = { calendarDay: "2026-03-10", filter, allCalendar: true };
  const shown = () =>
    inPage(<Calendar />, {
      workspace: ws,
      now: "2026-03-10T12:00",
      page,
      feeds: feeds(meetings),
      inside: false,
      ...calls,
    });
  const view = await render(shown());
  calls.setPage.mockImplementation((fn) => {
    page = typeof fn === "function" ? fn(page) : fn;
    view.rerender(shown());
  });
  return { c: view.container, page: () => page, ...calls };
}

const cellOf = (c, dayNumber, outside = false) =>
  [...c.querySelectorAll(".monthGrid .day")].find(
    (d) =>
      d.querySelector(".dayNumber").textContent === String(dayNumber) && d.classList.contains("outside") === outside,
  );

test("a day with three tasks shows two chips and +1; a day with a task and two events shows one of each and +1", async () => {
  const ws = workspace([
    board({
      items: [
        task({ name: "А", due: "2026-03-11" }),
        task({ name: "Б", due: "2026-03-11" }),
        task({ name: "В", due: "2026-03-11" }),
        task({ name: "Г", due: "2026-03-12" }),
      ],
    }),
  ]);
  const { c } = await show({ ws, meetings: [meeting("x"), meeting("y", { time: "12:00" })] });
  const eleventh = cellOf(c, 11);
  expect([...eleventh.querySelectorAll(".taskChip")].map((b) => b.textContent)).toEqual(["А", "Б"]);
  expect(eleventh.querySelector(".dayMore").textContent).toBe("+1");
  const twelfth = cellOf(c, 12);
  expect([twelfth.querySelectorAll(".taskChip").length, twelfth.querySelectorAll(".externalChip").length]).toEqual([
    1, 1,
  ]);
  expect(twelfth.querySelector(".externalChip").textContent).toBe("10:00Встреча x");
  expect(twelfth.querySelector(".dayNumber").getAttribute("aria-label")).toBe("12 марта 2026 г. · Событий 2");
  // "на" takes the date, never a weekday in the nominative ("на четверг, 12 марта").
  expect(twelfth.querySelector(".dayAdd").getAttribute("aria-label")).toBe("Добавить задачу на 12 марта 2026 г.");
  expect(c.querySelector(".monthTitle").textContent).toBe("Март 2026");
  expect(c.querySelectorAll(".monthGrid .day")).toHaveLength(42);
});

test("dropping a task on another day moves it, on its own day only selects", async () => {
  const ws = workspace([board({ items: [task({ id: "a", name: "Отчёт", due: "2026-03-11" })] })]);
  const { c, commit, page } = await show({ ws });
  const drag = (el, type, target = el) =>
    step(() => {
      const event = new Event(type, { bubbles: true, cancelable: true });
      event.dataTransfer = { setData: vi.fn(), effectAllowed: "" };
      target.dispatchEvent(event);
    });
  const chip = cellOf(c, 11).querySelector(".taskChip");
  await drag(chip, "dragstart");
  await drag(chip, "dragover", cellOf(c, 11));
  await drag(chip, "drop", cellOf(c, 11));
  expect(commit).not.toHaveBeenCalled();
  expect(page().calendarDay).toBe("2026-03-11");
  await drag(chip, "dragstart");
  await drag(chip, "drop", cellOf(c, 20));
  expect(commit.mock.calls[0][0].boards[0].items[0].due).toBe("2026-03-20");
});

test("unchecking «Готовые» hides finished tasks; the agenda lists the day's events with a join button", async () => {
  const ws = workspace([
    board({
      items: [task({ name: "Сделано", due: "2026-03-12", col: 2 }), task({ name: "Открыто", due: "2026-03-12" })],
    }),
  ]);
  const view = await show({
    ws,
    meetings: [meeting("z", { place: "https://meet.google.com/abc-defg-hij", description: "Повестка" })],
  });
  await click(cellOf(view.c, 12));
  const agenda = view.c.querySelector(".agenda");
  expect(agenda.querySelector(".agendaEvent").textContent).toContain("10:00 – 11:00");
  expect(byText(agenda, "button", "Подключиться")).not.toBeNull();
  expect([...agenda.querySelectorAll(".agendaTask b")].map((b) => b.textContent)).toEqual(["Открыто", "Сделано"]);
  const box = [...view.c.querySelectorAll(".calendarTools input[type=checkbox]")][0];
  await click(box);
  expect(view.page().filter.stage).toBe("active");
  expect([...view.c.querySelectorAll(".agendaTask b")].map((b) => b.textContent)).toEqual(["Открыто"]);
});

test("left open on today, the calendar moves to the next month at midnight; «Сегодня» goes back to following today", async () => {
  const setPage = vi.fn();
  let page = { calendarDay: "", filter: FILTER, allCalendar: true };
  const at = (now) =>
    inPage(<Calendar />, { workspace: workspace([board()]), now, page, feeds: feeds([]), inside: false, setPage });
  const view = await render(at("2027-01-31T23:59"));
  const c = view.container;
  expect(c.querySelector(".monthTitle").textContent).toBe("Январь 2027");
  await view.rerender(at("2027-02-01T00:00"));
  expect(c.querySelector(".monthTitle").textContent).toBe("Февраль 2027");
  expect(c.querySelector(".weekdayLine").textContent).toBe("Понедельник · Сегодня");
  expect(c.querySelector(".monthGrid .today .dayNumber").textContent).toBe("1");

  setPage.mockImplementation((fn) => {
    page = fn(page);
    return view.rerender(at("2027-02-01T00:00"));
  });
  await click(c.querySelector("[aria-label='Следующий месяц']"));
  expect(page.calendarDay).toBe("2027-03-01");
  await click(byText(c, ".calendarTools button", "Сегодня"));
  expect(page.calendarDay).toBe("");
});
