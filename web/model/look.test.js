import { expect, test } from "vitest";
import { ACCENTS, BOARD_SYMBOLS, THEMES, boardSymbol, isLightTheme, labelColor, lookOf } from "./look.js";

test.each([
  ["own colour", { name: "Звук", color: "#123456" }, "#123456"],
  ["preset", { name: "Звук", color: "" }, "var(--green)"],
  ["preset in another case", { name: "звук", color: "" }, "var(--lav)"],
  ["unknown name", { name: "Прочее", color: "" }, "var(--lav)"],
  ["a name like an object key", { name: "constructor", color: "" }, "var(--lav)"],
])("labelColor: %s", (_, label, expected) => expect(labelColor(label)).toBe(expected));

test("the gallery, the accents and the symbols in their order", () => {
  expect(THEMES.map((t) => t.id)).toEqual(["dark", "ocean", "pine", "plum", "light", "linen", "mist"]);
  expect(THEMES.filter((t) => t.light).map((t) => t.id)).toEqual(["light", "linen", "mist"]);
  expect(ACCENTS).toEqual(["#8062ee", "#3574da", "#09876e", "#bd4782"]);
  expect(BOARD_SYMBOLS).toHaveLength(36);
  expect(BOARD_SYMBOLS.at(-1)).toEqual(["trophy", "Кубок"]);
});

test.each([
  ["a known symbol", "rocket", "rocket"],
  ["an unknown one", "spaceship", "board"],
  ["none", undefined, "board"],
])("boardSymbol of %s", (_, symbol, expected) => expect(boardSymbol(symbol)).toBe(expected));

test.each([
  [
    { theme: "linen", light: true, key: "#3574da" },
    { theme: "linen", key: "#3574da" },
  ],
  [
    { theme: "sepia", light: true, key: "#8062ee" },
    { theme: "light", key: "#8062ee" },
  ],
  [
    { light: false, key: "#8062ee" },
    { theme: "dark", key: "#8062ee" },
  ],
])("lookOf %#", (design, expected) => {
  expect(lookOf(design)).toEqual(expected);
  expect(isLightTheme(lookOf(design).theme)).toBe(expected.theme === "light" || expected.theme === "linen");
});
