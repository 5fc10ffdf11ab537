// @vitest-environment happy-dom
// The gate's main button for every kind of diary, busy or not.
import { afterEach, expect, test } from "vitest";
import DiaryGate from "./DiaryGate.jsx";
import { cleanup, render } from "../../components/testkit.jsx";

afterEach(cleanup);

const shelf = {
  version: 2,
  books: [
    { id: "open", name: "Открытый", vault: { salt: "" } },
    { id: "locked", name: "Тайный", vault: { salt: "c2FsdA==" } },
  ],
  legacy: { salt: "c2FsdA==" },
};
const names = shelf.books.map((b) => ({ id: b.id, name: b.name }));

test.each([
  ["open", false, "", "Открыть дневник"],
  ["open", true, "", "Подождите…"],
  ["open", false, "Не удалось открыть дневник.", "Открыть дневник"],
  ["locked", false, "", "Открыть дневник"],
  ["locked", true, "", "Подождите…"],
  ["legacy", false, "", "Открыть дневник"],
  ["new", false, "", "Создать дневник"],
  ["new", true, "", "Подождите…"],
])("diary %s, busy %s, message %j: the main button reads %s", async (selected, busy, message, label) => {
  await render(
    <DiaryGate
      shelf={shelf}
      selected={selected}
      names={names}
      busy={busy}
      message={message}
      pending={false}
      protect={false}
      setProtect={() => {}}
      visit={() => {}}
      submit={() => {}}
      dropDraft={() => {}}
    />,
  );
  const main = document.querySelectorAll("form.gateForm button[type=submit]");
  expect([...main].map((b) => [b.textContent, b.disabled])).toEqual([[label, busy]]);
});
