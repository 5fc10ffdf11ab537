// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";
import { act } from "react";
import LaunchScreen, { PREVIEW_WARNING } from "./LaunchScreen.jsx";
import MainWindow from "./MainWindow.jsx";
import { chooseRoot, mountRoot } from "./root.jsx";
import { demoWorkspace } from "../model/demo.js";
import { PERSONAL_PAGES as SECTIONS } from "../sections/registry.js";
import { byText, cleanup, click, render, settle, step, until } from "../components/testkit.jsx";

afterEach(cleanup);

const NOW = new Date(2025, 2, 14, 12).getTime();

function fakeHost(replies = {}, fields = {}) {
  const requests = [];
  const closers = [];
  const call = vi.fn(async (request) => {
    requests.push({ ...request });
    const reply = replies[request.type];
    if (typeof reply === "function") return reply(request);
    if (reply instanceof Error) throw reply.message;
    return reply ?? null;
  });
  return {
    inside: true,
    label: "main",
    call,
    requests,
    closers,
    listen: vi.fn(async () => () => {}),
    onCloseRequested: vi.fn(async (handler) => {
      closers.push(handler);
      return () => {};
    }),
    commands: {
      quickShow: vi.fn(async () => null),
      hideToTray: vi.fn(async () => null),
      focusSnapshot: vi.fn(async () => null),
      focusControl: vi.fn(async () => null),
    },
    now: () => NOW,
    ...fields,
  };
}

const stored = () => {
  const ws = demoWorkspace(NOW);
  return {
    ...ws,
    design: { ...ws.design, intro: "done", trackingSince: "2025-03-01T09:00" },
    personal: { ...ws.personal, start: "board" },
  };
};

describe("window roots", () => {
  test.each([
    [true, "focus-mini", "focus-mini"],
    [true, "kest-preview", "kest-preview"],
    [true, "quick", "quick"],
    [true, "main", "launch"],
    [false, "quick", "launch"],
    [false, null, "launch"],
  ])("inside %s, label %s: %s", (inside, label, kind) => expect(chooseRoot(inside, label)).toBe(kind));

  test.each([
    ["focus-mini", true],
    ["kest-preview", true],
    ["quick", true],
    ["main", false],
  ])("the %s window's body carries kestWindow: %s", async (label, marked) => {
    document.body.classList.remove("kestWindow");
    const element = document.createElement("div");
    document.body.append(element);
    let root;
    await act(async () => {
      root = mountRoot(element, fakeHost({}, { label }));
    });
    expect(document.body.classList.contains("kestWindow")).toBe(marked);
    await act(async () => root.unmount());
    element.remove();
  });
});

