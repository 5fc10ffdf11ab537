import { expect, test } from "vitest";
import { entryLabel, searchEntries, withoutPictures } from "./entries.js";

const entries = [
  { id: "1", text: "Купить ёлку ![фото](attachment:ab-12)", files: [{ name: "чек.pdf" }] },
  { id: "2", title: "План", text: "ремонт кухни", files: [] },
  { id: "3", text: "елка удалена", files: [], deleted: true },
];

test("every word must be found in the title, text or file names; deleted entries only when asked", () => {
  expect(searchEntries(entries, "елку чек").map((e) => e.id)).toEqual(["1"]);
  expect(searchEntries(entries, "план кухни").map((e) => e.id)).toEqual(["2"]);
  expect(searchEntries(entries, "").map((e) => e.id)).toEqual(["1", "2"]);
  expect(searchEntries(entries, "елка", true).map((e) => e.id)).toEqual(["3"]);
});

test("picture references are left out of the shown text", () => {
  expect(withoutPictures(entries[0].text)).toBe("Купить ёлку");
  expect(entryLabel({ text: "![x](attachment:1)", title: "Скрин" }, false)).toBe("Скрин");
  expect(entryLabel({ text: "тело", title: "Заметка" }, true)).toBe("Заметка");
});

test("entry titles and the notes linked to a task", async () => {
  const { entryTitle, notesLinkedTo } = await import("./entries.js");
  expect(entryTitle({ title: "  Свой ", text: "x" })).toBe("Свой");
  expect(entryTitle({ text: "![Схема](attachment:a-1) дома\nвторая" })).toBe("Схема дома");
  expect(entryTitle({ text: "", files: [{ name: "скан.pdf" }] })).toBe("скан.pdf");
  expect(entryTitle({ text: "" })).toBe("Без названия");
  const notes = [{ id: "1", links: [{ board: "b", task: "t" }] }, { id: "2", links: [] }, { id: "3", deleted: 1, links: [{ board: "b", task: "t" }] }];
  expect(notesLinkedTo(notes, "b", "t").map((n) => n.id)).toEqual(["1"]);
});
