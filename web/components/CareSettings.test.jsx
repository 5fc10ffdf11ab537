// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from "vitest";
import { CareSettings } from "./CareSettings.jsx";
import { byText, cleanup, click, render } from "./testkit.jsx";

afterEach(cleanup);

async function show(
  value,
  alerts = { mode: "kest", quiet: false },
  counter = { day: "2026-03-10", shown: 1, paused: false },
) {
  const calls = {
    change: vi.fn(),
    pause: vi.fn(),
    previewSend: vi.fn(async () => null),
    openNoteLink: vi.fn(async () => null),
  };
  const view = await render(
    <CareSettings
      value={value}
      change={calls.change}
      theme="dark"
      alerts={alerts}
      kest={{ name: "Квак" }}
      status={{ counter, pause: calls.pause }}
      commands={{ previewSend: calls.previewSend, openNoteLink: calls.openNoteLink }}
    />,
  );
  return { c: view.container, ...calls };
}

test("the counter, the pause switch, the test banner and a source link", async () => {
  const { c, pause, previewSend, openNoteLink } = await show({
    enabled: true,
    water: true,
    walk: true,
    interval: 30,
    limit: 4,
  });
  expect(c.querySelector(".careCount").textContent).toBe("Сегодня показано · 1 из 4Пауза до завтра");
  expect(c.querySelector(".careExample").textContent).toContain("Пример · КвакХочется пить?");
  await click(byText(c, "button", "Пауза до завтра"));
  expect(pause).toHaveBeenCalledWith(true);
  await click(byText(c, "button", "Показать пробный баннер"));
  expect(previewSend.mock.calls[0][0]).toMatchObject({
    careTest: true,
    care: { topic: "water", variant: 0 },
    options: { mode: "kest", sound: false },
  });
  await click(byText(c, "button", "CDC · Вода и напитки"));
  expect(openNoteLink).toHaveBeenCalledWith(expect.stringMatching(/^https:\/\/www\.cdc\.gov\//));
});

test("the last topic cannot be switched off; inside mode has no test banner", async () => {
  const { c, change } = await show({ enabled: false, water: true, walk: false }, { mode: "inside" });
  await click(c.querySelector("input[name=water]"));
  expect(change).not.toHaveBeenCalled();
  expect(c.querySelector("[role=alert]").textContent).toBe("Оставьте хотя бы одну тему или отключите напоминания.");
  expect(byText(c, "button", "Показать пробный баннер")).toBeNull();
  expect(c.textContent).toContain("Подсказки появляются только в активном окне Sorvik.");
});
