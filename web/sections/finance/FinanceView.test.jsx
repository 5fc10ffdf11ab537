// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { ConfirmHost } from "../../components/confirm.jsx";
import { byText, cleanup, click, render, settle } from "../../components/testkit.jsx";
import { defaultFinance, entryIndex } from "../../model/finance.js";
import { FinanceView, prepare } from "./FinanceView.jsx";
import FinanceTransfer from "./FinanceTransfer.jsx";
import { packResult } from "../../model/importReply.js";

afterEach(cleanup);
const TODAY = "2025-03-10";

const change = (element, value) =>
  act(async () => {
    const proto = element.tagName === "SELECT" ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, "value").set.call(element, String(value));
    element.dispatchEvent(new Event(element.tagName === "SELECT" ? "change" : "input", { bubbles: true }));
  });
const field = (root, label) =>
  [...root.querySelectorAll("label.finField")]
    .find((l) => l.querySelector("span").textContent === label)
    .querySelector("input, select");
const entry = (id, kind, amount, more = {}) => ({
  id,
  kind,
  day: "2025-03-05",
  account: "cash",
  amount,
  note: "",
  category: "",
  to: "",
  received: 0,
  plan: "",
  cycle: "",
  ...more,
});
const workspaceWith = (finance) => ({ personal: finance ? { finance } : {}, reminders: [] });

async function show(finance, props = {}) {
  let w = workspaceWith(finance);
  const save = vi.fn(async (change) => {
    w = typeof change === "function" ? change(w) : change;
    await view.rerender(
      <>
        <FinanceView w={w} today={TODAY} query="" clear={() => {}} save={save} {...props} />
        <ConfirmHost />
      </>,
    );
  });
  const view = await render(
    <>
      <FinanceView w={w} today={TODAY} query="" clear={() => {}} save={save} {...props} />
      <ConfirmHost />
    </>,
  );
  return { c: view.container, save, view, current: () => w };
}

describe("the finance page", () => {
  test("an empty start shows the welcome block without Операция and Импорт и экспорт in the toolbar", async () => {
    const { c } = await show(undefined);
    expect(byText(c, "button", "Добавить операцию")).not.toBeNull();
    expect(c.querySelector(".finToolbar").textContent).not.toContain("Операция");
    expect(c.querySelector('.finToolbar [aria-label="Импорт и экспорт"]')).toBeNull();
    expect(c.querySelector(".finTotals")).toBeNull();
  });

  test("a search from the main window shows entries of all dates and currencies; a tab clears it", async () => {
    const f = defaultFinance();
    f.accounts.push({ id: "usd", name: "Доллары", type: "Карта", currency: "USD", opening: 0, color: "#000000" });
    f.entries = [
      entry("a", "expense", 500, { note: "кофе дома", day: "2020-01-02" }),
      entry("b", "expense", 700, { note: "кофе", account: "usd" }),
      entry("c", "income", 100),
    ];
    const clear = vi.fn();
    const { c } = await show(f, { query: "Кофе", clear });
    expect(c.querySelector('[aria-pressed="true"]').textContent).toBe("Операции");
    expect(c.textContent).toContain("Поиск по всем датам и валютам.");
    expect(c.querySelector(".finBoxHead h3").textContent).toBe("Операции · 2");
    expect(c.querySelector(".finLine small").textContent).toContain("2025");
    await click(byText(c, ".finTabs button", "Отчёты"));
    expect(clear).toHaveBeenCalled();
  });

  test("a refund above its category's spending stays out of the ring with the note; hidden amounts hide signs, meters and ring", async () => {
    const f = defaultFinance();
    f.entries = [
      entry("a", "expense", 500, { category: "cat0" }),
      entry("b", "refund", 900, { category: "cat1" }),
      entry("c", "expense", 300, { category: "cat2" }),
    ];
    f.budgets = [{ id: "b1", currency: "RUB", category: "", period: "", amount: 10000 }];
    const { c, view, save } = await show(f);
    expect(c.textContent).toContain(
      "В круге показаны группы с положительными расходами. В итогах учтены все возвраты.",
    );
    expect(c.querySelector(".finRing").getAttribute("style")).not.toContain("#35b698");
    expect(c.querySelector(".finRing strong").textContent).toBe("2");
    expect(c.querySelector(".finMeter")).not.toBeNull();
    await view.rerender(
      <FinanceView w={workspaceWith({ ...f, hidden: true })} today={TODAY} query="" clear={() => {}} save={save} />,
    );
    expect(c.querySelector(".finRing")).toBeNull();
    expect(c.querySelector(".finMeter")).toBeNull();
    expect(c.querySelector(".finLine .finAmount").textContent).toBe("••••");
  });

  test("adding an account in another currency stores it and switches the report currency", async () => {
    const f = defaultFinance();
    f.entries = [entry("a", "expense", 500)];
    const { c, save, current } = await show(f);
    await click(byText(c, "button", "Счёт"));
    const dialog = c.querySelector("dialog.moneyDialog");
    expect(dialog.hasAttribute("data-unsaved")).toBe(true);
    await change(field(dialog, "Название"), "Евро");
    await change(field(dialog, "Валюта"), "EUR");
    await act(async () =>
      dialog.querySelector("form").dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })),
    );
    await settle();
    expect(save).toHaveBeenCalledTimes(1);
    expect(current().personal.finance.accounts[0]).toMatchObject({ name: "Евро", currency: "EUR", opening: 0 });
    expect(c.querySelector("dialog.moneyDialog")).toBeNull();
    expect(c.querySelector('[aria-label="Валюта отчёта"]').value).toBe("EUR");
  });

  test.each([
    ["the last account", null, '[aria-label="Изменить счёт · Наличные"]', "Удалить счёт?", "Нужен хотя бы один счёт."],
    [
      "a used category",
      "Категории",
      ".finCategoryCard:first-child",
      "Удалить категорию?",
      "Категория используется. Сначала перенесите связанные записи.",
    ],
  ])("deleting %s asks first and only then refuses", async (_, tab, opener, question, refusal) => {
    const f = defaultFinance();
    // Every category in use, so that whichever is shown first is refused.
    f.entries = f.categories.map((category, i) => entry("e" + i, "expense", 500, { category: category.id }));
    const { c, current } = await show(f);
    const before = current();
    if (tab) await click(byText(c, ".finTabs button", tab));
    await click(c.querySelector(opener));
    const editor = c.querySelector("dialog.moneyDialog");
    await click(byText(editor, "button", "Удалить"));
    const asked = c.querySelector("dialog.confirmation");
    expect(asked?.querySelector("h2").textContent).toBe(question);
    expect(editor.querySelector('[role="alert"]')?.textContent ?? "").toBe("");
    await click(byText(asked, "button", "Удалить"));
    await settle();
    expect(editor.querySelector('[role="alert"]').textContent).toBe(refusal);
    expect(current()).toBe(before);
  });

  test("a failing save keeps the editor open with the message", async () => {
    const f = defaultFinance();
    f.entries = [entry("a", "expense", 500)];
    const { c, current } = await show(f);
    const before = current();
    await click(byText(c, "button", "Счёт"));
    const dialog = c.querySelector("dialog.moneyDialog");
    await change(field(dialog, "Название"), "наличные");
    await act(async () =>
      dialog.querySelector("form").dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })),
    );
    await settle();
    expect(current()).toBe(before);
    expect(dialog.querySelector('[role="alert"]').textContent).toBe("Такое название уже есть.");
  });
});

