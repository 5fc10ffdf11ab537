// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";
import DataPanel, { backupKindLabels, copyTime, kindLabel, sizeKb } from "./DataPanel.jsx";
import { byText, cleanup, click, render, settle, step, until } from "../../components/testkit.jsx";
import { gate, scripted, submit, typed } from "./testkit.jsx";

afterEach(cleanup);

const AT = new Date(2025, 2, 14, 9, 5, 7).getTime();
const entry = (name, fields = {}) => ({ name, kind: "manual", at: AT, size: 2048, encrypted: false, ...fields });
const info = (fields = {}) => ({
  portable: false,
  encrypted: false,
  folder: "/home/u/.local/share/local.sorvik.desktop/data",
  otherFolder: "/opt/sorvik/SorvikData",
  otherExists: false,
  otherEncrypted: false,
  backups: [entry("sorvik-manual-1.db")],
  ...fields,
});
const summary = (fields = {}) => ({
  boards: 3,
  tasks: 12,
  notes: 4,
  inbox: 2,
  plans: 1,
  files: 5,
  transactions: 7,
  habits: 2,
  counters: 1,
  canvases: 1,
  finance: true,
  diary: true,
  encrypted: false,
  legacy: false,
  ...fields,
});

async function open(replies, props = {}) {
  const storage = scripted({ info: info(), ...replies });
  const onClose = vi.fn();
  const onLoad = vi.fn();
  const listeners = {};
  const listen = vi.fn(async (event, handler) => {
    listeners[event] = handler;
    return () => delete listeners[event];
  });
  const view = await render(
    <DataPanel call={storage.call} onClose={onClose} onLoad={onLoad} inside listen={listen} {...props} />,
  );
  await settle();
  const dialog = view.container.querySelector("dialog");
  return { ...view, ...storage, onClose, onLoad, listen, listeners, dialog };
}

const heading = (root) => root.querySelector("h2").textContent;
const button = (root, text) => byText(root, "button", text);
const cancel = (dialog) => step(() => dialog.dispatchEvent(new Event("cancel", { cancelable: true })));

describe("texts of a copy", () => {
  test.each([
    [1, 1],
    [1024, 1],
    [1025, 2],
    [0, 0],
    [1048576, 1024],
  ])("%i bytes is %i KB", (bytes, kb) => expect(sizeKb(bytes)).toBe(kb));

  test("every kind has its label; an unknown kind has none", () => {
    expect(Object.keys(backupKindLabels)).toHaveLength(26);
    expect(kindLabel("alpha14")).toBe("До обновления формата холста и дневника");
    expect(kindLabel("import")).toBe("Из версии 0.2");
    expect(kindLabel("toString")).toBe("");
    expect(kindLabel("later")).toBe("");
  });

  test("the time: day, short month, year and the clock with seconds", () => {
    expect(copyTime(AT)).toMatch(/^14 мар\.? 2025( г\.)?,? 09:05:07$/);
  });
});

describe("opening", () => {
  test("busy until info answers, then the main screen", async () => {
    const wait = gate();
    const storage = scripted({ info: () => wait.promise });
    const view = await render(<DataPanel call={storage.call} onClose={() => {}} onLoad={() => {}} inside={false} />);
    const dialog = view.container.querySelector("dialog");
    expect(dialog.className).toBe("popup data");
    expect(dialog.getAttribute("aria-label")).toBe("Данные и копии");
    expect(dialog.textContent).toContain("Работа с хранилищем…");
    expect(heading(view.container)).toBe("Данные и копии");
    await step(() => wait.resolve(info()));
    await settle();
    expect(dialog.textContent).not.toContain("Работа с хранилищем…");
    expect(dialog.querySelector(".storageBox")).not.toBeNull();
    expect(storage.requests).toEqual([{ type: "info" }]);
  });

  test("info refused: its text and nothing else", async () => {
    const panel = await open({ info: new Error("Перезапустите Sorvik") });
    expect(panel.dialog.querySelector("[role=alert]").textContent).toBe("Перезапустите Sorvik");
    expect(panel.dialog.querySelector("[role=alert]").className).toBe("notice");
    expect(panel.dialog.querySelector(".storageBox")).toBeNull();
    expect(button(panel.dialog, "Создать копию")).toBeNull();
  });
});

