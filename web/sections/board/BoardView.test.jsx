// @vitest-environment happy-dom
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { act } from "react";
import { BoardView } from "./BoardView.jsx";
import { board, details, task } from "../../model/testkit.js";
import { byText, cleanup, click, render, settle } from "../../components/testkit.jsx";

afterEach(cleanup);

const NOW = new Date(2030, 2, 1, 12).getTime();
const FILTER = { query: "", tag: "", level: "" };

// Lanes 300 px wide every 320 px; cards 50 px high every 60 px from y 100.
let restore;
beforeEach(() => {
  const original = Element.prototype.getBoundingClientRect;
  Element.prototype.getBoundingClientRect = function rect() {
    const box = (left, top, width, height) => ({
      left,
      top,
      width,
      height,
      right: left + width,
      bottom: top + height,
      x: left,
      y: top,
    });
    if (this.classList?.contains("lane")) return box(Number(this.dataset.col) * 320, 0, 300, 1000);
    if (this.dataset?.task) {
      const lane = this.closest(".lane");
      const k = [...lane.querySelectorAll("[data-task]")].indexOf(this);
      return box(Number(lane.dataset.col) * 320, 100 + k * 60, 300, 50);
    }
    if (this.classList?.contains("board")) return box(0, 0, 2000, 1000);
    return original.call(this);
  };
  restore = () => {
    Element.prototype.getBoundingClientRect = original;
  };
});
afterEach(() => restore());

function sample(fields = {}) {
  return board({
    items: [
      task({ id: "a", name: "Альфа", col: 0, p: 1 }),
      task({ id: "b", name: "Бета", col: 0, p: 3 }),
      task({ id: "c", name: "Вега", col: 1 }),
    ],
    ...fields,
  });
}

async function show(b, props = {}) {
  const calls = { change: vi.fn(), open: vi.fn(), menu: vi.fn(), clear: vi.fn() };
  const view = await render(<BoardView now={NOW} covers b={b} f={FILTER} {...calls} {...props} />);
  await settle();
  return { ...view, ...calls, c: view.container };
}

const pointer = (type, el, x, y) =>
  act(async () => {
    el.dispatchEvent(
      new PointerEvent(type, {
        bubbles: true,
        clientX: x,
        clientY: y,
        button: 0,
        isPrimary: true,
        pointerId: 1,
        pointerType: "mouse",
      }),
    );
  });

async function drag(c, id, to) {
  const card = c.querySelector(`[data-task="${id}"]`);
  const r = card.getBoundingClientRect();
  await pointer("pointerdown", card, r.left + 10, r.top + 10);
  await pointer("pointermove", card, r.left + 20, r.top + 20);
  await pointer("pointermove", card, to[0], to[1]);
  await pointer("pointerup", card, to[0], to[1]);
  return card;
}

const order = (b) => b.items.map((t) => `${t.id}@${t.col}`);

