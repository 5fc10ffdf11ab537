// @vitest-environment happy-dom
// The diary section with the real vault: creating, unlocking, locking with an unfinished entry,
// the draft found again, a failed locking save kept for a retry, and the editor holding the user.
import { afterEach, describe, expect, test, vi } from "vitest";
import { act, useState } from "react";
import DiaryPage from "./DiaryPage.jsx";
import { byText, cleanup, click, render, settle, until } from "../../components/testkit.jsx";
import { ConfirmHost } from "../../components/confirm.jsx";
import { createDiary, DIARY_TEXTS, openSlot } from "../../model/diaryVault.js";
import { inPage } from "../page.testkit.jsx";
import { createHolds } from "../../components/holds.js";

afterEach(async () => {
  await cleanup();
  Object.defineProperty(document, "hidden", { value: false, configurable: true });
});

const CODE = "код-1234";

function typeInto(element, value) {
  const proto =
    element.tagName === "TEXTAREA"
      ? HTMLTextAreaElement.prototype
      : element.tagName === "SELECT"
        ? HTMLSelectElement.prototype
        : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, "value").set.call(element, value);
  element.dispatchEvent(new Event(element.tagName === "SELECT" ? "change" : "input", { bubbles: true }));
}

const submitForm = (form) =>
  act(async () => form.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })));

async function protectedShelf(name) {
  const made = await createDiary(CODE, name);
  const slot = { id: made.contents.journals[0].id, vault: made.vault };
  return { version: 2, books: [slot] };
}

// The section inside a stand-in main window that keeps the workspace and confirms saves.
// `notify` hears whether the window holds a diary draft, as the main window's notice does.
function mount(diary, { failSave, notify = vi.fn() } = {}) {
  const holds = createHolds((h) => notify(h.any("draft")));
  const saves = [];
  const listeners = {};
  const listen = vi.fn(async (name, fn) => {
    listeners[name] = fn;
    return () => delete listeners[name];
  });
  let setShown;
  let setNow;
  function Window() {
    const [ws, setWs] = useState({ personal: { diary }, reminders: [] });
    const [shown, show] = useState(true);
    const [now, changeNow] = useState("2025-03-30T10:00");
    setShown = show;
    setNow = changeNow;
    const save = async (next) => {
      saves.push(next);
      if (failSave?.()) throw new Error("Диск недоступен");
      setWs(next);
    };
    const page = inPage(<DiaryPage desktop listen={listen} fetchAttachment={async () => ""} />, {
      workspace: ws,
      save,
      holds,
      now,
    });
    return (
      <>
        {shown ? page : null}
        <ConfirmHost />
      </>
    );
  }
  // What the diary keeps in the window.
  const kept = () => holds.of("diary").get();
  return {
    view: render(<Window />),
    saves,
    listeners,
    kept,
    at: (now) => act(async () => setNow(now)),
    remount: async () => {
      await act(async () => setShown(false));
      await act(async () => setShown(true));
    },
  };
}

const text = () => document.getElementById("mk").textContent;
const button = (label) => byText(document, "button", label);
const waitText = (t) => until(() => text().includes(t), t);

async function unlock(code) {
  await until(() => document.querySelector("form.gateForm input[name=secret]"), "the code field");
  typeInto(document.querySelector("form.gateForm input[name=secret]"), code);
  await submitForm(document.querySelector("form.gateForm"));
  await until(() => !text().includes("Подождите…"), "the unlock", 10000);
  await settle();
}

async function writeEntry(words) {
  await click(button("Новая запись"));
  const area = await until(() => document.querySelector("dialog.diaryEditor textarea"), "the editor");
  await act(async () => typeInto(area, words));
}

