// @vitest-environment happy-dom
// My day: planning from the suggestions, finishing into the done lane, the main tasks' star,
// the layout editor hiding and moving blocks, blocks dragged on the page, the schedule with the
// feeds' meetings, the focus minutes of a running timer, the search replacing the blocks, and a
// deleted task.
import { afterEach, expect, test, vi } from "vitest";
import { act } from "react";
import MyDay from "./MyDay.jsx";
import { byText, cleanup, click, settle } from "../../components/testkit.jsx";
import { mountPage } from "../daily.testkit.jsx";
import { board, task, workspace } from "../../model/testkit.js";

afterEach(cleanup);
const TODAY = "2025-03-14";
const sample = (personal = {}) =>
  workspace(
    [
      board({
        id: "b1",
        name: "Дом",
        items: [
          task({ id: "a", name: "Полить цветы", due: TODAY }),
          task({ id: "b", name: "Купить хлеб", due: "2025-03-10" }),
          task({ id: "c", name: "Позвонить маме" }),
        ],
      }),
    ],
    { personal: { ...workspace([]).personal, ...personal } },
  );
const blockIds = (side) =>
  [...document.querySelectorAll(`.dayColumn.${side} .dayBlock`)].map((b) => b.className.match(/day-(\w+)/)[1]);

test("a suggestion goes into the plan, is finished into the done lane, and the heading counts it", async () => {
  const { state } = await mountPage(MyDay, sample());
  await settle();
  expect(document.querySelector(".dayWelcome h2").textContent).toBe("Что сделаем сегодня?");
  expect([...document.querySelectorAll(".day-ideas h4")].map((h) => h.textContent)).toEqual([
    "Просрочено · 1",
    "Срок сегодня · 1",
    "Другие задачи · 1",
  ]);
  await click(document.querySelector('.daySuggestion button[title="В мой день · Полить цветы"]'));
  expect(state.workspace.personal.days[TODAY]).toEqual([{ board: "b1", task: "a" }]);
  expect(document.querySelector(".dayWelcome h2").textContent).toBe("Выполнено 0 из 1");
  await click(document.querySelector('[aria-label="Завершить · Полить цветы"]'));
  expect(state.workspace.boards[0].items.find((t) => t.id === "a").col).toBe(2);
  expect(document.querySelector(".dayWelcome h2").textContent).toBe("План выполнен 1 из 1");
  expect(document.querySelector(".dayTask.finished [title=Выполнено]")).not.toBeNull();
});

test("the star marks up to three main tasks; a deleted task shows its removal row", async () => {
  const refs = ["a", "b", "c", "gone"].map((t) => ({ board: "b1", task: t }));
  const { state } = await mountPage(
    MyDay,
    sample({ days: { [TODAY]: refs }, important: { [TODAY]: refs.slice(0, 2) } }),
  );
  await settle();
  expect(document.querySelector(".day-important .count").textContent).toBe("2 / 3");
  expect(byText(document, ".dayTask.gone span", "Задача скрыта или удалена")).not.toBeNull();
  await click(document.querySelector('[aria-label="В главное · Позвонить маме"]'));
  expect(state.workspace.personal.important[TODAY].map((r) => r.task)).toEqual(["a", "b", "c"]);
  expect(document.querySelector('.day-plan [aria-label^="В главное"]')).toBeNull();
  await click(byText(document, ".dayTask.gone button", "Убрать из плана"));
  expect(state.workspace.personal.days[TODAY].map((r) => r.task)).toEqual(["a", "b", "c"]);
});

