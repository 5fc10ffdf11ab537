// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from "vitest";
import { Analytics } from "./Analytics.jsx";
import { board, task, workspace } from "../../model/testkit.js";
import { byText, cleanup, click, render } from "../../components/testkit.jsx";

afterEach(cleanup);
const NOW = new Date(2030, 2, 1, 12).getTime();
const FILTER = { query: "", tag: "", level: "" };

async function show(ws, all = true) {
  const calls = { scope: vi.fn(), open: vi.fn() };
  const view = await render(<Analytics workspace={ws} all={all} filter={FILTER} now={NOW} {...calls} />);
  return { c: view.container, ...calls };
}

const sample = () =>
  workspace(
    [
      board({
        name: "Дом",
        items: [
          task({ name: "Просрочка", col: 0, due: "2030-02-20" }),
          task({ name: "Шесть дней", col: 0, due: "2030-03-07" }),
          task({ name: "Семь дней", col: 1, due: "2030-03-08" }),
          task({ name: "Сделано", col: 2 }),
        ],
      }),
    ],
    { design: { ...workspace([]).design, trackingSince: "2030-02-01T09:00" } },
  );

test("with no tasks the ring is plain with —, groups show — and the due rows 0", async () => {
  const { c } = await show(workspace([board()]));
  expect(c.querySelector(".ring").getAttribute("style")).toBeNull();
  expect(c.querySelector(".ring strong").textContent).toBe("—");
  expect(c.querySelector(".progress .group").textContent).toContain("—");
  expect([...c.querySelectorAll(".dueRow")].map((r) => r.lastChild.textContent)).toEqual(["0", "0", "0", "0", "0"]);
  expect(c.textContent).toContain("За этот период задачи не создавали и не завершали");
});

test("the overdue tile lists only overdue unfinished tasks; Все задачи returns", async () => {
  const { c } = await show(sample());
  await click(c.querySelector(".tile.late"));
  expect(c.querySelector(".details h3").textContent).toBe("Просрочено · 1");
  expect([...c.querySelectorAll(".detail strong")].map((x) => x.textContent)).toEqual(["Просрочка"]);
  await click(byText(c, ".details button", "Все задачи"));
  expect(c.querySelector(".details h3").textContent).toBe("Все задачи · 4");
});

test("six days ahead is in the week group, seven days in later", async () => {
  const { c } = await show(sample());
  const week = c.querySelectorAll(".dueRow")[2];
  expect(week.firstChild.textContent).toBe("02.03 – 07.03");
  await click(week);
  expect(c.querySelector(".details h3").textContent).toBe("Срок с 02.03 по 07.03 · 1");
  expect(c.querySelector(".detail strong").textContent).toBe("Шесть дней");
  await click(c.querySelectorAll(".dueRow")[3]);
  expect(c.querySelector(".detail strong").textContent).toBe("Семь дней");
});

test("90 days groups the chart by weeks and labels every third bucket", async () => {
  const { c } = await show(sample());
  await click(byText(c, ".dynamics button", "90 дн."));
  const buckets = [...c.querySelectorAll(".bucket")];
  expect(buckets).toHaveLength(13);
  expect(buckets.map((b) => !!b.querySelector(".tick").textContent)).toEqual(buckets.map((_, i) => i % 3 === 0));
  expect(c.querySelector(".dynamics [role=status]").textContent).toContain("По неделям");
});

test("the CSV of all boards downloads as Sorvik-<day>-all.csv", async () => {
  const names = [];
  URL.createObjectURL = vi.fn(() => "blob:x");
  URL.revokeObjectURL = vi.fn();
  const click0 = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function record() {
    names.push(this.download);
  };
  try {
    const { c } = await show(sample());
    await click(byText(c, "button", "Задачи CSV"));
    await click(byText(c, "button", "Отчёт HTML"));
  } finally {
    HTMLAnchorElement.prototype.click = click0;
  }
  expect(names).toEqual(["Sorvik-2030-03-01-all.csv", "Sorvik-2030-03-01-all.html"]);
});
