import { expect, test } from "vitest";
import { errorText } from "./errors.js";

test.each([
  ["a refusal from the native side", "Нет доступа", "Нет доступа"],
  ["an Error", new Error("Файл не найден"), "Файл не найден"],
  ["an object with a text message", { message: "Сбой" }, "Сбой"],
  ["a message that is no text", { message: 5 }, "[object Object]"],
  ["nothing", undefined, "undefined"],
  ["null", null, "null"],
])("%s", (_, error, text) => {
  expect(errorText(error)).toBe(text);
});