describe("the main screen", () => {
  const ENCRYPTED = "База и новые копии защищены паролем. В трее база остаётся открытой до полного выхода из Sorvik.";
  const PLAIN =
    "Задачи, заметки, финансы и вложения доступны при чтении базы и копий. Код отдельного дневника защищает только этот дневник.";
  const MOVE =
    "Для переноса закройте Sorvik и скопируйте sorvik, Sorvik.portable и папку SorvikData. Служебные папки WebView2 и Temp внутри SorvikData можно пропустить.";
  const OLD_COPIES = "Есть старые незашифрованные копии. Храните их на защищённом диске.";
  test.each([
    [
      {},
      false,
      ["На компьютере", "SQLite", "Шифрование выключено", PLAIN, "Защитить паролем"],
      [ENCRYPTED, MOVE, OLD_COPIES],
      ["Открыть папку", "Сменить режим", "Создать копию"],
    ],
    [
      { portable: true, encrypted: true },
      false,
      ["Portable", "Защищено", "Шифрование включено", ENCRYPTED, MOVE, OLD_COPIES],
      [PLAIN],
      ["Открыть папку", "Сменить режим", "Сменить пароль", "Отключить шифрование", "Создать копию"],
    ],
    [
      { encrypted: true, backups: [entry("a", { encrypted: true })] },
      false,
      ["Защищено", ENCRYPTED],
      [OLD_COPIES],
      ["Сменить пароль"],
    ],
    [
      { encrypted: true },
      true,
      ["Шифрование включено", ENCRYPTED, OLD_COPIES],
      ["Сменить пароль", "Отключить шифрование"],
      ["Открыть папку"],
    ],
    [
      {},
      true,
      ["Шифрование выключено", PLAIN],
      ["Защитить паролем", "Сменить режим", "Создать копию"],
      ["Открыть папку"],
    ],
  ])("info %j recovery %s", async (fields, recovery, shown, hidden, buttons) => {
    const panel = await open({ info: info(fields) }, { recovery });
    const text = panel.dialog.textContent;
    for (const part of shown) expect(text).toContain(part);
    for (const part of hidden) expect(text.includes(part) || !!button(panel.dialog, part)).toBe(false);
    for (const name of buttons) expect(button(panel.dialog, name)).not.toBeNull();
    expect(heading(panel.container)).toBe(recovery ? "Восстановление данных" : "Данные и копии");
    expect(text).toContain(info().folder);
    expect(text).toContain(
      "Sorvik обновляет копию после изменений и хранит последние 14 дней с копиями. Ручные и защитные копии остаются в папке backups.",
    );
    expect(byText(panel.dialog, "h3", "Резервные копии")).not.toBeNull();
  });

  test("copy rows in the order given; an empty list says so", async () => {
    const panel = await open({
      info: info({
        backups: [
          entry("b.db", { kind: "later", size: 1025, encrypted: true }),
          entry("a.db", { kind: "auto", size: 1 }),
        ],
      }),
    });
    const rows = [...panel.dialog.querySelectorAll(".copyList li")];
    expect(rows.map((row) => row.title)).toEqual(["b.db", "a.db"]);
    expect(rows[0].querySelector("small").textContent).toBe(" · 2 КБ · С паролем");
    expect(rows[1].querySelector("small").textContent).toBe("Автоматическая · 1 КБ · Без шифрования");
    expect(rows[1].textContent).toContain(copyTime(AT));
    expect(rows[1].querySelector("button").title).toBe("Автоматическая · " + copyTime(AT));
    expect(rows[1].querySelector("button").textContent).toBe("Восстановить");
    await cleanup();
    const empty = await open({ info: info({ backups: [] }) });
    expect(empty.dialog.textContent).toContain("Сохранённых копий пока нет.");
  });

  test("a manual copy: the list is read again and the success is shown", async () => {
    let copies = [entry("one.db")];
    const panel = await open({
      info: () => info({ backups: copies }),
      backup: () => {
        copies = [entry("two.db"), ...copies];
        return null;
      },
    });
    await click(button(panel.dialog, "Создать копию"));
    await settle();
    expect(panel.requests).toEqual([{ type: "info" }, { type: "backup", kind: "manual" }, { type: "info" }]);
    expect(panel.dialog.querySelector("[role=status].success").textContent).toBe("Копия создана и проверена.");
    expect(panel.dialog.querySelectorAll(".copyList li")).toHaveLength(2);
  });

  test("open folder shows nothing; a refused action shows its text unchanged", async () => {
    const panel = await open({ openFolder: new Error("Не удалось открыть папку") });
    await click(button(panel.dialog, "Открыть папку"));
    await settle();
    expect(panel.requests.at(-1)).toEqual({ type: "openFolder" });
    expect(panel.dialog.querySelector("[role=alert]").textContent).toBe("Не удалось открыть папку");
    expect(panel.dialog.querySelector(".success")).toBeNull();
  });

  test("a second action while one runs is ignored, and so are going back and closing", async () => {
    const wait = gate();
    const panel = await open({ backup: () => wait.promise });
    const create = button(panel.dialog, "Создать копию");
    await click(create);
    await step(() => create.dispatchEvent(new MouseEvent("click", { bubbles: true })));
    await click(panel.dialog.querySelector("button[aria-label=Закрыть]"));
    await cancel(panel.dialog);
    expect(panel.requests.filter((r) => r.type === "backup")).toHaveLength(1);
    expect(panel.onClose).not.toHaveBeenCalled();
    expect(panel.dialog.textContent).toContain("Работа с хранилищем…");
    await step(() => wait.resolve(null));
    await settle();
    await click(panel.dialog.querySelector("button[aria-label=Закрыть]"));
    expect(panel.onClose).toHaveBeenCalledTimes(1);
  });

  test("the licences open with every component's name on its first line", async () => {
    const panel = await open({});
    const details = panel.dialog.querySelector("details.licences");
    expect(details.querySelector("summary").textContent).toBe("Лицензии компонентов");
    details.open = true;
    await step(() => details.dispatchEvent(new Event("toggle")));
    const pre = await until(() => panel.dialog.querySelector("details.licences pre"), "the licence texts");
    expect(pre.tabIndex).toBe(0);
    for (const name of [
      "SQLCipher",
      "OpenSSL",
      "WebKitGTK",
      "GTK",
      "react",
      "react-dom",
      "scheduler",
      "markdown-it",
      "ical.js",
      "fflate",
      "saxes",
      "xmlchars",
    ]) {
      expect(pre.textContent).toMatch(new RegExp("(^|\\n\\n)" + name.replace(".", "\\.") + "\\n"));
    }
  });
});

