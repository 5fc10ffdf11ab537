// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";
import { act } from "react";
import SettingsDialog, {
  applyNative,
  capturedShortcut,
  initialForm,
  settingsWorkspace,
  shortcutName,
} from "./Settings.jsx";
import { demoWorkspace } from "../model/demo.js";
import { byText, cleanup, click, render, settle } from "../components/testkit.jsx";

// The window hands the dialog its start pages (from the page registry); three are enough here.
const START_PAGES = [
  ["board", "Последнюю доску"],
  ["today", "Мой день"],
  ["finance", "Финансы"],
];

afterEach(cleanup);

const NOW = new Date(2025, 2, 14, 12).getTime();

function workspace(design = {}) {
  const ws = demoWorkspace(NOW);
  return { ...ws, personal: { ...ws.personal, start: "today" }, design: { ...ws.design, ...design } };
}

// Native commands that record their calls; `refuse` maps a command to the error it answers.
function natives({ status = "off", refuse = {} } = {}) {
  const calls = [];
  const answer = (name, ...args) => {
    calls.push([name, ...args]);
    const refusal = typeof refuse[name] === "function" ? refuse[name](...args) : refuse[name];
    if (refusal && typeof refusal.then === "function") return refusal;
    return refusal ? Promise.reject(refusal) : Promise.resolve(null);
  };
  return {
    calls,
    startupStatus: vi.fn(() => {
      calls.push(["startupStatus"]);
      return status instanceof Error ? Promise.reject(status.message) : Promise.resolve(status);
    }),
    quickConfig: (shortcut) => answer("quickConfig", shortcut),
    shotConfig: (shortcut) => answer("shotConfig", shortcut),
    setStartup: (mode, expected) => answer("setStartup", mode, expected),
  };
}

async function open({ inside = true, design = {}, panel = { kind: "settings" }, shotProblem = "", ...native } = {}) {
  const commands = natives(native);
  const commit = vi.fn();
  const close = vi.fn();
  const openData = vi.fn();
  const preview = vi.fn();
  const ws = workspace(design);
  const view = await render(
    <SettingsDialog
      panel={panel}
      workspace={ws}
      commit={commit}
      close={close}
      inside={inside}
      commands={commands}
      openData={openData}
      previewLook={preview}
      shotProblem={shotProblem}
      startPages={START_PAGES}
    />,
  );
  await settle();
  const dialog = view.container.querySelector("dialog");
  const tab = (name) => click(byText(dialog, "[role=tab]", name));
  const apply = () => click(byText(dialog, "button", "Применить"));
  const check = (label) => byText(dialog, "label.check", label).querySelector("input");
  const choice = (label) =>
    [...dialog.querySelectorAll("label.field")]
      .find((l) => l.querySelector("span").textContent === label)
      .querySelector("select");
  return { ...view, ws, commands, commit, close, openData, preview, dialog, tab, apply, check, choice };
}

const change = (element, value) =>
  act(async () => {
    const proto = element.tagName === "SELECT" ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, "value").set.call(element, String(value));
    element.dispatchEvent(new Event(element.tagName === "SELECT" ? "change" : "input", { bubbles: true }));
  });
const key = (element, fields) =>
  act(async () => {
    element.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...fields }));
  });

describe("the shortcut field", () => {
  test.each([
    [{ key: "a", code: "KeyA" }, undefined],
    [{ key: "a", code: "KeyA", ctrlKey: true }, "Ctrl+A"],
    [{ key: "%", code: "Digit5", ctrlKey: true, shiftKey: true }, "Ctrl+Shift+5"],
    [{ key: "s", code: "KeyS", shiftKey: true, altKey: true, ctrlKey: true }, "Ctrl+Alt+Shift+S"],
    [{ key: "5", code: "Digit5", shiftKey: true }, undefined],
    [{ key: "F5", code: "F5" }, "F5"],
    [{ key: "F11", code: "F11", altKey: true }, "Alt+F11"],
    [{ key: "F12", code: "F12" }, undefined],
    [{ key: "PrintScreen", code: "PrintScreen" }, "PrintScreen"],
    [{ key: "Backspace", code: "Backspace" }, ""],
    [{ key: "Delete", code: "Delete", ctrlKey: true }, ""],
    [{ key: "Enter", code: "Enter", ctrlKey: true }, undefined],
  ])("%j gives %j", (event, shortcut) => expect(capturedShortcut(event)).toBe(shortcut));

  test("names of the quick input choices", () => {
    expect(shortcutName("Ctrl+Alt+Space")).toBe("Ctrl + Alt + Space");
    expect(shortcutName("")).toBe("Без горячих клавиш");
  });
});

