// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";
import { act } from "react";
import StoragePasswordForm, {
  CURRENT,
  MISMATCH,
  SAME,
  SHORT,
  copyPasswords,
  passwordProblem,
} from "./StoragePasswordForm.jsx";
import { byText, cleanup, click, render } from "../../components/testkit.jsx";
import { submit, typed } from "./testkit.jsx";

afterEach(cleanup);

const copies = (n) =>
  Array.from({ length: n }, (_, i) => ({ name: "c" + i, kind: "auto", at: 0, size: 1, encrypted: true }));
const field = (root, name) => root.querySelector(`input[name="${name}"]`);
const fields = (root, name) => [...root.querySelectorAll(`input[name="${name}"]`)];

async function mount(mode, backups = [], cancel) {
  const sent = vi.fn();
  const view = await render(<StoragePasswordForm mode={mode} backups={backups} submit={sent} cancel={cancel} />);
  return { ...view, sent, form: view.container.querySelector("form") };
}

function fill(root, values) {
  for (const [name, value] of Object.entries(values)) typed(field(root, name), value);
}

describe("the rules", () => {
  const TEN_EMOJI = "😀".repeat(10);
  test.each([
    ["protect", "", "  abcdefghi  ", "  abcdefghi  ", SHORT],
    ["protect", "", "abcdefghi", "abcdefghi", SHORT],
    ["protect", "", TEN_EMOJI, TEN_EMOJI, ""],
    ["protect", "", "😀".repeat(9), "😀".repeat(9), SHORT],
    ["protect", "", "0123456789", "0123456788", MISMATCH],
    ["protect", "", " 0123456789 ", " 0123456789 ", ""],
    ["changePassword", "0123456789", "0123456789", "0123456789", SAME],
    ["changePassword", "old", "short", "other", SHORT],
    ["changePassword", "old", "0123456789", "0123456789x", MISMATCH],
    ["changePassword", "old", "0123456789", "0123456789", ""],
    ["disableEncryption", "x", "", "", ""],
    ["disableEncryption", "", "", "", CURRENT],
    ["changePassword", "", "0123456789", "0123456789", CURRENT],
  ])("%s current %j new %j again %j: %j", (mode, current, password, again, problem) => {
    expect(passwordProblem(mode, current, password, again)).toBe(problem);
  });

  test.each([
    [["a", "b", "a", "", "cur", "c"], "cur", ["a", "b", "c"]],
    [["cur", "cur"], "cur", []],
    [[], "cur", []],
  ])("previous %j without %j: %j", (typedList, current, wanted) =>
    expect(copyPasswords(typedList, current)).toEqual(wanted),
  );
});