test("the layout editor hides a block and moves another with the arrow keys; applying stores the layout", async () => {
  const { state } = await mountPage(MyDay, sample());
  await settle();
  expect(blockIds("main")).toEqual(["plan", "important", "ideas"]);
  await click(document.querySelector('[aria-label="Настроить блоки"]'));
  const editor = document.querySelector("dialog.layoutEditor");
  await click(editor.querySelector('[aria-label="Скрыть · Предложения"]'));
  const handle = editor.querySelector('[data-move-block="schedule"]');
  await act(async () => handle.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowLeft", bubbles: true })));
  await act(async () =>
    editor
      .querySelector('[data-move-block="schedule"]')
      .dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowUp", bubbles: true })),
  );
  expect(byText(editor, ".hiddenBlocks button", "Предложения")).not.toBeNull();
  await click(byText(editor, "button", "Применить"));
  expect(state.workspace.personal.layout.left).toEqual(["schedule", "plan", "important"]);
  expect(blockIds("main")).toEqual(["schedule", "plan", "important"]);
  expect(document.querySelector(".day-ideas")).toBeNull();
});

test("with a query the blocks give way to the search results and the layout is untouched", async () => {
  const { state } = await mountPage(MyDay, sample(), { page: { filter: { query: "хлеб", tag: "", level: "" } } });
  await settle();
  expect(document.querySelector(".daySearch h3").textContent).toBe("Результаты поиска · 1");
  expect(document.querySelector(".dayGrid")).toBeNull();
  expect(state.workspace.personal.layout).toBeUndefined();
});

test("another day: the title has its weekday, Сегодня returns, the picker adds to the plan and stays open", async () => {
  const open = vi.fn();
  const { state } = await mountPage(MyDay, sample(), { params: { day: "2026-01-02" }, open });
  await settle();
  expect(document.querySelector(".dayName").textContent).toBe("Пятница, 2 января 2026");
  expect(document.querySelector(".dayWelcome h2").textContent).toBe("Что запланируем?");
  await click(byText(document, ".day-plan button", "Выбрать первую задачу"));
  await click(byText(document, ".pickerRow strong", "Купить хлеб").closest("button"));
  expect(state.workspace.personal.days["2026-01-02"]).toEqual([{ board: "b1", task: "b" }]);
  expect(document.querySelector("dialog.taskPicker")).not.toBeNull();
  await click(byText(document, ".dayNav button", "Сегодня"));
  expect(state.params.day).toBe("");
});

// Drag events as the engine sends them; happy-dom lays nothing out, so every middle is at 0.
const drag = (el, type, clientY = 0) =>
  act(async () => el.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, clientY })));

test("a quick drop on the other column moves the block, with no drag-over drawn before it", async () => {
  const left = ["plan", "important", "ideas", "schedule"];
  const { state } = await mountPage(MyDay, sample({ layout: { left, right: ["timer", "habits"] } }));
  await settle();
  // The engine's last drag-over and the drop in one go, before the page draws again.
  await act(async () => {
    const head = document.querySelector('.day-ideas [aria-label^="Переместить · "]');
    head.dispatchEvent(new MouseEvent("dragstart", { bubbles: true, cancelable: true }));
  });
  await act(async () => {
    const side = document.querySelector(".dayColumn.side");
    const body = side.querySelector(".day-habits .blockBody");
    body.dispatchEvent(new MouseEvent("dragleave", { bubbles: true, cancelable: true }));
    body.dispatchEvent(new MouseEvent("drop", { bubbles: true, cancelable: true }));
  });
  expect(state.workspace.personal.layout).toEqual({
    left: ["plan", "important", "schedule"],
    right: ["timer", "habits", "ideas"],
  });
});

