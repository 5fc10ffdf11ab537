// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from "vitest";
import StorageSwitch, { switchTitle } from "./StorageSwitch.jsx";
import { byText, cleanup, click, render } from "../../components/testkit.jsx";
import { typed } from "./testkit.jsx";

afterEach(cleanup);

const SAME = "Новая база будет защищена тем же паролем.";
const OPEN =
  "В этой папке данные и копии не зашифрованы. Любой, кто получит доступ к файлам, сможет прочитать задачи, финансы и заметки.";
const PROTECT_FIRST = "Перед заменой откройте целевую базу и включите в ней шифрование.";
const HAS =
  "В этой папке уже есть база. Откройте её или замените всеми текущими данными, включая личные разделы. Перед заменой Sorvik сохранит копии обеих баз.";
const COPIES = "Sorvik скопирует все данные, включая личные разделы, в новую папку. Исходная база останется на месте.";
const NOTE =
  "Режим изменится сразу. Дальнейшие изменения и новые копии сохранятся только в выбранной папке. История копий останется в исходной папке. Перезапустите Sorvik, чтобы встроенный веб-просмотр тоже перешёл в выбранный режим.";

async function mount(fields) {
  const run = vi.fn();
  const back = vi.fn();
  const info = {
    portable: false,
    encrypted: false,
    otherFolder: "/opt/sorvik/SorvikData",
    otherExists: false,
    otherEncrypted: false,
    ...fields,
  };
  const view = await render(<StorageSwitch info={info} run={run} back={back} />);
  const buttons = () =>
    [...view.container.querySelectorAll("button")].map((b) => [b.textContent, b.className, b.disabled]);
  return { ...view, run, back, buttons };
}

test.each([
  [false, "Перейти в Portable?"],
  [true, "Перейти в обычный режим?"],
])("portable %s: %s", (portable, title) => {
  expect(switchTitle(portable)).toBe(title);
});

test.each([
  // other empty, current encrypted
  [
    { encrypted: true },
    [SAME, COPIES, NOTE],
    [OPEN, PROTECT_FIRST, HAS],
    [
      ["Отмена", "", false],
      ["Скопировать и перейти", "primary", false],
    ],
  ],
  // other empty, current plain
  [
    {},
    [OPEN, COPIES, NOTE],
    [SAME, PROTECT_FIRST, HAS],
    [
      ["Отмена", "", false],
      ["Скопировать и перейти", "primary", false],
    ],
  ],
  // other plain database, current encrypted: replacing is not offered
  [
    { encrypted: true, otherExists: true },
    [OPEN, PROTECT_FIRST, HAS],
    [SAME, COPIES],
    [
      ["Отмена", "", false],
      ["Открыть имеющиеся", "primary", false],
      ["Заменить текущими", "danger", true],
    ],
  ],
  // other plain database, current plain
  [
    { otherExists: true },
    [OPEN, HAS],
    [PROTECT_FIRST, SAME],
    [
      ["Отмена", "", false],
      ["Открыть имеющиеся", "primary", false],
      ["Заменить текущими", "danger", false],
    ],
  ],
  // other encrypted database
  [
    { encrypted: true, otherExists: true, otherEncrypted: true },
    [HAS],
    [OPEN, SAME, PROTECT_FIRST],
    [
      ["Отмена", "", false],
      ["Открыть имеющиеся", "primary", false],
      ["Заменить текущими", "danger", false],
    ],
  ],
])("%j: texts and buttons", async (fields, shown, hidden, buttons) => {
  const view = await mount(fields);
  const texts = [...view.container.querySelectorAll("p")].map((p) => p.textContent);
  expect(texts[0]).toBe("/opt/sorvik/SorvikData");
  for (const text of shown) expect(texts).toContain(text);
  for (const text of hidden) expect(texts).not.toContain(text);
  expect(view.buttons()).toEqual(buttons);
  expect(view.container.querySelector("input[type=password]") !== null).toBe(!!fields.otherEncrypted);
});

test("the target password is required for both requests, read when pressed and emptied", async () => {
  const view = await mount({ encrypted: true, otherExists: true, otherEncrypted: true });
  const field = view.container.querySelector("input[type=password]");
  expect([
    field.required,
    field.autocomplete,
    field.placeholder,
    view.container.querySelector("label span").textContent,
  ]).toEqual([true, "off", "Пароль целевой базы", "Пароль целевой базы"]);
  await click(byText(view.container, "button", "Открыть имеющиеся"));
  expect(view.run).not.toHaveBeenCalled();
  typed(field, "target secret");
  await click(byText(view.container, "button", "Открыть имеющиеся"));
  expect(view.run).toHaveBeenLastCalledWith({ type: "switch", existing: true, copy: false, password: "target secret" });
  expect(field.value).toBe("");
  typed(field, "again");
  await click(byText(view.container, "button", "Заменить текущими"));
  expect(view.run).toHaveBeenLastCalledWith({ type: "switch", existing: true, copy: true, password: "again" });
});

test("without the field no password is sent; Отмена goes back", async () => {
  const view = await mount({ otherExists: true });
  await click(byText(view.container, "button", "Заменить текущими"));
  expect(view.run).toHaveBeenLastCalledWith({ type: "switch", existing: true, copy: true });
  await click(byText(view.container, "button", "Отмена"));
  expect(view.back).toHaveBeenCalled();
});