describe("the diary section", () => {
  test("a new diary without a code is created, written to the store and open at once", async () => {
    const m = mount({ version: 2, books: [] });
    await m.view;
    await waitText("Новый дневник");
    expect(document.querySelector("input[name=name]").value).toBe("Мой дневник");
    typeInto(document.querySelector("input[name=name]"), "Путевой");
    await submitForm(document.querySelector("form.gateForm"));
    await until(() => button("Новая запись"), "the journal");
    const shelf = m.saves[0].personal.diary;
    expect(shelf.books).toHaveLength(1);
    expect(shelf.books[0]).toMatchObject({ name: "Путевой", vault: { salt: "" } });
    expect(text()).toContain("Без PIN-кода");
  });

  test("an open journal left open past midnight shows the new month with its today", async () => {
    const m = mount({ version: 2, books: [] });
    await m.view;
    await m.at("2025-03-31T23:59");
    await waitText("Новый дневник");
    await submitForm(document.querySelector("form.gateForm"));
    await until(() => button("Новая запись"), "the journal");
    const head = () => document.querySelector(".diaryCalendar .monthHead strong").textContent;
    const today = () => document.querySelector(".diaryCalendar [aria-current=date]")?.textContent;
    expect([head(), today()]).toEqual(["Март 2025", "31"]);
    await m.at("2025-04-01T00:00");
    expect([head(), today()]).toEqual(["Апрель 2025", "1"]);
    // A month the user chose stays.
    await click(document.querySelector(".diaryCalendar [aria-label='Предыдущий месяц']"));
    await m.at("2025-04-01T00:01");
    expect(head()).toBe("Март 2025");
  });

  test("a protected diary refuses a wrong code, opens with the right one, and locks when hidden, sealing the unfinished entry", async () => {
    const m = mount(await protectedShelf("Тайный"));
    await m.view;
    await waitText("Дневник закрыт");
    await unlock("не тот код");
    expect(text()).toContain(DIARY_TEXTS.unlock);
    await unlock(CODE);
    await until(() => button("Заблокировать"), "the open journal");
    expect(m.listeners["diary-lock"]).toBeTruthy();

    await writeEntry("незаконченная мысль");
    expect(m.kept().editing).toBe(true);
    expect(document.querySelector("dialog.diaryEditor").hasAttribute("data-unsaved")).toBe(true);
    Object.defineProperty(document, "hidden", { value: true, configurable: true });
    await act(async () => document.dispatchEvent(new Event("visibilitychange")));
    await waitText("Дневник закрыт");
    await until(() => m.saves.length === 1, "the locking save", 10000);
    expect(m.kept().editing).toBe(false);
    const slot = m.saves[0].personal.diary.books[0];
    expect(JSON.stringify(slot)).not.toContain("незаконченная");
    expect((await openSlot(slot, CODE)).contents.draft.text).toBe("незаконченная мысль");

    Object.defineProperty(document, "hidden", { value: false, configurable: true });
    await unlock(CODE);
    await waitText("Черновик после блокировки");
    expect(document.querySelector("dialog.diaryEditor textarea").value).toBe("незаконченная мысль");
  });

  test("the native lock event locks too; a diary without a code stays open", async () => {
    const m = mount(await protectedShelf("Тайный"));
    await m.view;
    await unlock(CODE);
    await until(() => m.listeners["diary-lock"], "the listener");
    await act(async () => m.listeners["diary-lock"]());
    await waitText("Дневник закрыт");

    await cleanup();
    const open = mount({ version: 2, books: [] });
    await open.view;
    await submitForm(document.querySelector("form.gateForm"));
    await until(() => button("Новая запись"), "the journal");
    Object.defineProperty(document, "hidden", { value: true, configurable: true });
    await act(async () => document.dispatchEvent(new Event("visibilitychange")));
    await settle();
    expect(button("Новая запись")).toBeTruthy();
    expect(button("Установить PIN-код")).toBeTruthy();
  });

  test("a failed locking save is kept for a retry: the gate asks again and the right code repeats that write", async () => {
    let failing = true;
    const notify = vi.fn();
    const m = mount(await protectedShelf("Тайный"), { failSave: () => failing, notify });
    await m.view;
    await unlock(CODE);
    await writeEntry("важное");
    await act(async () => m.listeners["diary-lock"]());
    await waitText("Не удалось сохранить черновик. Откройте дневник повторно.");
    expect(notify).toHaveBeenLastCalledWith(true);
    expect(m.kept().draft.id).toBe(m.saves[0].personal.diary.books[0].id);

    await m.remount();
    await waitText("Введите код ещё раз, чтобы сохранить черновик.");
    expect(document.querySelector(".gatePicker select").disabled).toBe(true);
    expect(button("Удалить черновик")).toBeTruthy();
    failing = false;
    await unlock(CODE);
    await waitText("Черновик после блокировки");
    expect(m.kept().draft).toBeUndefined();
    expect(notify).toHaveBeenLastCalledWith(false);
    expect(m.saves[m.saves.length - 1].personal.diary).toBe(m.saves[0].personal.diary);
  });

  test("closing the editor with unsaved text asks first; saving an entry stores it sealed", async () => {
    const m = mount({ version: 2, books: [] });
    await m.view;
    await submitForm(document.querySelector("form.gateForm"));
    await until(() => button("Новая запись"), "the journal");
    await writeEntry("день у моря");
    await click(button("Отмена"));
    await waitText("Закрыть без сохранения? Черновик будет удалён.");
    await click(button("Продолжить"));
    expect(m.kept().editing).toBe(true);
    await submitForm(document.querySelector("dialog.diaryEditor form"));
    await until(() => !document.querySelector("dialog.diaryEditor"), "the closed editor", 5000);
    expect(m.kept().editing).toBe(false);
    expect(text()).toContain("день у моря");
    const slot = m.saves[m.saves.length - 1].personal.diary.books[0];
    expect(JSON.stringify(slot)).not.toContain("моря");
    expect((await openSlot(slot, "")).contents.pages[0].text).toBe("день у моря");
  });

  test.each([
    [
      "changing the code leaves the diary locked, to be opened with the new code",
      false,
      "новый-код-9",
      "Дневник закрыт",
    ],
    ["removing the code leaves it open", true, "", "Установить PIN-код"],
  ])("%s", async (_, removing, next, after) => {
    const m = mount(await protectedShelf("Тайный"));
    await m.view;
    await unlock(CODE);
    await click(await until(() => document.querySelector('button[aria-label="Настройки дневника"]'), "the settings"));
    await click(await until(() => button("Изменить или снять PIN-код"), "the code button"));
    const dialog = await until(
      () => [...document.querySelectorAll("dialog.diaryDialog")].find((d) => d.textContent.includes("Текущий PIN-код")),
      "the code dialog",
    );
    typeInto(dialog.querySelector("input[name=current]"), CODE);
    if (removing) await click(byText(dialog, "label.check", "Снять защиту этого дневника").querySelector("input"));
    else {
      typeInto(dialog.querySelector("input[name=secret]"), next);
      typeInto(dialog.querySelector("input[name=again]"), next);
    }
    await submitForm(dialog.querySelector("form"));
    await waitText(after);
    const slot = m.saves[m.saves.length - 1].personal.diary.books[0];
    expect(slot.vault.salt === "").toBe(removing);
    if (removing) expect(slot.name).toBe("Тайный");
    else await expect(openSlot(slot, CODE)).rejects.toThrow(DIARY_TEXTS.unlock);
    expect((await openSlot(slot, next)).contents.journals[0].name).toBe("Тайный");
  });

  test("an unlock that finishes after the window was hidden selects the diary but leaves it locked", async () => {
    const m = mount(await protectedShelf("Тайный"));
    await m.view;
    await until(() => document.querySelector("form.gateForm input[name=secret]"), "the code field");
    typeInto(document.querySelector("form.gateForm input[name=secret]"), CODE);
    await submitForm(document.querySelector("form.gateForm"));
    Object.defineProperty(document, "hidden", { value: true, configurable: true });
    await until(() => !text().includes("Подождите…"), "the unlock", 10000);
    await settle();
    expect(text()).toContain("Дневник закрыт");
    expect(button("Заблокировать")).toBeNull();
  });

  test("with one minute of inactivity it locks within two seconds; a moving mouse keeps it open", async () => {
    const made = await createDiary(CODE, "Тайный");
    const { sealVault } = await import("../../model/diaryVault.js");
    const vault = await sealVault(made.vault, made.key, { ...made.contents, idle: 1 });
    let clock = Date.now();
    const now = vi.spyOn(Date, "now").mockImplementation(() => clock);
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    try {
      const m = mount({ version: 2, books: [{ id: made.contents.journals[0].id, vault }] });
      await m.view;
      await unlock(CODE);
      await until(() => button("Заблокировать"), "the open journal");
      for (let i = 0; i < 40; i += 1) {
        clock += 2000;
        window.dispatchEvent(new Event("pointermove"));
        await act(async () => vi.advanceTimersByTime(2000));
      }
      expect(button("Заблокировать")).toBeTruthy();
      clock += 58000;
      await act(async () => vi.advanceTimersByTime(2000));
      expect(button("Заблокировать")).toBeTruthy();
      clock += 2000;
      await act(async () => vi.advanceTimersByTime(2000));
      expect(text()).toContain("Дневник закрыт");
    } finally {
      vi.useRealTimers();
      now.mockRestore();
    }
  });

  test("an entry moves to a protected diary with that diary's code, and the target opens", async () => {
    const open = await createDiary(undefined, "Открытый");
    const locked = await protectedShelf("Тайный");
    const shelf = {
      version: 2,
      books: [{ id: open.contents.journals[0].id, name: "Открытый", vault: open.vault }, locked.books[0]],
    };
    const m = mount(shelf);
    await m.view;
    await until(() => button("Новая запись"), "the open diary");
    await writeEntry("переезд");
    const editor = document.querySelector("dialog.diaryEditor");
    const target = [...editor.querySelectorAll("label.field")]
      .find((l) => l.textContent.startsWith("Дневник записи"))
      .querySelector("select");
    await act(async () => typeInto(target, locked.books[0].id));
    const code = await until(
      () =>
        [...editor.querySelectorAll("label.field")].find((l) => l.textContent.startsWith("PIN-код для переноса в «")),
      "the target's code",
    );
    expect(code.querySelector("span").textContent).toBe("PIN-код для переноса в «Дневник 2»");
    await act(async () => typeInto(code.querySelector("input"), CODE));
    await submitForm(editor.querySelector("form"));
    await until(() => button("Заблокировать"), "the target open", 10000);
    const books = m.saves[m.saves.length - 1].personal.diary.books;
    expect((await openSlot(books[0], "")).contents.pages).toEqual([]);
    const moved = (await openSlot(books[1], CODE)).contents.pages;
    expect(moved.map((p) => [p.text, p.book])).toEqual([["переезд", books[1].id]]);
    expect(text()).toContain("переезд");
  });

  test("the editor's preview renders the notes' markdown: checked links, pictures as names, named check boxes", async () => {
    const m = mount({ version: 2, books: [] });
    await m.view;
    await waitText("Новый дневник");
    await submitForm(document.querySelector("form.gateForm"));
    await until(() => button("Новая запись"), "the journal");
    const source =
      "# Итог\n\n- [ ] купить хлеб\n- [X] позвонить\n\n" +
      "<b>жирно</b> [ftp](ftp://example.org/x) [сайт](https://example.org/) ![pic](https://example.org/a.png)";
    await writeEntry(source);
    await click(button("Предпросмотр"));
    const preview = await until(() => document.querySelector("dialog.diaryEditor .diaryPreview"), "the preview");
    const boxes = [...preview.querySelectorAll("input[type=checkbox]")];
    expect(boxes.map((b) => [b.dataset.line, b.checked, b.getAttribute("aria-label")])).toEqual([
      ["2", false, "Пункт списка"],
      ["3", true, "Пункт списка"],
    ]);
    expect(
      [...preview.querySelectorAll("a")].map((a) => [a.textContent, a.getAttribute("href"), a.rel, a.target]),
    ).toEqual([["сайт", "https://example.org/", "noopener noreferrer", "_blank"]]);
    expect(preview.querySelector("img, b")).toBeNull();
    expect(preview.querySelector(".missingImage").textContent).toBe("[pic]");
    expect(preview.textContent).toContain("<b>жирно</b> [ftp](ftp://example.org/x) сайт [pic]");
    expect(preview.textContent).not.toContain("!");
    await click(boxes[1]);
    await click(button("Редактировать"));
    expect(document.querySelector("dialog.diaryEditor textarea").value).toBe(source.replace("[X]", "[ ]"));
  });

  test("an older vault with a shared code moves into a slot of its own with that code and opens", async () => {
    const legacy = (await createDiary(CODE, "Старый")).vault;
    const m = mount(legacy);
    await m.view;
    await waitText("Переход на отдельные коды");
    await unlock(CODE);
    await until(() => button("Заблокировать"), "the migrated diary");
    const shelf = m.saves[0].personal.diary;
    expect([shelf.version, "legacy" in shelf, shelf.books.length]).toEqual([2, false, 1]);
    expect(shelf.books[0].vault).toEqual(legacy);
    expect(text()).toContain("Старый");
  });
});