test("a block is dragged by its title row on the page, an empty column offering itself while dragging", async () => {
  const left = ["plan", "important", "ideas", "schedule", "timer", "habits", "counters", "quick", "finance", "review"];
  // A block id the page does not know (a later version's) is not shown and keeps its place.
  const { state } = await mountPage(MyDay, sample({ layout: { left, right: ["later"] } }));
  await settle();
  expect(document.querySelector(".dayGrid").classList.contains("singleDay")).toBe(true);
  expect(document.querySelector(".dayColumn.side")).toBeNull();
  // A drag that starts on a button of the title row moves no block.
  await drag(byText(document, ".day-ideas .blockHead button", "Найти задачу"), "dragstart");
  expect(document.querySelector(".emptyColumn")).toBeNull();

  const head = document.querySelector('.day-review [aria-label="Переместить · Итоги дня"]');
  expect(head.title).toBe("Перетащите блок за заголовок");
  await drag(head, "dragstart");
  expect(document.querySelector(".dayGrid").classList.contains("singleDay")).toBe(false);
  expect(document.querySelector(".day-review").classList.contains("movingDayBlock")).toBe(true);
  const side = document.querySelector(".dayColumn.side");
  expect(side.textContent).toBe("Перетащите блок сюда");
  await drag(side, "dragover");
  expect(side.classList.contains("activeColumn")).toBe(true);
  await drag(side, "drop");
  expect(state.workspace.personal.layout).toEqual({ left: left.slice(0, -1), right: ["later", "review"] });
  expect(blockIds("side")).toEqual(["review"]);
  expect(document.querySelector(".emptyColumn")).toBeNull();

  // Below every block's middle: the end of its own column.
  await drag(document.querySelector(".day-plan .blockHead"), "dragstart");
  const main = document.querySelector(".dayColumn.main");
  await drag(main, "dragover", 500);
  expect(document.querySelector(".day-finance").classList.contains("insertBelow")).toBe(true);
  await drag(main, "drop", 500);
  expect(blockIds("main")).toEqual([...left.slice(1, -1), "plan"]);

  // A drag given up leaves the layout as it was.
  const commits = state.commits.length;
  await drag(document.querySelector(".day-review .blockHead"), "dragstart");
  await drag(document.querySelector(".dayColumn.main"), "dragover");
  await drag(document.querySelector(".day-review .blockHead"), "dragend");
  expect(state.commits.length).toBe(commits);
  expect(document.querySelector(".insertAbove, .movingDayBlock, .activeColumn")).toBeNull();
});

const meeting = (fields) => ({
  place: "",
  description: "",
  day: TODAY,
  firstDay: TODAY,
  time: "",
  end: "",
  start: 0,
  ...fields,
});

test("the schedule lists the feeds' meetings of the day beside timed tasks; a meeting opens its dialog", async () => {
  const feeds = {
    rows: [
      {
        id: 1,
        name: "Семья",
        color: "#26bf94",
        visible: true,
        month: "2025-03",
        meetings: [
          meeting({
            uid: "call",
            title: "Созвон",
            time: "09:30",
            end: "10:00",
            place: "Переговорная",
            description: "Повестка: итоги",
          }),
          meeting({ uid: "plan", title: "Планёрка" }),
          meeting({ uid: "next", title: "Завтрашнее", day: "2025-03-15", firstDay: "2025-03-15", time: "08:00" }),
        ],
      },
      {
        id: 2,
        name: "Скрытый",
        color: "#ef7755",
        visible: false,
        month: "2025-03",
        meetings: [meeting({ uid: "x", title: "Не видно", time: "07:00" })],
      },
      {
        id: 3,
        name: "Старый",
        color: "#9a83ff",
        visible: true,
        month: "2025-02",
        meetings: [meeting({ uid: "y", title: "Чужой месяц", time: "07:00" })],
      },
    ],
  };
  const ws = sample();
  ws.boards[0].items[0] = { ...ws.boards[0].items[0], details: { time: "09:00" } };
  const open = vi.fn();
  await mountPage(MyDay, ws, { open, props: { feeds } });
  await settle();
  const items = [...document.querySelectorAll(".day-schedule .scheduleItem")];
  expect(items.map((b) => [...b.children].map((c) => c.textContent))).toEqual([
    ["Весь день", "Планёрка", "Семья"],
    ["09:00", "Полить цветы", "Дом"],
    ["09:30", "Созвон", "Семья"],
  ]);
  // Each in its source's colour: the feed's, the board's (the accent without one).
  expect(items.map((b) => b.style.getPropertyValue("--source"))).toEqual(["#26bf94", "var(--key)", "#26bf94"]);
  await click(items[2]);
  const dialog = document.querySelector("dialog");
  expect([...dialog.querySelectorAll("h3, p")].map((p) => p.textContent)).toEqual(
    expect.arrayContaining([
      "Созвон",
      "14 марта 2025 г. · 09:30 – 10:00",
      "Переговорная",
      "Повестка: итоги",
      "Семья · Только чтение",
    ]),
  );
  expect(open).not.toHaveBeenCalled();
  await click(items[1]);
  expect(open.mock.calls[0][0]).toMatchObject({ kind: "task", planDay: TODAY });
});

