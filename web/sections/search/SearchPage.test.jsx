// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from "vitest";
import { SearchResults } from "./SearchPage.jsx";
import { board, details, task, workspace } from "../../model/testkit.js";
import { byText, cleanup, click, render } from "../../components/testkit.jsx";

afterEach(cleanup);
const NOW = new Date(2030, 2, 1, 12).getTime();

function sample(n = 1) {
  const items = Array.from({ length: n }, (_, i) => task({ name: "Задача " + i, col: i % 2 }));
  return workspace([
    board({
      name: "Дом",
      items: [
        task({ name: "Счета", details: details({ comments: [{ text: "оплатить интернет до пятницы", at: "" }] }) }),
        ...items,
      ],
    }),
    board({ name: "Работа", items: [task({ name: "Интернет-магазин", col: 1, due: "2030-02-27" })] }),
  ]);
}

async function show(ws, filter, allBoards = true) {
  const calls = { open: vi.fn(), openBoard: vi.fn(), reset: vi.fn() };
  const view = await render(
    <SearchResults
      workspace={ws}
      filter={{ query: "", tag: "", level: "", ...filter }}
      allBoards={allBoards}
      now={NOW}
      {...calls}
    />,
  );
  return { c: view.container, ...calls };
}

test("a query word found in a comment shows that field around the word; the status counts tasks and boards", async () => {
  const { c, open } = await show(sample(), { query: "интернет" });
  expect(c.querySelector(".searchStatus").textContent).toBe("Задач · 2  ·  Досок · 2По доскам");
  const hits = [...c.querySelectorAll(".hit")];
  expect(hits[0].querySelector(".matching").textContent).toBe("Комментарий · оплатить интернет до пятницы");
  expect(hits[0].querySelector(".matching mark").textContent).toBe("интернет");
  expect(hits[1].querySelector(".due").textContent).toBe("27 февр");
  expect(hits[1].querySelector(".due").classList.contains("red")).toBe(true);
  expect(hits[0].querySelector(".due").textContent).toBe("Без срока");
  await click(hits[1].querySelector(".hitOpen"));
  expect(open).toHaveBeenCalledWith(expect.objectContaining({ kind: "task", boardIndex: 1 }));
  expect(byText(hits[1], "button", "Открыть доску · Работа")).not.toBeNull();
});

test("nothing found offers a reset", async () => {
  const { c, reset } = await show(sample(), { query: "самолёт" });
  expect(c.querySelector("h2").textContent).toBe("Ничего не найдено");
  expect(c.textContent).toContain("Проверьте запрос или измените фильтры.");
  await click(byText(c, "button", "Сбросить поиск"));
  expect(reset).toHaveBeenCalled();
});

test("hits come 80 at a time with the next slice's size", async () => {
  const { c } = await show(sample(120), {}, false);
  expect(c.querySelectorAll(".hit")).toHaveLength(80);
  const more = byText(c, "button", "Показать ещё · 41");
  await click(more);
  expect(c.querySelectorAll(".hit")).toHaveLength(121);
  expect(byText(c, "button", "Показать ещё · 41")).toBeNull();
});

test("a plain query over all boards also lists inbox and notes hits; a status condition hides them", async () => {
  const ws = sample();
  const withEntries = {
    ...ws,
    personal: {
      ...ws.personal,
      inbox: [{ id: "i", text: "интернет для дачи ![x](attachment:a1)", files: [] }],
      notes: [{ id: "n", title: "Провайдеры", text: "интернет", files: [] }],
    },
  };
  const first = await show(withEntries, { query: "интернет" });
  expect(first.c.querySelector(".searchStatus").textContent).toContain("Записей · 2");
  expect([...first.c.querySelectorAll(".entryBucket h3")].map((h) => h.textContent)).toEqual([
    "Входящие · 1",
    "Заметки · 1",
  ]);
  expect([...first.c.querySelectorAll(".entryHit")].map((b) => b.textContent)).toEqual([
    "интернет для дачи",
    "Провайдеры",
  ]);
  await cleanup();
  const second = await show(withEntries, { query: "интернет", stage: "active" });
  expect(second.c.querySelector(".entryBucket")).toBeNull();
});