describe("applying natively", () => {
  const stored = { quick: "Ctrl+Alt+Space", shot: "PrintScreen", status: "off" };
  const same = { quick: "Ctrl+Alt+Space", shot: "PrintScreen", startOn: false, tray: false };
  const run = async (storedFields, wanted, refuse = {}) => {
    const commands = natives({ refuse });
    let error = null;
    await applyNative(commands, { ...stored, ...storedFields }, { ...same, ...wanted }).catch((e) => {
      error = e;
    });
    return { calls: commands.calls, error };
  };

  test.each([
    ["nothing changed", {}, {}, {}, [], null],
    [
      "all three in order",
      {},
      { quick: "Ctrl+Alt+Q", shot: "Ctrl+Alt+S", startOn: true },
      {},
      [
        ["quickConfig", "Ctrl+Alt+Q"],
        ["shotConfig", "Ctrl+Alt+S"],
        ["setStartup", "on", "off"],
      ],
      null,
    ],
    [
      "the quick shortcut refused",
      {},
      { quick: "Ctrl+Alt+Q", shot: "Ctrl+Alt+S" },
      { quickConfig: "Сочетание занято" },
      [["quickConfig", "Ctrl+Alt+Q"]],
      "Сочетание занято",
    ],
    [
      "only the screenshot shortcut, taken: the unchanged quick one is sent again",
      {},
      { shot: "Ctrl+Alt+S" },
      { shotConfig: "Сочетание Ctrl+Alt+S занято" },
      [
        ["shotConfig", "Ctrl+Alt+S"],
        ["quickConfig", "Ctrl+Alt+Space"],
      ],
      "Сочетание Ctrl+Alt+S занято",
    ],
    [
      "start-up refused: screenshot first, then quick, both rolled back",
      {},
      { quick: "Ctrl+Alt+N", shot: "F5", startOn: true, tray: true },
      {
        setStartup: "Нет доступа",
        quickConfig: (s) => (s === "Ctrl+Alt+Space" ? "ignored" : null),
        shotConfig: (s) => (s === "PrintScreen" ? "ignored" : null),
      },
      [
        ["quickConfig", "Ctrl+Alt+N"],
        ["shotConfig", "F5"],
        ["setStartup", "tray", "off"],
        ["shotConfig", "PrintScreen"],
        ["quickConfig", "Ctrl+Alt+Space"],
      ],
      "Не удалось изменить автозапуск. Нет доступа",
    ],
    ["another copy, box left unticked: start-up left alone", { status: "other" }, {}, {}, [], null],
    [
      "another copy, box ticked: replaced",
      { status: "other" },
      { startOn: true },
      {},
      [["setStartup", "on", "other"]],
      null,
    ],
    ["tray ticked while on", { status: "on" }, { startOn: true, tray: true }, {}, [["setStartup", "tray", "on"]], null],
    ["unticked while tray", { status: "tray" }, {}, {}, [["setStartup", "off", "tray"]], null],
    ["status not known: start-up not touched", { status: null }, { startOn: true }, {}, [], null],
    ["no quick shortcut at all", { quick: "" }, { quick: "" }, {}, [], null],
  ])("%s", async (_, storedFields, wanted, refuse, calls, error) => {
    const result = await run(storedFields, wanted, refuse);
    expect(result.calls).toEqual(calls);
    expect(result.error).toBe(error);
  });
});