test("a feed hidden while the page is shown takes its meetings off the schedule", async () => {
  // As the window's feed manager does it: the same object, its rows changed, its version raised.
  const feeds = {
    rows: [
      {
        id: 1,
        name: "Семья",
        color: "#26bf94",
        visible: true,
        month: "2025-03",
        meetings: [meeting({ title: "Созвон" })],
      },
      {
        id: 2,
        name: "Работа",
        color: "#ef7755",
        visible: true,
        month: "2025-03",
        meetings: [meeting({ uid: "w", title: "Планёрка" })],
      },
    ],
  };
  const { state } = await mountPage(MyDay, sample(), { props: { feeds, feedsVersion: 0 } });
  await settle();
  const titles = () =>
    [...document.querySelectorAll(".day-schedule .scheduleItem")].map((b) => b.children[1].textContent);
  expect(titles()).toEqual(["Созвон", "Планёрка"]);
  Object.assign(feeds.rows[0], { visible: false });
  feeds.rows = [...feeds.rows];
  await act(async () => state.setProps({ feedsVersion: 1 }));
  expect(titles()).toEqual(["Планёрка"]);
});

test("the day's focus minutes follow a running timer second by second", async () => {
  const start = new Date(2025, 2, 14, 10, 0, 0).getTime();
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"], now: start });
  try {
    const earlier = { id: "s1", run: "r0", task: null, started: start - 3600000, seconds: 300 };
    const timer = { run: "r1", mode: "work", limit: 1500, since: start - 59000, elapsed: 0 };
    await mountPage(MyDay, sample({ sessions: [earlier], timer }));
    const review = () => document.querySelector(".day-review .blockBody p:nth-child(2)").textContent;
    expect(review()).toBe("Фокус 5 мин");
    // The tick comes just after the next second of the run.
    await act(async () => vi.advanceTimersByTime(1002));
    expect(review()).toBe("Фокус 6 мин");
    await click(byText(document, ".day-review button", "Подвести итоги"));
    expect(document.querySelector("dialog p.dim").textContent).toBe("14 марта 2025 г. · 6 фокуса");
    await act(async () => vi.advanceTimersByTime(60000));
    expect(review()).toBe("Фокус 7 мин");
    expect(document.querySelector("dialog p.dim").textContent).toBe("14 марта 2025 г. · 7 фокуса");
  } finally {
    vi.useRealTimers();
  }
});

test("in the layout editor a block is dragged by its handle into the other column", async () => {
  const { state } = await mountPage(MyDay, sample());
  await settle();
  await click(document.querySelector('[aria-label="Настроить блоки"]'));
  const editor = document.querySelector("dialog.layoutEditor");
  await drag(editor.querySelector('[data-move-block="plan"]'), "dragstart");
  const side = editor.querySelectorAll(".miniColumn")[1];
  // Above every block's middle: the top of the column.
  await drag(side, "dragover", -1);
  expect(side.classList.contains("activeColumn")).toBe(true);
  expect(side.querySelector('[data-day-block="schedule"]').classList.contains("insertAbove")).toBe(true);
  await drag(side, "drop", -1);
  await click(byText(editor, "button", "Применить"));
  expect(state.workspace.personal.layout.left).toEqual(["important", "ideas"]);
  expect(state.workspace.personal.layout.right.slice(0, 2)).toEqual(["plan", "schedule"]);
});