describe("the launch screen", () => {
  test("outside the shell the demo opens with the preview warning and no command is called", async () => {
    const host = fakeHost({}, { inside: false });
    const view = await render(<LaunchScreen host={host} readLegacy={() => null} />);
    await settle();
    expect(host.call).not.toHaveBeenCalled();
    expect(view.container.querySelector(".saveError").textContent).toContain(PREVIEW_WARNING);
    expect(view.container.querySelector(".row.top h1").textContent).toBe("Мой день");
  });

  test("a locked storage: the field is empty before unlock leaves, a second submit is ignored, a wrong password stays locked", async () => {
    let locked = true;
    let seenField = null;
    let release;
    const host = fakeHost({
      info: { portable: false, backups: [{ kind: "auto", at: NOW }] },
      load: () => {
        if (locked) throw "Введите пароль хранилища.";
        return stored();
      },
      unlock: (request) => {
        seenField = document.querySelector("input[name=password]").value;
        return new Promise((ok, fail) => {
          release = () =>
            request.password === "верный пароль" ? ((locked = false), ok(null)) : fail("Неверный пароль");
        });
      },
    });
    const view = await render(<LaunchScreen host={host} readLegacy={() => null} />);
    await settle();
    expect(view.container.querySelector("h1").textContent).toBe("Защищённое хранилище");
    const form = view.container.querySelector("form.vaultForm");
    const field = form.querySelector("input[name=password]");
    expect([field.required, field.maxLength, field.placeholder, form.getAttribute("autocomplete")]).toEqual([
      true,
      256,
      "Пароль хранилища",
      "off",
    ]);
    const submit = async (password) => {
      field.value = password;
      await step(() => form.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })));
    };
    await submit("неверный");
    expect(seenField).toBe("");
    expect(byText(form, "button", "Проверяем…").disabled).toBe(true);
    await submit("");
    expect(host.requests.filter((r) => r.type === "unlock")).toHaveLength(1);
    await step(() => release());
    await settle();
    expect(view.container.querySelector("[role=alert]").textContent).toBe("Неверный пароль");
    expect(field.value).toBe("");
    await submit("верный пароль");
    await step(() => release());
    await settle();
    expect(view.container.querySelector(".launch")).toBeNull();
    expect(view.container.querySelector("aside")).not.toBeNull();
    // The whole first load ran again after unlocking.
    expect(host.requests.map((r) => r.type)).toEqual(["info", "load", "unlock", "unlock", "info", "load"]);
  });

  test.each([
    ["linen", "#09876e", true],
    ["plum", "#bd4782", false],
  ])(
    "after the main window showed %s, the next lock screen wears it before the store opens",
    async (theme, key, light) => {
      localStorage.clear();
      const ws = stored();
      await openMain({ ...ws, design: { ...ws.design, theme, key } });
      await cleanup();
      const host = fakeHost({
        info: { portable: false },
        load: () => {
          throw "Введите пароль хранилища.";
        },
      });
      const view = await render(<LaunchScreen host={host} readLegacy={() => null} />);
      await settle();
      const shell = view.container.querySelector(".shell.launch");
      expect(view.container.querySelector("h1").textContent).toBe("Защищённое хранилище");
      expect([shell.dataset.theme, shell.classList.contains("light"), shell.style.getPropertyValue("--key")]).toEqual([
        theme,
        light,
        key,
      ]);
    },
  );

  test("a broken or foreign remembered look leaves the launch screen dark", async () => {
    for (const kept of [
      "{",
      JSON.stringify({ theme: "neon", key: "#fff" }),
      JSON.stringify({ theme: "light", key: "red;x" }),
    ]) {
      localStorage.setItem("sorvik.look.v1", kept);
      const view = await render(
        <LaunchScreen host={fakeHost({ info: {}, load: () => new Promise(() => {}) })} readLegacy={() => null} />,
      );
      const shell = view.container.querySelector(".shell.launch");
      const light = kept.includes('"light"');
      expect([shell.classList.contains("light"), shell.style.getPropertyValue("--key")]).toEqual([light, ""]);
      await cleanup();
    }
    localStorage.clear();
  });

  test("any other failure shows the error screen, and Повторить tries again", async () => {
    let fail = true;
    const host = fakeHost({
      info: { backups: [{ kind: "auto", at: NOW }] },
      load: () => {
        if (fail) throw "База повреждена";
        return stored();
      },
    });
    const view = await render(<LaunchScreen host={host} readLegacy={() => null} />);
    await settle();
    expect(view.container.querySelector("h1").textContent).toBe("Не удалось открыть хранилище");
    expect(view.container.querySelector("[role=alert]").textContent).toBe("База повреждена");
    fail = false;
    await click(byText(view.container, "button", "Повторить"));
    await settle();
    expect(view.container.querySelector("aside")).not.toBeNull();
  });
});

async function openMain(workspace = stored(), host = fakeHost(), extra = {}) {
  const view = await render(
    <MainWindow initial={{ workspace, warning: "", portable: false, imported: false, ...extra }} host={host} />,
  );
  await settle();
  return view;
}

