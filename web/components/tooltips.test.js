// @vitest-environment happy-dom
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { installTooltips } from "./tooltips.js";

let remove;
beforeEach(() => {
  vi.useFakeTimers();
  document.body.innerHTML =
    '<dialog open><button type="button" title="Закрыть">✕</button></dialog><p title="Импорт и экспорт">Файлы</p>';
  // happy-dom lays nothing out: every element counts as drawn.
  vi.spyOn(Element.prototype, "getClientRects").mockReturnValue([{ width: 10, height: 10 }]);
  remove = installTooltips(document);
});
afterEach(() => {
  remove();
  document.body.innerHTML = "";
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const tip = () => document.querySelector(".sorvikTip");
const hover = (el) => el.dispatchEvent(new PointerEvent("pointerover", { bubbles: true }));

test("a title shows after a pause under the pointer and marks its element", () => {
  const button = document.querySelector("button");
  hover(button);
  expect(tip().hidden).toBe(true);
  vi.advanceTimersByTime(700);
  expect(tip().hidden).toBe(false);
  expect(tip().textContent).toBe("Закрыть");
  expect(tip().getAttribute("role")).toBe("tooltip");
  expect(button.hasAttribute("data-tip-anchor")).toBe(true);
});

test.each([
  ["its dialog is removed while the pointer stays", (button) => button.closest("dialog").remove()],
  ["its element loses its title", (button) => button.removeAttribute("title")],
  ["its element is made inert", (button) => button.closest("dialog").setAttribute("inert", "")],
  ["a key is pressed", () => document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }))],
  ["the pointer is pressed", () => document.dispatchEvent(new PointerEvent("pointerdown"))],
  ["its dialog closes", (button) => button.closest("dialog").dispatchEvent(new Event("close"))],
])("the tooltip goes when %s", (_, act) => {
  const button = document.querySelector("button");
  hover(button);
  vi.advanceTimersByTime(700);
  expect(tip().hidden).toBe(false);
  act(button);
  vi.advanceTimersByTime(200);
  expect(tip().hidden).toBe(true);
  expect(button.hasAttribute("data-tip-anchor")).toBe(false);
});

test("a tooltip that is still waiting never shows once its element is gone", () => {
  const button = document.querySelector("button");
  hover(button);
  button.closest("dialog").remove();
  vi.advanceTimersByTime(700);
  expect(tip().hidden).toBe(true);
});

test("moving to another titled element shows only that one", () => {
  hover(document.querySelector("button"));
  vi.advanceTimersByTime(700);
  hover(document.querySelector("p"));
  expect(tip().hidden).toBe(true);
  vi.advanceTimersByTime(700);
  expect(tip().textContent).toBe("Импорт и экспорт");
  expect(document.querySelectorAll("[data-tip-anchor]").length).toBe(1);
});

test("a tooltip that would cover a field's shown reason goes above its element", () => {
  document.body.insertAdjacentHTML(
    "beforeend",
    '<span class="dateField"><button type="button" title="Открыть календарь">📅</button></span><span role="alert">Такой даты не существует.</span>',
  );
  const button = document.querySelector('[title="Открыть календарь"]');
  const alert = document.querySelector("[role=alert]");
  const box = (x, y, w, h) => ({ x, y, left: x, top: y, width: w, height: h, right: x + w, bottom: y + h });
  vi.spyOn(document.documentElement, "clientWidth", "get").mockReturnValue(1200);
  vi.spyOn(document.documentElement, "clientHeight", "get").mockReturnValue(800);
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function rect() {
    if (this === button) return box(100, 200, 30, 30);
    if (this === alert) return box(60, 236, 200, 16);
    if (this.classList?.contains("sorvikTip")) return box(0, 0, 120, 20);
    return box(0, 0, 0, 0);
  });
  hover(button);
  vi.advanceTimersByTime(700);
  expect(tip().hidden).toBe(false);
  expect(parseFloat(tip().style.top)).toBeLessThan(200);
});
