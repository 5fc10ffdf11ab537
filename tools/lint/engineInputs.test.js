// The lint refuses the engine's own date and time inputs in the pages, however the type is
// written, and lets DateField and other inputs through.
import { ESLint } from "eslint";
import { expect, test } from "vitest";

const eslint = new ESLint({ cwd: new URL("../..", import.meta.url).pathname });
const refusals = async (code) => {
  const [result] = await eslint.lintText(code, { filePath: "web/sections/planted.jsx" });
  return result.messages.filter((m) => m.ruleId === "no-restricted-syntax").length;
};

test.each([
  ['<input type="date" />', 1],
  ['<input name="t" type="time" value={t} />', 1],
  ['<input type={"datetime-local"} />', 1],
  ["<input type={`month`} />", 1],
  ['<DateField type="date" label="Срок" />', 0],
  ['<input type="text" inputMode="numeric" />', 0],
  ['<input type="number" />', 0],
])("%s: %i refusal(s)", async (element, count) => {
  expect(await refusals(`const DateField = () => null;\nexport const Planted = ({ t }) => ${element};\n`)).toBe(count);
});