describe("restoring a copy", () => {
  test.each([
    // copy encrypted, storage encrypted, recovery → inspected first without a password
    [true, true, false, true],
    [true, false, false, false],
    [true, true, true, false],
    [false, false, true, true],
    [false, true, false, true],
  ])(
    "copy encrypted %s, storage encrypted %s, recovery %s: inspected at once %s",
    async (copyEncrypted, encrypted, recovery, direct) => {
      const panel = await open(
        { info: info({ encrypted, backups: [entry("x.db", { encrypted: copyEncrypted })] }), inspect: summary() },
        { recovery },
      );
      await click(button(panel.dialog, "Восстановить"));
      await settle();
      if (direct) {
        expect(panel.requests.at(-1)).toEqual({ type: "inspect", name: "x.db" });
        expect(heading(panel.container)).toBe("Восстановить данные из копии?");
      } else {
        expect(panel.requests.some((r) => r.type === "inspect")).toBe(false);
        expect(heading(panel.container)).toBe("Пароль резервной копии");
      }
    },
  );

  test("the storage password did not open the copy: its password is asked, checked, remembered and sent with restore", async () => {
    const loaded = { boards: [] };
    const panel = await open({
      info: info({ encrypted: true, portable: true, backups: [entry("x.db", { kind: "auto", encrypted: true })] }),
      inspect: (request) =>
        request.password === "copy secret" ? summary({ encrypted: true }) : new Error("Неверный пароль"),
      restore: loaded,
    });
    await click(button(panel.dialog, "Восстановить"));
    await settle();
    expect(heading(panel.container)).toBe("Пароль резервной копии");
    const form = panel.dialog.querySelector("form.vaultForm");
    expect(form.getAttribute("autocomplete")).toBe("off");
    expect(form.textContent).toContain("Автоматическая · " + copyTime(AT));
    expect(form.textContent).toContain("Введите пароль, который действовал при создании этой копии.");
    const field = form.querySelector("input[type=password]");
    expect([field.placeholder, field.getAttribute("aria-label"), field.required, field.maxLength]).toEqual([
      "Пароль копии",
      "Пароль копии",
      true,
      256,
    ]);
    expect(document.activeElement).toBe(field);
    typed(field, "copy secret");
    await submit(form);
    await settle();
    expect(field.value).toBe("");
    expect(panel.requests.at(-1)).toEqual({ type: "inspect", name: "x.db", password: "copy secret" });
    expect(heading(panel.container)).toBe("Восстановить данные из копии?");
    expect(panel.dialog.textContent).not.toContain("copy secret");
    await click(byText(panel.dialog.querySelector(".restoreConfirm"), "button", "Восстановить"));
    await settle();
    expect(panel.requests.at(-1)).toEqual({ type: "restore", name: "x.db", password: "copy secret" });
    expect(panel.onLoad).toHaveBeenCalledWith(loaded, true);
  });

  test("a wrong copy password shows the failure and asks again", async () => {
    const panel = await open({
      info: info({ backups: [entry("x.db", { encrypted: true })] }),
      inspect: new Error("Неверный пароль"),
    });
    await click(button(panel.dialog, "Восстановить"));
    const form = panel.dialog.querySelector("form.vaultForm");
    typed(form.querySelector("input"), "wrong");
    await submit(form);
    await settle();
    expect(panel.dialog.querySelector("[role=alert]").textContent).toBe(
      "Не удалось проверить копию. Данные не заменены. Неверный пароль",
    );
    expect(heading(panel.container)).toBe("Пароль резервной копии");
  });

  test("a failed inspect of a plain copy stays on the list with the reason", async () => {
    const panel = await open({ inspect: new Error("Файл повреждён") });
    await click(button(panel.dialog, "Восстановить"));
    await settle();
    expect(panel.dialog.querySelector("[role=alert]").textContent).toBe(
      "Не удалось проверить копию. Данные не заменены. Файл повреждён",
    );
    expect(heading(panel.container)).toBe("Данные и копии");
    expect(panel.dialog.querySelector(".copyList")).not.toBeNull();
  });

  const FINANCE_NONE = "В этой копии нет финансов. После восстановления финансовый раздел будет пуст.";
  const DIARY = "В копии есть дневники. Для защищённых дневников потребуются их коды на дату копии.";
  const DIARY_NONE = "В этой копии нет дневника. После восстановления раздел будет пуст.";
  const KEEP = "Текущий пароль базы сохранится.";
  const OPEN = "Шифрование базы выключено. Восстановленные данные и новые копии будут доступны без пароля.";
  const COPY_PASSWORD = "Восстановленная база будет защищена паролем этой копии.";
  const LEGACY = "Эта копия создана до версии 1.1. После восстановления личные разделы будут пустыми.";
  const REPLACE =
    "Копия заменит все доски, личные разделы, напоминания и настройки. Перед этим Sorvik сохранит текущие данные в отдельной копии.";
  const WHOLE = "Sorvik восстановит всю базу и сохранит исходный файл отдельно, если он есть.";
  test.each([
    [
      summary(),
      false,
      false,
      ["Финансовых операций · 7", DIARY, REPLACE],
      [FINANCE_NONE, DIARY_NONE, KEEP, OPEN, COPY_PASSWORD, LEGACY, WHOLE],
    ],
    [
      summary({ finance: false, diary: false, legacy: true }),
      false,
      false,
      [FINANCE_NONE, DIARY_NONE, LEGACY],
      ["Финансовых операций", DIARY],
    ],
    [summary({ encrypted: true }), true, false, [KEEP], [OPEN, COPY_PASSWORD]],
    [summary({ encrypted: true }), false, false, [OPEN], [KEEP, COPY_PASSWORD]],
    [summary({ encrypted: true }), true, true, [COPY_PASSWORD, WHOLE], [KEEP, OPEN, REPLACE]],
  ])("confirmation of %j (storage encrypted %s, recovery %s)", async (reply, encrypted, recovery, shown, hidden) => {
    const panel = await open({ info: info({ encrypted }), inspect: reply }, { recovery });
    await click(button(panel.dialog, "Восстановить"));
    await settle();
    const box = panel.dialog.querySelector(".restoreConfirm");
    expect(box.querySelector(".storageBox").textContent).toContain("Вручную · " + copyTime(AT));
    expect(
      [...box.querySelectorAll(".counts span")].map((s) => [
        s.firstChild.textContent,
        s.querySelector("b").textContent,
      ]),
    ).toEqual([
      ["Доски ", "3"],
      ["Задачи ", "12"],
      ["Заметки ", "4"],
      ["Входящие ", "2"],
      ["Планы ", "1"],
      ["Файлы ", "5"],
    ]);
    expect(box.textContent).toContain("Включая архив и корзину");
    expect(box.textContent).toContain("Привычек в копии · 2 · Счётчиков · 1 · Холстов · 1");
    for (const part of shown) expect(box.textContent).toContain(part);
    for (const part of hidden) expect(box.textContent).not.toContain(part);
  });

  test("back from the confirmation forgets the copy password; a failed restore returns to the list", async () => {
    const panel = await open({
      info: info({ backups: [entry("x.db", { encrypted: true }), entry("y.db")] }),
      inspect: summary(),
      restore: new Error("Копия изменилась. Выберите её заново."),
    });
    await click(panel.dialog.querySelectorAll(".copyList button")[0]);
    const form = panel.dialog.querySelector("form.vaultForm");
    typed(form.querySelector("input"), "pw");
    await submit(form);
    await settle();
    await cancel(panel.dialog);
    expect(heading(panel.container)).toBe("Данные и копии");
    expect(panel.onClose).not.toHaveBeenCalled();
    await click(panel.dialog.querySelectorAll(".copyList button")[1]);
    await settle();
    await click(byText(panel.dialog.querySelector(".restoreConfirm"), "button", "Восстановить"));
    await settle();
    expect(panel.requests.at(-1)).toEqual({ type: "restore", name: "y.db" });
    expect(panel.dialog.querySelector("[role=alert]").textContent).toBe("Копия изменилась. Выберите её заново.");
    expect(heading(panel.container)).toBe("Данные и копии");
    expect(panel.onLoad).not.toHaveBeenCalled();
    await cancel(panel.dialog);
    expect(panel.onClose).toHaveBeenCalledTimes(1);
  });
});