describe("the dialog", () => {
  test("tabs inside and outside the shell; the opening tab", async () => {
    const inside = await open();
    expect([...inside.dialog.querySelectorAll("[role=tab]")].map((t) => t.textContent)).toEqual([
      "Основные",
      "Оформление",
      "Разделы",
      "Клавиши",
      "Кестёнок",
      "Уведомления",
      "Забота",
    ]);
    const kestTab = byText(inside.dialog, "[role=tab]", "Кестёнок").querySelector("img");
    expect([kestTab.getAttribute("src"), kestTab.getAttribute("width"), kestTab.getAttribute("height")]).toEqual([
      "/sorvik.svg",
      "19",
      "19",
    ]);
    expect(byText(inside.dialog, "[role=tab]", "Основные").getAttribute("aria-selected")).toBe("true");
    expect(inside.dialog.querySelector("h2").textContent).toBe("Настройки");
    expect(inside.dialog.textContent).toContain("Sorvik 1.2.0 · Linux x64");
    await cleanup();
    const outside = await open({ inside: false });
    expect([...outside.dialog.querySelectorAll("[role=tab]")].map((t) => t.textContent)).toEqual([
      "Основные",
      "Оформление",
      "Разделы",
    ]);
    expect(outside.commands.startupStatus).not.toHaveBeenCalled();
    expect(outside.dialog.textContent).not.toContain("Запускать вместе с Linux");
    expect(byText(outside.dialog, "button", "Данные и резервные копии")).toBeNull();
    await cleanup();
    for (const [wanted, name] of [
      ["kest", "Кестёнок"],
      ["alerts", "Уведомления"],
      ["keys", "Клавиши"],
    ]) {
      const view = await open({ panel: { kind: "settings", tab: wanted } });
      expect(view.dialog.querySelector("[role=tab][aria-selected=true]").textContent).toBe(name);
      await cleanup();
    }
  });

  test.each([
    ["on", true, false, "Для текущего пользователя Linux. После переноса программы включите заново."],
    ["tray", true, true, "Для текущего пользователя Linux. После переноса программы включите заново."],
    ["off", false, false, "Для текущего пользователя Linux. После переноса программы включите заново."],
    ["other", false, false, "В автозапуске указана другая копия Sorvik. Включите, чтобы заменить путь на текущий."],
  ])("start-up status %s", async (status, on, tray, line) => {
    const view = await open({ status });
    expect(view.check("Запускать вместе с Linux").checked).toBe(on);
    expect(view.check("Запускать вместе с Linux").disabled).toBe(false);
    expect(view.check("При автозапуске сворачивать в трей").checked).toBe(tray);
    expect(view.check("При автозапуске сворачивать в трей").disabled).toBe(!on);
    expect(view.dialog.textContent).toContain(line);
    expect(view.dialog.textContent).toContain("Чтобы закрыть Sorvik полностью, выберите «Выйти» в меню значка в трее.");
  });

  test("start-up status unknown until it answers; a failure is shown", async () => {
    const view = await open({ status: new Error("Нет доступа к автозапуску") });
    expect(view.check("Запускать вместе с Linux").disabled).toBe(true);
    expect(view.dialog.querySelector("[role=alert]").textContent).toBe(
      "Не удалось проверить автозапуск. Нет доступа к автозапуску",
    );
  });

  test("applying commits the form and closes; the native steps run first", async () => {
    const view = await open({ status: "on", design: { shortcut: "Ctrl+Alt+Q", closeToTray: false } });
    await click(view.check("При автозапуске сворачивать в трей"));
    await click(view.check("Сворачивать в трей при нажатии на крестик"));
    await change(view.choice("При запуске открывать"), "finance");
    await view.tab("Разделы");
    await change(view.choice("Фон холста"), "off");
    await change(view.choice("Размер текста"), "17");
    await change(view.choice("Напоминание для новых сроков"), "60");
    await click(view.check("Выделять субботу и воскресенье"));
    await view.tab("Клавиши");
    await change(view.choice("Быстрый ввод из любого приложения"), "");
    await key(view.dialog.querySelector("input[name=shotShortcut]"), { key: "F5", code: "F5" });
    await change(view.choice("Таймер"), "3");
    await view.apply();
    expect(view.commands.calls.slice(1)).toEqual([
      ["quickConfig", ""],
      ["shotConfig", "F5"],
      ["setStartup", "tray", "on"],
    ]);
    expect(view.close).toHaveBeenCalled();
    const [next] = view.commit.mock.calls[0];
    expect(next.personal.start).toBe("finance");
    expect(next.design).toMatchObject({
      ui: { grid: "off", paper: false, noteSize: 17, notePreview: false, reduceMotion: false, weekends: false },
      defaultReminder: 60,
      shortcut: "",
      screenshot: { shortcut: "F5", delay: 3, mode: "area" },
      intro: "done",
      closeToTray: true,
      cardWidth: 300,
      notifications: true,
      compact: false,
      covers: true,
    });
  });

  test("a refused step keeps the dialog open, commits nothing and shows the text on the page in use", async () => {
    const view = await open({ refuse: { shotConfig: "Сочетание Ctrl+Alt+S занято" } });
    await view.tab("Клавиши");
    await click(byText(view.dialog, "button", "Ctrl+Alt+S"));
    expect(view.dialog.querySelector("details.shotKeys summary").textContent).toBe("Снимки экрана Ctrl+Alt+S");
    await view.apply();
    await settle();
    expect(view.commit).not.toHaveBeenCalled();
    expect(view.close).not.toHaveBeenCalled();
    expect(view.dialog.querySelector("[role=alert]").textContent).toBe("Сочетание Ctrl+Alt+S занято");
    expect(view.commands.calls.slice(1)).toEqual([
      ["shotConfig", "Ctrl+Alt+S"],
      ["quickConfig", "Ctrl+Alt+Space"],
    ]);
    expect(byText(view.dialog, "button", "Применить").disabled).toBe(false);
  });

  test("while a step runs the dialog cannot be closed and applying is disabled", async () => {
    let release;
    const waiting = new Promise((ok) => {
      release = ok;
    });
    const view = await open({ refuse: { quickConfig: () => waiting.then(() => null) } });
    await view.tab("Клавиши");
    await change(view.choice("Быстрый ввод из любого приложения"), "Ctrl+Alt+N");
    await view.apply();
    expect(byText(view.dialog, "button", "Применить").disabled).toBe(true);
    await click(view.dialog.querySelector("button[aria-label=Закрыть]"));
    await act(async () => view.dialog.dispatchEvent(new Event("cancel", { cancelable: true })));
    expect(view.close).not.toHaveBeenCalled();
    await act(async () => release());
    await settle();
    expect(view.commit).toHaveBeenCalled();
    expect(view.close).toHaveBeenCalledTimes(1);
  });

  test("the screenshot field: a plain letter does nothing, Tab is left alone, Отключить clears", async () => {
    const view = await open();
    await view.tab("Клавиши");
    const field = view.dialog.querySelector("input[name=shotShortcut]");
    expect(field.value).toBe("PrintScreen");
    expect(field.readOnly).toBe(true);
    await key(field, { key: "q", code: "KeyQ" });
    expect(field.value).toBe("PrintScreen");
    await key(field, { key: "%", code: "Digit5", ctrlKey: true, shiftKey: true });
    expect(field.value).toBe("Ctrl+Shift+5");
    const tabKey = new KeyboardEvent("keydown", { key: "Tab", bubbles: true, cancelable: true });
    await act(async () => field.dispatchEvent(tabKey));
    expect(tabKey.defaultPrevented).toBe(false);
    await click(byText(view.dialog, "button", "Отключить"));
    expect(field.value).toBe("Отключено");
    expect(view.dialog.querySelector("details.shotKeys summary").textContent).toBe("Снимки экрана Без клавиши");
    expect([...view.choice("При захвате").options].map((o) => o.textContent)).toEqual([
      "Область",
      "Окно",
      "Монитор",
      "Весь рабочий стол",
    ]);
    expect([...view.choice("Таймер").options].map((o) => o.textContent)).toEqual([
      "Сразу",
      "3 секунды",
      "5 секунд",
      "10 секунд",
    ]);
    expect([...view.choice("Быстрый ввод из любого приложения").options].map((o) => o.textContent)).toEqual([
      "Ctrl + Alt + Space",
      "Ctrl + Shift + Space",
      "Alt + Shift + Space",
      "Ctrl + Alt + Q",
      "Ctrl + Alt + N",
      "Без горячих клавиш",
    ]);
  });

  test("appearance: the previewed theme, accent and width; the default width button", async () => {
    const view = await open({ inside: false });
    await view.tab("Оформление");
    await click(view.dialog.querySelector("input[name=theme][value=linen]"));
    await click(view.dialog.querySelector("input[name=accent][value='#09876e']"));
    const slider = view.dialog.querySelector("input[type=range]");
    expect([slider.min, slider.max, slider.step]).toEqual(["220", "440", "10"]);
    await change(slider, 380);
    expect(view.dialog.querySelector("output").textContent).toBe("380 px");
    expect(slider.getAttribute("aria-valuetext")).toBe("380 пикселей");
    expect(view.preview).toHaveBeenLastCalledWith({ theme: "linen", key: "#09876e", cardWidth: 380 });
    await click(view.check("Компактные карточки"));
    await view.apply();
    const [next] = view.commit.mock.calls[0];
    expect(next.design).toMatchObject({ theme: "linen", key: "#09876e", light: true, cardWidth: 380, compact: true });
    // Outside the shell the native settings stay as they were.
    expect(next.design.shortcut).toBe(view.ws.design.shortcut);
    expect(next.design.screenshot).toBe(view.ws.design.screenshot);
    expect(view.commands.calls).toEqual([]);
    await cleanup();
    const again = await open({ inside: false, design: { cardWidth: 420 } });
    await again.tab("Оформление");
    await click(byText(again.dialog, "button", "По умолчанию · 300 px"));
    expect(again.dialog.querySelector("output").textContent).toBe("300 px");
  });

  test("Данные и резервные копии opens the data panel", async () => {
    const view = await open();
    await click(byText(view.dialog, "button", "Данные и резервные копии"));
    expect(view.openData).toHaveBeenCalled();
  });
});