describe("the main window", () => {
  test("every sidebar entry opens its page or frame", async () => {
    const view = await openMain();
    const c = view.container;
    const heading = () => c.querySelector(".row.top h1").textContent;
    for (const [label, title, page] of [
      ["Аналитика", "Аналитика", "analytics"],
      ["Календарь", "Календарь", "calendar"],
      ["Напоминания", "Напоминания", "reminders"],
      ["Поиск", "Поиск", "search"],
    ]) {
      await click([...c.querySelectorAll("aside .navitem")].find((b) => b.textContent.startsWith(label)));
      await settle();
      expect(heading()).toBe(title);
      await until(() => c.querySelector(`.pageArea [data-page=${page}]`), page);
    }
    await click(byText(c, ".areaSwitch button", "Личное"));
    for (const section of SECTIONS) {
      await click([...c.querySelectorAll(".personalNav .navitem")].find((b) => b.textContent.startsWith(section.name)));
      await settle();
      expect(heading()).toBe(section.name);
      await until(() => c.querySelector(`.pageArea [data-page=${section.id}]`), section.id);
    }
    await click(byText(c, ".areaSwitch button", "Канбан"));
    await settle();
    expect(heading()).toBe("Разработка игры");
    await click(byText(c, ".boardRow button", "Работа"));
    await settle();
    expect(heading()).toBe("Работа");
    expect(c.querySelector(".boardRow.selectedBoard").textContent).toContain("Работа");
    for (const [label, kind] of [
      ["Новая доска", "newBoard"],
      ["Шаблоны", "templates"],
      ["Автоматизация", "rules"],
      ["Архив", "archive"],
      ["Корзина", "trash"],
      ["Настройки", "settings"],
    ]) {
      await click(byText(c, "aside .navitem", label));
      await settle();
      const dialog = await until(() => c.querySelector(`dialog.panel.${kind}, dialog.panel-${kind}`), kind);
      await click(dialog.querySelector("button[aria-label=Закрыть]"));
    }
  });

  test("Escape on the search page returns to the page before; Ctrl+F on the diary opens no find bar", async () => {
    const view = await openMain();
    const c = view.container;
    await click(byText(c, ".areaSwitch button", "Личное"));
    await click([...c.querySelectorAll(".personalNav .navitem")].find((b) => b.textContent.startsWith("Заметки")));
    await step(() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "k", code: "KeyK", ctrlKey: true })));
    await settle();
    expect(c.querySelector(".row.top h1").textContent).toBe("Поиск");
    expect(c.querySelector(".row.find")).not.toBeNull();
    await step(() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    await settle();
    expect(c.querySelector(".row.top h1").textContent).toBe("Заметки");
    await click([...c.querySelectorAll(".personalNav .navitem")].find((b) => b.textContent.startsWith("Дневник")));
    await step(() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "f", code: "KeyF", ctrlKey: true })));
    await settle();
    expect(c.querySelector(".row.find")).toBeNull();
  });

  test("the mark of a chosen focus task beside Фокус has a name and a tooltip", async () => {
    const ws = stored();
    const board = ws.boards[0];
    const focus = { board: board.id, task: board.items[0].id };
    const view = await openMain({ ...ws, personal: { ...ws.personal, focus, timer: null } });
    await click(byText(view.container, ".areaSwitch button", "Личное"));
    const mark = view.container.querySelector(".personalNav .focusIndicator");
    expect([mark.getAttribute("role"), mark.getAttribute("aria-label"), mark.title]).toEqual([
      "img",
      "Задача выбрана",
      "Задача выбрана",
    ]);
  });

  test("unsaved text in the diary's editor holds no navigation; its dialog keeps the window open", async () => {
    const host = fakeHost();
    const view = await openMain(stored(), host);
    const c = view.container;
    const nav = (label) =>
      [...c.querySelectorAll(".personalNav .navitem")].find((b) => b.textContent.startsWith(label));
    await click(byText(c, ".areaSwitch button", "Личное"));
    await click(nav("Дневник"));
    const gate = await until(() => c.querySelector("form.gateForm"), "the diary's gate");
    await act(async () => gate.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })));
    await until(() => byText(c, "button", "Новая запись"), "the open diary");
    await click(byText(c, "button", "Новая запись"));
    const area = await until(() => c.querySelector("dialog.diaryEditor textarea"), "the editor");
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(area, "ещё не сохранено");
      area.dispatchEvent(new Event("input", { bubbles: true }));
    });
    // Closing asks the editor first (its unsaved mark), and the window stays.
    const closing = { preventDefault: vi.fn() };
    await act(async () => host.closers[host.closers.length - 1](closing));
    expect(closing.preventDefault).toHaveBeenCalled();
    expect(c.querySelector(".notice.success")?.textContent ?? "").not.toContain("Сначала сохраните черновик");
    await click(nav("Заметки"));
    await settle();
    expect(c.querySelector(".row.top h1").textContent).toBe("Заметки");
  });

  test("a hidden sidebar on a wide window shows the compact tools away from the board", async () => {
    const ws = stored();
    const view = await openMain({ ...ws, design: { ...ws.design, hidden: true } });
    const c = view.container;
    expect(c.querySelector(".shell").classList.contains("hide")).toBe(true);
    expect(byText(c, ".tools button", "К доске")).toBeNull();
    await click(byText(c, "aside .navitem", "Календарь"));
    await settle();
    expect(byText(c, ".tools button", "К доске")).not.toBeNull();
  });

  test("the favourites group disappears with its last board; the theme and accent reach the frame", async () => {
    const ws = stored();
    const view = await openMain({ ...ws, design: { ...ws.design, theme: "linen", light: true, key: "#09876e" } });
    const c = view.container;
    expect(byText(c, ".groupHead", "Избранное")).not.toBeNull();
    const shell = c.querySelector(".shell");
    expect([shell.dataset.theme, shell.classList.contains("light"), shell.style.getPropertyValue("--key")]).toEqual([
      "linen",
      true,
      "#09876e",
    ]);
    await click(c.querySelector("button[aria-label='Убрать из избранного']"));
    await settle();
    expect(byText(c, ".groupHead", "Избранное")).toBeNull();
  });

  test("a change is saved inside the shell; a failed write makes the close guard ask before closing", async () => {
    const host = fakeHost({ save: new Error("Диск заполнен"), backup: null });
    const view = await openMain(stored(), host);
    const c = view.container;
    await click(c.querySelector("button[aria-label='Убрать из избранного']"));
    await settle();
    expect(host.requests.filter((r) => r.type === "save")).toHaveLength(1);
    expect(c.querySelector(".saveError").textContent).toContain("Не удалось сохранить изменения. Диск заполнен");
    let prevented = false;
    let closing;
    await step(() => {
      closing = host.closers[0]({ preventDefault: () => (prevented = true) });
    });
    await settle();
    const question = c.querySelector("dialog.confirmation");
    expect(question.querySelector("h2").textContent).toBe(
      "Последние изменения не сохранены. Закрыть Sorvik и потерять их?",
    );
    await click(byText(question, "button", "Отмена"));
    await step(() => closing);
    expect(prevented).toBe(true);
  });

  test("closing while a confirmation is open cancels it and keeps the window", async () => {
    const host = fakeHost();
    const view = await openMain(stored(), host);
    const { confirmAction } = await import("../components/confirm.jsx");
    let answer;
    await step(() => {
      answer = confirmAction("Удалить доску?");
    });
    let prevented = false;
    await step(() => host.closers[0]({ preventDefault: () => (prevented = true) }));
    expect(prevented).toBe(true);
    expect(await answer).toBe(false);
    expect(view.container.querySelector("dialog.confirmation")).toBeNull();
    expect(host.requests.filter((r) => r.type === "save")).toHaveLength(0);
  });

  test("an imported load greets with its notice, and a load warning shows as the save error", async () => {
    const view = await openMain(stored(), fakeHost(), {
      imported: true,
      warning: "Не удалось создать резервную копию. Нет места",
    });
    expect(view.container.querySelector("[role=status]").textContent).toContain(
      "Доски из Sorvik 0.2 перенесены в SQLite. Исходные данные сохранены.",
    );
    expect(view.container.querySelector(".saveError").textContent).toContain(
      "Не удалось создать резервную копию. Нет места",
    );
  });
});