describe("the form", () => {
  test.each([
    [
      "protect",
      [
        "Пароль понадобится при каждом запуске, в том числе в Portable. Восстановить забытый пароль нельзя. Старые копии останутся без изменений. Открывайте обновлённую базу в Sorvik 1.2.0 или новее.",
      ],
      ["Пароль хранилища", "Повторите пароль"],
      "Зашифровать базу и создать копию",
      "primary",
    ],
    [
      "changePassword",
      ["Новый пароль защитит базу и новые копии. Восстановить забытый пароль нельзя."],
      ["Текущий пароль", "Новый пароль", "Повторите пароль"],
      "Сменить пароль",
      "primary",
    ],
    [
      "disableEncryption",
      [
        "База и будущие копии будут доступны без пароля всем, кто может прочитать эти файлы. Отдельные коды дневников продолжат действовать.",
        "Перед отключением Sorvik создаст защищённую копию. Сохраните прежний пароль для неё и других зашифрованных копий.",
      ],
      ["Текущий пароль"],
      "Отключить шифрование",
      "danger",
    ],
  ])("%s: texts, fields and the submit button", async (mode, texts, labels, submitLabel, style) => {
    const { container, form } = await mount(mode, [], () => {});
    expect(form.className).toBe("vaultForm");
    expect(form.getAttribute("autocomplete")).toBe("off");
    expect([...container.querySelectorAll("p")].map((p) => p.textContent)).toEqual(texts);
    expect([...container.querySelectorAll("label span")].map((s) => s.textContent)).toEqual(labels);
    const button = container.querySelector("button[type=submit]");
    expect(button.textContent).toBe(submitLabel);
    expect(button.className).toBe(style);
    expect(byText(container, "button", "Отмена")).not.toBeNull();
    const password = field(container, "password");
    if (password) {
      expect(password.placeholder).toBe("Не менее 10 символов");
      expect([password.required, password.minLength, password.maxLength, password.autocomplete]).toEqual([
        true,
        10,
        256,
        "new-password",
      ]);
      expect([field(container, "again").required, field(container, "again").maxLength]).toEqual([true, 256]);
    }
    const current = field(container, "current");
    if (current)
      expect([current.required, current.maxLength, current.autocomplete]).toEqual([true, 256, "current-password"]);
  });

  test("without cancel there is no Отмена", async () => {
    const { container } = await mount("protect");
    expect(byText(container, "button", "Отмена")).toBeNull();
  });

  test("a broken rule is shown and nothing is sent; the fields keep what was typed", async () => {
    const { container, form, sent } = await mount("protect");
    fill(container, { password: "  abcdefghi  ", again: "  abcdefghi  " });
    await submit(form);
    expect(container.querySelector("[role=alert]").textContent).toBe(SHORT);
    expect(container.querySelector("[role=alert]").className).toBe("danger");
    // Not the engine's own English bubble first.
    expect(form.noValidate).toBe(true);
    expect(sent).not.toHaveBeenCalled();
    expect(field(container, "password").value).toBe("  abcdefghi  ");
  });

  test.each([
    ["protect", { password: " 0123456789 ", again: " 0123456789 " }, { type: "protect", password: " 0123456789 " }],
    ["disableEncryption", { current: "old secret" }, { type: "disableEncryption", current: "old secret" }],
    [
      "changePassword",
      { current: "old", password: "0123456789", again: "0123456789" },
      { type: "changePassword", current: "old", password: "0123456789" },
    ],
  ])("%s sends the request as typed and empties every password field first", async (mode, values, request) => {
    const { container, form, sent } = await mount(mode, copies(2));
    fill(container, values);
    let seen = null;
    sent.mockImplementation(() => {
      seen = [...container.querySelectorAll("input[type=password]")].map((input) => input.value);
    });
    await submit(form);
    expect(sent).toHaveBeenCalledWith(request);
    expect(seen.every((value) => value === "")).toBe(true);
    expect(container.querySelector("[role=alert]")).toBeNull();
  });

  test("re-encryption: the copies box, at most one field per copy, distinct earlier passwords without the current", async () => {
    const { container, form, sent } = await mount("changePassword", copies(3), () => {});
    const box = container.querySelector(".copyRotation");
    expect(box.querySelector("label span").textContent).toBe("Перешифровать все резервные копии (3)");
    expect(box.textContent).toContain("Старые копии останутся как есть. Сохраните пароли для их открытия.");
    await click(box.querySelector("input[type=checkbox]"));
    expect(box.textContent).toContain(
      "Sorvik защитит новым паролем все копии этого профиля, включая копии без пароля. На диске понадобится место для всех копий и двух файлов базы.",
    );
    expect(box.textContent).toContain(
      "Если у копий были другие пароли, добавьте каждый один раз. Если хотя бы одну копию не удастся открыть, пароль базы и копий не изменится.",
    );
    for (let i = 0; i < 3; i += 1) await click(byText(box, "button", "Добавить прежний пароль"));
    expect(byText(box, "button", "Добавить прежний пароль")).toBeNull();
    const previous = fields(container, "previous");
    expect(previous).toHaveLength(3);
    expect(document.activeElement).toBe(previous[2]);
    expect([...box.querySelectorAll("label span")].slice(1).map((s) => s.textContent)).toEqual([
      "Прежний пароль копий 1",
      "Прежний пароль копий 2",
      "Прежний пароль копий 3",
    ]);
    expect(previous[0].autocomplete).toBe("off");
    fill(container, { current: "current-one", password: "0123456789", again: "0123456789" });
    typed(previous[0], "older");
    typed(previous[1], "current-one");
    typed(previous[2], "older");
    await submit(form);
    expect(sent).toHaveBeenCalledWith({
      type: "changePassword",
      current: "current-one",
      password: "0123456789",
      copies: ["older"],
    });
    expect(fields(container, "previous").every((input) => input.value === "")).toBe(true);
    // A refused request keeps the check box and the fields, emptied.
    expect(box.querySelector("input[type=checkbox]").checked).toBe(true);
    expect(fields(container, "previous")).toHaveLength(3);
  });

  test("re-encryption with no earlier passwords sends an empty list; no copies, no box", async () => {
    const one = await mount("changePassword", copies(1));
    await click(one.container.querySelector(".copyRotation input[type=checkbox]"));
    fill(one.container, { current: "a", password: "0123456789", again: "0123456789" });
    await submit(one.form);
    expect(one.sent).toHaveBeenCalledWith({ type: "changePassword", current: "a", password: "0123456789", copies: [] });
    await cleanup();
    const none = await mount("changePassword", []);
    expect(none.container.querySelector(".copyRotation")).toBeNull();
  });
  test("a mismatch goes once the second field matches, and not before", async () => {
    const { container, form } = await mount("protect");
    fill(container, { password: "0123456789", again: "012345678" });
    await submit(form);
    const alert = () => container.querySelector("[role=alert]")?.textContent ?? "";
    expect(alert()).toBe(MISMATCH);
    const again = field(container, "again");
    const type = (value) =>
      act(async () => {
        again.value = value;
        again.dispatchEvent(new Event("input", { bubbles: true }));
      });
    await type("01234567");
    expect(alert()).toBe(MISMATCH);
    await type("0123456789");
    expect(alert()).toBe("");
  });
});