describe("the applied workspace", () => {
  test.each([
    ["off", "off"],
    ["lines", "lines"],
    ["dots", "dots"],
    ["weird", "dots"],
  ])("grid %s is stored as %s", (grid, stored) => {
    const ws = workspace();
    expect(settingsWorkspace(ws, { ...initialForm(ws), grid }, false).design.ui.grid).toBe(stored);
  });

  test("defaults of a fresh design: note size 15, no reminder, shortcuts and care defaults", () => {
    const ws = workspace({
      ui: undefined,
      defaultReminder: undefined,
      screenshot: undefined,
      shortcut: undefined,
      care: undefined,
    });
    const form = initialForm(ws);
    expect([
      form.noteSize,
      form.defaultReminder,
      form.shortcut,
      form.shotShortcut,
      form.shotMode,
      form.shotDelay,
      form.weekends,
    ]).toEqual([15, -1, "Ctrl+Alt+Space", "PrintScreen", "area", 0, true]);
    expect(form.care).toEqual({ enabled: false, water: true, walk: true, interval: 90, limit: 4 });
    const next = settingsWorkspace(ws, { ...form, alerts: { ...form.alerts, mode: "inside" } }, true);
    expect(next.design.notifications).toBe(false);
    expect(next.design.care).toEqual(form.care);
  });
});

describe("the screenshot shortcut refused at start", () => {
  test("shows the refusal under the stored shortcut until another one is chosen", async () => {
    const refusal =
      "Снимок экрана · PrintScreen уже занято. Выберите другое сочетание или отключите клавишу в настройках Sorvik.";
    const view = await open({ panel: { kind: "settings", tab: "keys" }, shotProblem: refusal });
    const alert = () => view.dialog.querySelector(".shotKeys [role=alert]")?.textContent ?? null;
    expect(alert()).toBe(refusal);
    await click(byText(view.dialog, ".shotKeys button", "Ctrl+Alt+S"));
    expect(alert()).toBeNull();
  });
});