describe("the window's frame", () => {
  const ctrlK = () =>
    step(() =>
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "k", code: "KeyK", ctrlKey: true, cancelable: true })),
    );
  const heading = (c) => c.querySelector(".row.top h1").textContent;

  test("a right click on the board's name opens its menu, and the window's keys wait under it", async () => {
    const view = await openMain();
    const c = view.container;
    await click(c.querySelector("button[aria-label='Меню доски']"));
    await until(() => c.querySelector(".contextMenu"), "the board's menu");
    await ctrlK();
    await settle();
    expect(heading(c)).not.toBe("Поиск");
    await step(() => window.dispatchEvent(new Event("resize")));
    expect(c.querySelector(".contextMenu")).toBeNull();
    const name = c.querySelector(".row.top h1");
    await step(() =>
      name.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 300, clientY: 40 })),
    );
    const menu = await until(() => c.querySelector(".contextMenu"), "the board's menu");
    expect(menu.getAttribute("aria-label")).toBe("Действия · " + name.textContent);
    await ctrlK();
    await settle();
    expect(heading(c)).not.toBe("Поиск");
    expect(c.querySelector(".contextMenu")).not.toBeNull();
  });

  test("the sidebar's search is the global search, as Ctrl+K, whatever scope was chosen before", async () => {
    const view = await openMain();
    const c = view.container;
    const scope = () => c.querySelector("select[aria-label='Область поиска']");
    await ctrlK();
    await settle();
    expect(scope().value).toBe("all");
    await act(async () => {
      scope().value = scope().options[1].value;
      scope().dispatchEvent(new Event("change", { bubbles: true }));
    });
    expect(scope().value).not.toBe("all");
    await click(byText(c, ".areaSwitch button", "Канбан"));
    await click([...c.querySelectorAll("aside .navitem")].find((b) => b.textContent.startsWith("Поиск")));
    await settle();
    expect(heading(c)).toBe("Поиск");
    expect(scope().value).toBe("all");
  });

  test("a new board made from another page is shown on the board page", async () => {
    const view = await openMain();
    const c = view.container;
    await click([...c.querySelectorAll("aside .navitem")].find((b) => b.textContent.startsWith("Аналитика")));
    await settle();
    expect(heading(c)).toBe("Аналитика");
    await click(byText(c, "aside .navitem", "Новая доска"));
    const dialog = await until(() => c.querySelector("dialog.panel.newBoard, dialog.panel-newBoard"), "the dialog");
    const input = dialog.querySelector("input[name=name]");
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "Переезд");
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await act(async () => dialog.querySelector("form").requestSubmit());
    await settle();
    expect(heading(c)).toBe("Переезд");
    expect(c.querySelector(".boardRow.selectedBoard").textContent).toContain("Переезд");
  });

  test("any resize closes the overlay menu of a narrow window", async () => {
    const width = window.innerWidth;
    const resize = (w) =>
      step(() => {
        Object.defineProperty(window, "innerWidth", { value: w, configurable: true });
        window.dispatchEvent(new Event("resize"));
      });
    try {
      const view = await openMain();
      const c = view.container;
      await resize(800);
      await click(c.querySelector("button[aria-label='Открыть меню']"));
      expect(c.querySelector(".shell").classList.contains("show")).toBe(true);
      await resize(780);
      expect(c.querySelector(".shell").classList.contains("show")).toBe(false);
    } finally {
      Object.defineProperty(window, "innerWidth", { value: width, configurable: true });
    }
  });
});