describe("protection", () => {
  test("protect from the folded form: request, success, encrypted at once, info again", async () => {
    const wait = gate();
    let opened = false;
    const panel = await open({ info: () => (opened ? wait.promise : info()), protect: null });
    opened = true;
    const details = panel.dialog.querySelector("details.protect");
    expect(details.querySelector("summary").textContent).toBe("Защитить паролем");
    expect(byText(details, "button", "Отмена")).toBeNull();
    const form = details.querySelector("form");
    typed(form.querySelector("[name=password]"), "0123456789");
    typed(form.querySelector("[name=again]"), "0123456789");
    await submit(form);
    await settle();
    expect(panel.requests.at(-2)).toEqual({ type: "protect", password: "0123456789" });
    expect(panel.requests.at(-1)).toEqual({ type: "info" });
    await step(() => wait.resolve(info({ encrypted: true })));
    await settle();
    expect(panel.dialog.querySelector(".success").textContent).toBe(
      "База зашифрована. Проверена новая защищённая копия.",
    );
    expect(panel.dialog.textContent).toContain("Шифрование включено");
  });

  test.each([
    [
      "Сменить пароль",
      { current: "old", password: "0123456789", again: "0123456789" },
      {},
      "Пароль изменён. База и новая копия защищены новым паролем.",
      "Шифрование включено",
    ],
    [
      "Сменить пароль",
      { current: "old", password: "0123456789", again: "0123456789" },
      { rotate: true },
      "Пароль изменён. Перешифровано копий — 4. Создана новая ручная копия.",
      "Шифрование включено",
    ],
    [
      "Отключить шифрование",
      { current: "old" },
      {},
      "Шифрование отключено. Перед отключением сохранена копия с прежним паролем.",
      "Шифрование выключено",
    ],
  ])("%s with %j: the success text", async (opener, values, { rotate }, text, state) => {
    let encrypted = true;
    const panel = await open({
      info: () => info({ encrypted }),
      changePassword: 4,
      disableEncryption: () => {
        encrypted = false;
        return null;
      },
    });
    await click(button(panel.dialog, opener));
    expect(heading(panel.container)).toBe(opener);
    const form = panel.dialog.querySelector("form.vaultForm");
    expect(document.activeElement).toBe(form.querySelector("[name=current]"));
    for (const [name, value] of Object.entries(values)) typed(form.querySelector(`[name=${name}]`), value);
    if (rotate) await click(form.querySelector("[name=rotate]"));
    await submit(form);
    await settle();
    expect(panel.dialog.querySelector(".success").textContent).toBe(text);
    expect(panel.dialog.textContent).toContain(state);
    expect(panel.dialog.querySelector("form.vaultForm [name=current]")).toBeNull();
  });

  test("password change progress: listened to while the form is open, shown while busy, dropped after", async () => {
    const wait = gate();
    const panel = await open({
      info: info({ encrypted: true, backups: [entry("a"), entry("b"), entry("c")] }),
      changePassword: () => wait.promise,
    });
    expect(panel.listen).not.toHaveBeenCalled();
    await click(button(panel.dialog, "Сменить пароль"));
    await settle();
    expect(panel.listen).toHaveBeenCalledWith("backup-progress", expect.any(Function));
    const form = panel.dialog.querySelector("form.vaultForm");
    typed(form.querySelector("[name=current]"), "old");
    typed(form.querySelector("[name=password]"), "0123456789");
    typed(form.querySelector("[name=again]"), "0123456789");
    await click(form.querySelector("[name=rotate]"));
    await submit(form);
    expect(panel.dialog.querySelector("form.vaultForm").closest("[hidden]")).not.toBeNull();
    expect(panel.dialog.textContent).toContain("Работа с хранилищем…");
    await step(() => panel.listeners["backup-progress"]({ event: "backup-progress", payload: [1, 3] }));
    const status = panel.dialog.querySelector(".copyRotation[role=status]");
    expect(status.textContent).toContain("Проверено копий — 1 из 3");
    const bar = status.querySelector("progress");
    expect([bar.getAttribute("aria-label"), bar.value, bar.max]).toEqual(["Обработка копий", 1, 3]);
    await step(() => panel.listeners["backup-progress"]({ event: "backup-progress", payload: [3, 3] }));
    expect(panel.dialog.querySelector(".copyRotation[role=status]").textContent).toContain("Завершаем смену пароля…");
    await step(() => wait.resolve(3));
    await settle();
    expect(panel.dialog.querySelector(".copyRotation[role=status]")).toBeNull();
    expect(panel.listeners["backup-progress"]).toBeUndefined();
    expect(panel.dialog.querySelector(".success").textContent).toBe(
      "Пароль изменён. Перешифровано копий — 3. Создана новая ручная копия.",
    );
  });

  test("a refused change keeps the form with the panel's error and empty fields; back closes it", async () => {
    const panel = await open({
      info: info({ encrypted: true }),
      changePassword: new Error("Неверный пароль хранилища"),
    });
    await click(button(panel.dialog, "Сменить пароль"));
    const form = panel.dialog.querySelector("form.vaultForm");
    typed(form.querySelector("[name=current]"), "bad");
    typed(form.querySelector("[name=password]"), "0123456789");
    typed(form.querySelector("[name=again]"), "0123456789");
    await submit(form);
    await settle();
    expect(panel.dialog.querySelector("[role=alert].notice").textContent).toBe("Неверный пароль хранилища");
    expect(panel.dialog.querySelector("form.vaultForm")).toBe(form);
    expect(form.closest("[hidden]")).toBeNull();
    expect([...form.querySelectorAll("input[type=password]")].every((i) => i.value === "")).toBe(true);
    await click(byText(form, "button", "Отмена"));
    expect(heading(panel.container)).toBe("Данные и копии");
    expect(panel.dialog.querySelector("[role=alert]")).toBeNull();
  });
});