// A worker stand-in: answers with `reply` when given, else never.
function fakeWorker(reply) {
  const worker = {
    terminated: false,
    terminate: () => {
      worker.terminated = true;
    },
    postMessage: (request) => {
      worker.request = request;
      if (reply) setTimeout(() => worker.onmessage({ data: reply(request) }), 0);
    },
  };
  return worker;
}

describe("the import and export dialog", () => {
  const choose = async (c) => {
    const input = c.querySelector('input[type="file"]');
    const file = new File(["Дата;Сумма"], "a.csv");
    Object.defineProperty(input, "files", { value: [file], configurable: true });
    await act(async () => input.dispatchEvent(new Event("change", { bubbles: true })));
  };

  test("cancelling a running import shows Импорт отменён. and ends the worker", async () => {
    const worker = fakeWorker(null);
    const f = defaultFinance();
    const save = vi.fn();
    const view = await render(<FinanceTransfer f={f} save={save} close={() => {}} spawn={() => worker} />);
    const c = view.container;
    await choose(c);
    await settle();
    expect(worker.request.main).toBe("cash");
    expect(JSON.parse(worker.request.f)).toEqual(JSON.parse(JSON.stringify(defaultFinance())));
    expect(c.querySelector('[role="status"]').textContent).toBe("Обработка…");
    await click(byText(c, "button", "Отменить импорт"));
    await settle();
    expect(c.querySelector('[role="alert"]').textContent).toBe("Импорт отменён.");
    expect(worker.terminated).toBe(true);
    expect(save).not.toHaveBeenCalled();
  });

  test("a preview of a finance replaced meanwhile cannot be confirmed", async () => {
    const f = defaultFinance();
    const added = [entry("n", "income", 100, { note: "зарплата" })];
    const worker = fakeWorker(() => ({ result: packResult({ finance: { ...f, entries: added }, added, skipped: 2 }) }));
    const save = vi.fn();
    const view = await render(<FinanceTransfer f={f} save={save} close={() => {}} spawn={() => worker} />);
    const c = view.container;
    await choose(c);
    await settle();
    expect(c.textContent).toContain("Новых операций · 1 · Повторов пропущено · 2");
    expect(c.textContent).toContain("Новых счетов · 0 · Категорий · 0 · Планов · 0. Новые планы добавляются на паузе.");
    await view.rerender(<FinanceTransfer f={{ ...f }} save={save} close={() => {}} spawn={() => worker} />);
    await click(byText(c, "button", "Подтвердить импорт"));
    await settle();
    expect(c.querySelector('[role="alert"]').textContent).toBe("Данные изменились. Выберите файл ещё раз.");
    expect(save).not.toHaveBeenCalled();
  });

  test("a worker's error text is shown unchanged", async () => {
    const worker = fakeWorker(() => ({ error: "Строка 5 · Операции с будущей датой недоступны." }));
    const view = await render(
      <FinanceTransfer f={defaultFinance()} save={vi.fn()} close={() => {}} spawn={() => worker} />,
    );
    await choose(view.container);
    await settle();
    expect(view.container.querySelector('[role="alert"]').textContent).toBe(
      "Строка 5 · Операции с будущей датой недоступны.",
    );
  });
});

test("prepared ahead: the page reads the entry index built then, and the hidden type samples are gone", async () => {
  const f = defaultFinance();
  f.entries = [entry("a", "expense", 500), entry("b", "income", 900, { day: "2025-02-05" })];
  const { c } = await show(f);
  const index = await prepare(workspaceWith(f));
  expect(entryIndex(f.entries)).toBe(index);
  expect(index.keys).toEqual(["2025-02", "2025-03"]);
  expect(document.querySelectorAll(".financeView")).toHaveLength(1);
  expect(c.querySelector(".finTotals").textContent).toContain("Доступно сейчас4\u00a0₽");
});