describe("lanes and cards", () => {
  test("every lane shows its head buttons named after it and its cards", async () => {
    const { c } = await show(sample());
    const lanes = [...c.querySelectorAll("section.lane")];
    expect(lanes.map((l) => l.dataset.col)).toEqual(["0", "1", "2"]);
    for (const label of [
      "Свернуть «К выполнению»",
      "Добавить задачу в «К выполнению»",
      "Меню колонки «К выполнению»",
    ]) {
      const button = c.querySelector(`[aria-label="${label}"]`);
      expect(button.title).toBe(label);
    }
    expect([...lanes[0].querySelectorAll("[data-task]")].map((el) => el.dataset.task)).toEqual(["a", "b"]);
    expect(byText(lanes[0], "button", "Добавить задачу")).not.toBeNull();
    expect(lanes[0].querySelector(".priority").getAttribute("aria-label")).toBe("Низкий");
  });

  test("a folded lane is 48 px wide and shows its count, name and menu only", async () => {
    const b = sample();
    const { c } = await show({ ...b, cols: b.cols.map((l, i) => (i === 0 ? { ...l, collapsed: true } : l)) });
    const lane = c.querySelector('[data-col="0"]');
    expect(lane.classList.contains("folded")).toBe(true);
    expect(c.querySelector(".board").style.gridTemplateColumns).toBe("48px var(--card-width) var(--card-width)");
    expect(lane.querySelector(".count").textContent).toBe("2");
    expect(lane.querySelector("[data-task]")).toBeNull();
    expect([...lane.querySelectorAll("button")].map((x) => x.getAttribute("aria-label") ?? x.textContent)).toEqual([
      "Развернуть «К выполнению»",
      "К выполнению",
      "Меню колонки «К выполнению»",
    ]);
  });

  test("folding hands back the board with the lane collapsed", async () => {
    const v = await show(sample());
    await click(v.c.querySelector('[aria-label="Свернуть «В работе»"]'));
    expect(v.change.mock.calls[0][0].cols[1].collapsed).toBe(true);
  });

  test("a filter that hides every card offers a reset; an empty board shows its empty lanes", async () => {
    const v = await show(sample(), { f: { ...FILTER, query: "нет такого" } });
    expect(v.c.querySelector(".noTasks").textContent).toContain("Задач не найдено");
    await click(byText(v.c, ".noTasks button", "Сбросить"));
    expect(v.clear).toHaveBeenCalled();
    await v.unmount();
    const empty = await show(board());
    expect(empty.c.querySelector(".noTasks")).toBeNull();
    expect(empty.c.querySelectorAll("section.lane")).toHaveLength(3);
  });

  test("the meta row shows due, checklist and counts with their titles", async () => {
    const t = task({
      id: "m",
      col: 0,
      due: "2030-03-01",
      details: details({
        time: "10:00",
        reminder: { minutes: 15, at: "2030-03-01T09:45" },
        lists: [
          {
            name: "Чек-лист",
            steps: [
              { text: "1", ok: true },
              { text: "2", ok: false },
            ],
          },
        ],
        files: [{ id: "f", name: "a.txt", size: 1, thumb: "" }],
        comments: [{ text: "x", at: "2030-03-01T10:00" }],
      }),
    });
    const { c } = await show(board({ items: [t] }));
    const due = c.querySelector(".cardMeta .due");
    expect(due.textContent).toBe("Сегодня 10:00");
    expect(due.title).toBe("Просрочено · 2030-03-01 10:00");
    expect(due.querySelector('[title="Напоминание · 2030-03-01 09:45"]')).not.toBeNull();
    expect(c.querySelector(".cardMeta .steps").textContent).toBe("1/2");
    expect(c.querySelector('.cardMeta [title="Вложения"]').textContent).toBe("1");
    expect(c.querySelector(".track i").style.width).toBe("50%");
  });
});

