// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from "vitest";
import { board, details, task, workspace } from "../../model/testkit.js";
import { byText, cleanup, click, render, settle } from "../../components/testkit.jsx";
import { inPage } from "../page.testkit.jsx";

vi.mock("../../api/commands.js", () => ({
  previewSend: vi.fn(async () => null),
  testNotification: vi.fn(async () => null),
}));
const commands = await import("../../api/commands.js");
const { default: ReminderCenter } = await import("./ReminderCenter.jsx");

afterEach(cleanup);

const sample = (design = {}) =>
  workspace(
    [
      board({
        id: "b",
        name: "Дом",
        items: [
          task({
            id: "t",
            name: "Оплатить свет",
            due: "2026-03-10",
            details: details({ reminder: { minutes: 0, at: "2026-03-10T09:00" } }),
          }),
        ],
      }),
    ],
    {
      reminders: [
        { id: "r1", name: "Полить цветы", at: "2026-03-09T09:00", repeat: { kind: "daily", step: 1 } },
        { id: "r2", name: "Купить хлеб", at: "2026-03-11T10:00" },
      ],
      design: { ...workspace([]).design, ...design },
    },
  );

async function show(ws, query = "") {
  const calls = { commit: vi.fn(), open: vi.fn() };
  const view = await render(
    inPage(<ReminderCenter />, {
      workspace: ws,
      now: "2026-03-10T12:00",
      page: { filter: { query, tag: "", level: "" } },
      inside: true,
      ...calls,
    }),
  );
  return { c: view.container, ...calls };
}

test("ringing and upcoming reminders with their actions", async () => {
  const { c, commit, open } = await show(sample());
  const [ringing, upcoming] = c.querySelectorAll(".reminderGroup");
  expect(ringing.querySelector("h3").textContent).toBe("Требуют внимания 2");
  expect(upcoming.querySelector("h3").textContent).toBe("Предстоящие 1");
  const series = [...ringing.querySelectorAll(".reminderItem")].find((li) => li.textContent.includes("Полить цветы"));
  expect(series.textContent).toContain("Каждый день · Далее ");
  await click(byText(series, "button", "Завершить этот повтор"));
  expect(commit.mock.calls[0][0].reminders.find((r) => r.id === "r1").at).toBe("2026-03-11T09:00");
  const taskItem = [...ringing.querySelectorAll(".reminderItem")].find((li) =>
    li.textContent.includes("Оплатить свет"),
  );
  expect(taskItem.textContent).toContain("Срок · Сегодня");
  await click(byText(taskItem, "button", "+1 ч"));
  expect(commit.mock.calls[1][0].boards[0].items[0].details.reminder).toEqual({ minutes: -2, at: "2026-03-10T13:00" });
  expect(byText(upcoming, "button", "Удалить напоминание")).not.toBeNull();
  await click(upcoming.querySelector(".reminderItem .fill"));
  expect(open).toHaveBeenCalledWith({ kind: "reminder", reminder: expect.objectContaining({ id: "r2" }) });
});

test.each([
  ["", "Пока нет напоминаний"],
  ["хлеб", "Ничего не найдено"],
])("an empty list with query %j says %s", async (query, text) => {
  const { c } = await show(workspace([board()]), query);
  expect(c.querySelector(".empty h2").textContent).toBe(text);
});

test.each([
  [
    "windows",
    "testNotification",
    "Запрос передан Linux. Если баннер не появился, проверьте настройки уведомлений и режим «Не беспокоить».",
  ],
  ["kest", "previewSend", "Пробный баннер отправлен."],
])("the test button in mode %s", async (mode, command, status) => {
  const { c } = await show(sample({ alerts: { mode, sound: true, quiet: false } }));
  expect(c.querySelector(".alertsPanel summary").textContent).toContain(
    "Уведомления · " + (mode === "kest" ? "С кестёнком" : "Системные Linux"),
  );
  await click(byText(c, "button", "Проверить уведомления"));
  await settle();
  expect(commands[command]).toHaveBeenCalled();
  expect(c.querySelector(".alertsPanel .status").textContent).toBe(status);
});