describe("the mode switch", () => {
  test.each([
    [false, "Перейти в Portable?", true],
    [true, "Перейти в обычный режим?", false],
  ])("portable %s: %s, and onLoad gets the opposite flag", async (portable, title, flag) => {
    const loaded = { boards: [1] };
    const panel = await open({ info: info({ portable }), switch: loaded });
    await click(button(panel.dialog, "Сменить режим"));
    expect(heading(panel.container)).toBe(title);
    expect(panel.dialog.textContent).toContain("/opt/sorvik/SorvikData");
    await click(button(panel.dialog, "Скопировать и перейти"));
    await settle();
    expect(panel.requests.at(-1)).toEqual({ type: "switch", existing: false, copy: true });
    expect(panel.onLoad).toHaveBeenCalledWith(loaded, flag);
  });

  test("a refused switch goes back to the main screen with the error", async () => {
    const panel = await open({
      switch: new Error("Не удалось переключить режим. Проверьте права на папку программы."),
    });
    await click(button(panel.dialog, "Сменить режим"));
    await click(button(panel.dialog, "Скопировать и перейти"));
    await settle();
    expect(panel.dialog.querySelector("[role=alert]").textContent).toBe(
      "Не удалось переключить режим. Проверьте права на папку программы.",
    );
    expect(heading(panel.container)).toBe("Данные и копии");
    expect(panel.onLoad).not.toHaveBeenCalled();
  });
});
