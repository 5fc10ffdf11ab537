// @vitest-environment happy-dom
import { afterEach, describe, expect, test } from "vitest";
import { installValidation, problemText } from "./validation.js";

let remove = () => {};
afterEach(() => {
  remove();
  document.body.innerHTML = "";
});

describe("the page's own validation", () => {
  test.each([
    [{ valueMissing: true }, {}, "Заполните это поле."],
    [{ rangeUnderflow: true }, { min: "1" }, "Значение должно быть не меньше 1."],
    [{ rangeOverflow: true }, { max: "365" }, "Значение должно быть не больше 365."],
    [{ badInput: true }, {}, "Введите число."],
    [{ tooLong: true }, { maxLength: 90 }, "Слишком длинный текст: не больше 90 знаков."],
  ])("%o reads in Russian", (validity, props, text) => {
    expect(problemText({ validity, ...props })).toBe(text);
  });

  test("a refused form keeps the engine's bubble away and says why under the first field", () => {
    remove = installValidation(document);
    document.body.innerHTML = `<form><input name="a" required><input name="b" required></form>`;
    const [a, b] = document.querySelectorAll("input");
    const events = [a, b].map((el) => {
      const event = new Event("invalid", { cancelable: true });
      el.dispatchEvent(event);
      return event;
    });
    expect(events.map((e) => e.defaultPrevented)).toEqual([true, true]);
    const said = document.querySelectorAll(".sorvikProblem");
    expect([...said].map((n) => n.textContent)).toEqual(["Заполните это поле."]);
    expect(said[0].getAttribute("role")).toBe("alert");
    expect(a.getAttribute("aria-invalid")).toBe("true");
    a.value = "x";
    a.dispatchEvent(new Event("input"));
    expect(document.querySelector(".sorvikProblem")).toBeNull();
    expect(a.hasAttribute("aria-invalid")).toBe(false);
  });
});
