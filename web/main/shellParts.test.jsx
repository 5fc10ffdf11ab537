// @vitest-environment happy-dom
// The title row's filter and sort tools and the order of the notice column.
import { afterEach, describe, expect, test, vi } from "vitest";
import { HeaderTools } from "./HeaderTools.jsx";
import { Notices } from "./WindowParts.jsx";
import { board, task, workspace } from "../model/testkit.js";
import { byText, cleanup, click, render } from "../components/testkit.jsx";

afterEach(cleanup);

const ws = workspace([board({ id: "b1", name: "Работа", items: [task({ id: "t1", name: "Есть" })] })]);
const actions = { go: vi.fn(), toggleMenu: vi.fn(), hideToTray: vi.fn() };

async function header(section, filter, setPage = vi.fn(), setPanel = vi.fn()) {
  const page = { section, filter: { query: "", tag: "", level: "", ...filter }, viewInUse: "" };
  const view = await render(
    <HeaderTools
      workspace={ws}
      page={page}
      setPage={setPage}
      commit={vi.fn()}
      open={vi.fn()}
      openMenu={vi.fn()}
      openViewMenu={vi.fn()}
      setPanel={setPanel}
      actions={actions}
      narrow={false}
      compact={false}
      inside={false}
      anyBoards
    />,
  );
  return view.container;
}

describe("the title row", () => {
  test.each([
    ["no condition", {}, "Фильтр"],
    ["a sort is no condition", { query: " ", sort: "due" }, "Фильтр"],
    ["a search text alone hides cards, so it counts", { query: "молоко" }, "Фильтр · 1"],
    ["a label and a priority", { tag: "Дом", level: "2" }, "Фильтр · 2"],
    [
      "extra labels count once with the first",
      { tag: "Дом", more: ["Сад"], stage: "done", reminder: "yes" },
      "Фильтр · 3",
    ],
  ])("%s: %s", async (_name, filter, label) => {
    const setPanel = vi.fn();
    const c = await header("board", filter, vi.fn(), setPanel);
    const button = [...c.querySelectorAll(".tools button")].find((b) => b.textContent.startsWith("Фильтр"));
    expect(button.textContent).toBe(label);
    await click(button);
    expect(setPanel).toHaveBeenCalledWith({ kind: "filter" });
  });

  test.each([
    ["search", "По доскам"],
    ["calendar", "По времени"],
  ])("on %s the sort control sits before the bookmark and sets the sort", async (section, own) => {
    const setPage = vi.fn();
    const c = await header(section, {}, setPage);
    const tools = [...c.querySelector(".tools").children];
    const sort = c.querySelector(".tools .sortControl");
    expect(tools.indexOf(sort)).toBe(
      tools.indexOf(c.querySelector("button[aria-label='Сохранить представление']")) - 1,
    );
    const select = sort.querySelector("select[aria-label='Сортировка задач']");
    expect(select.title).toBe("Сортировка · " + own);
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, "due");
    select.dispatchEvent(new Event("change", { bubbles: true }));
    expect(setPage.mock.calls[0][0]({ filter: { query: "" } })).toEqual({ filter: { query: "", sort: "due" } });
  });

  test("the board page has no sort control in the row", async () => {
    expect((await header("board", {})).querySelector(".sortControl")).toBeNull();
  });
});

test("the notices come in their order, and the shortcut conflict opens the keys settings", async () => {
  const open = vi.fn();
  const view = await render(
    <Notices
      inside
      design={{ intro: "later" }}
      open={open}
      setDesign={vi.fn()}
      error="Сеть недоступна"
      clearError={vi.fn()}
      diaryDraft
      go={vi.fn()}
      saveError="Диск заполнен"
      retry={vi.fn()}
      notice="Готово"
      clearNotice={vi.fn()}
      conflict="Сочетание Ctrl+Alt+Space уже занято"
      shot={{ problem: "Снимок не удался", dismiss: vi.fn(), cancel: vi.fn(), left: 0 }}
      care={<div className="care">забота</div>}
      calendar={<div className="calendar">встреча</div>}
      ringing={<div className="ringing">звонит</div>}
      focusBar={<div className="focusBar">фокус</div>}
    />,
  );
  const rows = [...view.container.querySelector(".notices").children].map((n) => n.textContent);
  expect(rows).toEqual([
    "Познакомьтесь с кестёнком и настройте его образНастроить позже",
    "Снимок не удалсяНастроить",
    "Сочетание Ctrl+Alt+Space уже занятоНастроить",
    "Не удалось проверить напоминания. Сеть недоступнаСкрыть ошибку",
    "забота",
    "встреча",
    "звонит",
    "Черновик дневника ещё не сохранён. Откройте дневник для повторной записи.В дневник",
    "Диск заполненПовторить",
    "фокус",
    "ГотовоСкрыть",
  ]);
  await click(byText(view.container.querySelector(".notices").children[2], "button", "Настроить"));
  expect(open).toHaveBeenCalledWith({ kind: "settings", tab: "keys" });
});