describe("card drag and drop", () => {
  test.each([
    ["onto another lane above its card", "a", [330, 110], ["b@0", "a@1", "c@1"]],
    ["below the last card of a lane: to the end", "c", [40, 900], ["a@0", "b@0", "c@0"]],
    ["above the first card of its own lane", "b", [40, 105], ["b@0", "a@0", "c@1"]],
  ])("%s", async (_, id, to, expected) => {
    const v = await show(sample());
    await drag(v.c, id, to);
    expect(order(v.change.mock.calls[0][0])).toEqual(expected);
  });

  test("a drop onto its own place or outside every lane changes nothing", async () => {
    const v = await show(sample());
    await drag(v.c, "a", [40, 112]);
    await drag(v.c, "a", [310, 300]);
    expect(v.change).not.toHaveBeenCalled();
  });

  test("with a sort, a drag within the lane does nothing and into another lane appends", async () => {
    const v = await show(sample(), { f: { ...FILTER, sort: "high" } });
    await drag(v.c, "a", [40, 105]);
    expect(v.change).not.toHaveBeenCalled();
    await drag(v.c, "a", [330, 105]);
    expect(order(v.change.mock.calls[0][0])).toEqual(["b@0", "c@1", "a@1"]);
  });

  test("the click that ends a drag opens nothing; a keyboard click opens the card", async () => {
    const v = await show(sample());
    const card = await drag(v.c, "a", [330, 110]);
    await act(async () => card.dispatchEvent(new MouseEvent("click", { bubbles: true, detail: 1 })));
    expect(v.open).not.toHaveBeenCalled();
    await act(async () => card.dispatchEvent(new MouseEvent("click", { bubbles: true, detail: 0 })));
    expect(v.open).toHaveBeenCalledWith({ kind: "task", item: expect.objectContaining({ id: "a" }), col: 0 });
  });

  test("movement under 5 px is no drag, and Escape cancels one", async () => {
    const v = await show(sample());
    const card = v.c.querySelector('[data-task="a"]');
    await pointer("pointerdown", card, 10, 110);
    await pointer("pointermove", card, 13, 113);
    expect(v.c.querySelector(".ghost")).toBeNull();
    await pointer("pointermove", card, 330, 110);
    expect(v.c.querySelector(".ghost")).not.toBeNull();
    const marker = v.c.querySelector(".dropMarker");
    expect([marker.hidden, marker.dataset.target]).toEqual([false, "1"]);
    await act(async () => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    await pointer("pointerup", card, 330, 110);
    expect(v.change).not.toHaveBeenCalled();
    expect(v.c.querySelector(".ghost")).toBeNull();
    expect(v.c.querySelectorAll(".lane.over, .before")).toHaveLength(0);
  });

  test.each([
    ["manual order", FILTER, "c"],
    ["a sort", { ...FILTER, sort: "high" }, null],
  ])("with %s, the drop lane is marked over and the insertion card before", async (_, f, before) => {
    const v = await show(sample(), { f });
    const card = v.c.querySelector('[data-task="a"]');
    const marks = () => [
      [...v.c.querySelectorAll(".lane.over")].map((l) => l.dataset.col),
      [...v.c.querySelectorAll(".before")].map((c) => c.dataset.task),
    ];
    await pointer("pointerdown", card, 10, 110);
    await pointer("pointermove", card, 330, 110);
    expect(marks()).toEqual([["1"], before ? [before] : []]);
    // Above its own place: the card after it is the insertion point.
    await pointer("pointermove", card, 40, 105);
    expect(marks()).toEqual([["0"], before ? ["b"] : []]);
    await pointer("pointermove", card, 40, 900);
    expect(marks()).toEqual([["0"], []]);
    await pointer("pointerup", card, 40, 900);
    expect(marks()).toEqual([[], []]);
  });
});

test("a long lane shows its first cards at once and the rest soon after", async () => {
  const items = Array.from({ length: 130 }, (_, i) => task({ id: "L" + i, col: 0 }));
  const v = await show(board({ items }));
  await settle(10);
  expect(v.c.querySelectorAll('[data-col="0"] [data-task]')).toHaveLength(130);
  expect(v.c.querySelector('[data-col="0"] .count').textContent).toBe("130");
});

describe("compact cards", () => {
  // The window's own style sheet, so that the card's classes meet the rules that hide them.
  const windowSheet = readFileSync(resolve(import.meta.dirname, "../../styles/index.css"), "utf8");
  test.each([
    [true, true],
    [false, false],
  ])("compact %s: description and progress track hidden %s", async (compact, hidden) => {
    const style = document.createElement("style");
    style.textContent = windowSheet;
    document.head.append(style);
    try {
      const b = board({
        items: [task({ id: "a", name: "Альфа", desc: "Подробности", details: details({ percent: 40 }) })],
      });
      const view = await render(
        <div id="mk">
          <div className={compact ? "shell compact" : "shell"}>
            <BoardView now={NOW} covers={!compact} b={b} f={FILTER} change={vi.fn()} open={vi.fn()} menu={vi.fn()} />
          </div>
        </div>,
      );
      await settle();
      const card = view.container.querySelector('[data-task="a"]');
      const parts = [".cardDesc", ".track"].map((selector) => card.querySelector(selector));
      expect(parts.every(Boolean)).toBe(true);
      expect(parts.map((el) => getComputedStyle(el).display === "none")).toEqual([hidden, hidden]);
      expect(getComputedStyle(card.querySelector(".cardName")).display).not.toBe("none");
    } finally {
      style.remove();
    }
  });
});
