import { describe, expect, test } from "vitest";
import {
  deleteFolder,
  entryLabel,
  entryTitle,
  findAll,
  folderTree,
  moveEntry,
  newNote,
  notesLinkedTo,
  saveEntry,
  saveFolder,
  searchEntries,
  splitAtPictures,
  stripImageLinks,
  toggleNoteLink,
  updateNote,
  withoutPictures,
  wrapSelection,
} from "./entries.js";
import { deepFreeze } from "./testkit.js";
import * as entriesModule from "./entries.js";

const entries = [
  { id: "1", text: "Купить ёлку ![фото](attachment:ab-12)", files: [{ name: "чек.pdf" }] },
  { id: "2", title: "План", text: "ремонт кухни", files: [] },
  { id: "3", text: "елка удалена", files: [], deleted: true },
  { id: "4", text: "ЁЖИК в тумане", files: [] },
];

test.each([
  ["елку чек", false, ["1"]],
  ["план кухни", false, ["2"]],
  ["", false, ["1", "2", "4"]],
  ["   ", false, ["1", "2", "4"]],
  ["елка", true, ["3"]],
  ["ежик", false, ["4"]],
  ["Ёжик ТУМАНЕ", false, ["4"]],
  ["план ёлку", false, []],
])("search %j (deleted included: %s)", (query, deleted, ids) => {
  expect(searchEntries(entries, query, deleted).map((e) => e.id)).toEqual(ids);
});

test("picture references are left out of the shown text", () => {
  expect(withoutPictures(entries[0].text)).toBe("Купить ёлку");
  expect(entryLabel({ text: "![x](attachment:1)", title: "Скрин" }, false)).toBe("Скрин");
  expect(entryLabel({ text: "тело", title: "Заметка" }, true)).toBe("Заметка");
});

test.each([
  [{ title: "  Свой ", text: "x" }, "Свой"],
  [{ title: "", text: "![Схема](attachment:a-1) дома\nвторая" }, "Схема дома"],
  [{ text: "![Схема](attachment:Ab-C9)\nвторая" }, "Схема"],
  [{ text: "   \nвторая" }, "Без названия"],
  [{ text: "", files: [{ name: "скан.pdf" }] }, "скан.pdf"],
  [{ text: "![]( attachment:x)", files: [] }, "![]( attachment:x)"],
  [{ text: "" }, "Без названия"],
])("the title of %j is %j", (entry, title) => {
  expect(entryTitle(entry)).toBe(title);
});

test.each([
  ["без картинок  ", "без картинок"],
  ["до\n![a](attachment:x-1)\nпосле", "до\n\n\nпосле".replace(/\n{3,}/g, "\n\n")],
  ["![a](attachment:X1)![b](attachment:y2)текст", "текст"],
  ["a\n\n![a](attachment:x)\n\nb", "a\n\nb"],
  ["![веб](https://x.ru/a.png)", "![веб](https://x.ru/a.png)"],
  ["![плохой](attachment:a_b)", "![плохой](attachment:a_b)"],
])("image links stripped from %j", (text, out) => {
  expect(stripImageLinks(text)).toBe(out);
});

describe("saving entries", () => {
  const personal = deepFreeze({
    inbox: [
      { id: "a", text: "старая", created: 5, updated: 6 },
      { id: "b", text: "b", updated: 7 },
    ],
    notes: [],
  });

  test("blank text changes nothing; new entries go first", () => {
    expect(saveEntry(personal, "inbox", "   \n ", undefined, 100)).toBe(personal);
    const next = saveEntry(personal, "inbox", "  мысль  ", undefined, 100);
    expect(next.inbox[0]).toMatchObject({ text: "мысль", created: 100, updated: 100, files: [], links: [] });
    expect(next.inbox).toHaveLength(3);
  });

  test("an edited entry keeps when it was made and moves to the top", () => {
    const next = saveEntry(personal, "inbox", "новая", personal.inbox[1], 200);
    expect(next.inbox.map((e) => e.id)).toEqual(["b", "a"]);
    expect(next.inbox[0]).toMatchObject({ text: "новая", created: 7, updated: 200 });
    expect(saveEntry(personal, "inbox", "x", personal.inbox[0], 200).inbox[0].created).toBe(5);
  });

  test("moving between the inbox and the notes", () => {
    const p = deepFreeze({
      inbox: [{ id: "i", text: "вход" }],
      notes: [
        { id: "n", title: "Заголовок", text: "тело", pinned: true, folder: "f" },
        { id: "e", title: "", text: "", files: [{ name: "a.png" }] },
      ],
    });
    const toNotes = moveEntry(p, "inbox", "i");
    expect(toNotes.inbox).toEqual([]);
    expect(toNotes.notes[0].id).toBe("i");
    const toInbox = moveEntry(p, "notes", "n");
    expect(toInbox.inbox[0]).toEqual({ id: "n", text: "Заголовок\n\nтело" });
    expect(moveEntry(p, "notes", "e").inbox[0].text).toBe("a.png");
    expect(moveEntry(p, "notes", "missing")).toBe(p);
  });
});

test("a text is split at the pictures that have thumbnails only", () => {
  const files = [
    { id: "p1", name: "один", thumb: "data:image/jpeg;base64,A" },
    { id: "p2", name: "два", thumb: "data:image/jpeg;base64,B" },
    { id: "f", name: "файл" },
  ];
  const text = "начало\n![один](attachment:p1)\nсередина ![файл](attachment:f)\n![два](attachment:p2)";
  const blocks = splitAtPictures(text, files);
  expect(blocks.map((b) => [b.start, b.text, b.picture?.id])).toEqual([
    [0, "начало\n", "p1"],
    [text.indexOf("\nсередина"), "\nсередина ![файл](attachment:f)\n", "p2"],
    [text.length, "", undefined],
  ]);
  // Every block is exactly its span of the whole text.
  for (const b of blocks) expect(text.slice(b.start, b.start + b.text.length)).toBe(b.text);
});

describe("notes", () => {
  test("a new note, changed fields and removed keys", () => {
    expect(newNote("f", 9)).toMatchObject({
      title: "",
      text: "",
      created: 9,
      updated: 9,
      folder: "f",
      links: [],
      files: [],
    });
    expect("folder" in newNote("", 9)).toBe(false);
    const personal = deepFreeze({ notes: [{ id: "n", text: "a", folder: "f", updated: 1 }] });
    expect(updateNote(personal, "n", { text: "b", folder: undefined }, 5).notes[0]).toEqual({
      id: "n",
      text: "b",
      updated: 5,
    });
    expect(updateNote(personal, "x", { text: "b" }, 5)).toBe(personal);
  });

  test("links toggle, and only live notes count as linked", () => {
    const ref = { board: "b", task: "t" };
    expect(toggleNoteLink({ links: [] }, ref)).toEqual([ref]);
    expect(toggleNoteLink({ links: [ref, { board: "b", task: "u" }] }, ref)).toEqual([{ board: "b", task: "u" }]);
    const notes = [
      { id: "1", links: [ref] },
      { id: "2", links: [] },
      { id: "3", deleted: 1, links: [ref] },
    ];
    expect(notesLinkedTo({ notes }, ref).map((n) => n.id)).toEqual(["1"]);
  });

  const folders = [
    { id: "a", name: "А" },
    { id: "b", name: "Б" },
    { id: "a1", name: "А1", parent: "a" },
    { id: "a11", name: "А11", parent: "a1" },
    { id: "b1", name: "Б1", parent: "b" },
    { id: "lost", name: "Сирота", parent: "gone" },
  ];

  test.each([
    [
      undefined,
      [
        ["a", 0],
        ["a1", 1],
        ["a11", 2],
        ["b", 0],
        ["b1", 1],
        ["lost", 0],
      ],
    ],
    [
      "a1",
      [
        ["a", 0],
        ["b", 0],
        ["b1", 1],
        ["lost", 0],
      ],
    ],
    [
      "b",
      [
        ["a", 0],
        ["a1", 1],
        ["a11", 2],
        ["lost", 0],
      ],
    ],
  ])("the folder tree without %j", (excluded, rows) => {
    expect(folderTree(folders, excluded).map((r) => [r.folder.id, r.level])).toEqual(rows);
  });

  test("a folder loop does not hang the tree", () => {
    expect(
      folderTree(
        [
          { id: "x", name: "x", parent: "y" },
          { id: "y", name: "y", parent: "x" },
        ],
        undefined,
      ),
    ).toEqual([]);
  });

  test.each([
    ["a1", { a11: "a" }, { n1: "a", n2: "b" }],
    ["a", { a1: undefined }, { n1: undefined, n2: "b" }],
  ])("deleting folder %s moves its children and notes one level up", (id, parents, noteFolders) => {
    const personal = deepFreeze({
      folders,
      notes: [
        { id: "n1", folder: id },
        { id: "n2", folder: "b" },
      ],
    });
    const next = deleteFolder(personal, { id });
    expect(next.folders.some((f) => f.id === id)).toBe(false);
    for (const [child, parent] of Object.entries(parents))
      expect(next.folders.find((f) => f.id === child).parent).toBe(parent);
    for (const note of next.notes) expect(note.folder).toBe(noteFolders[note.id]);
    expect(next.notes.every((n) => "folder" in n === (noteFolders[n.id] !== undefined))).toBe(true);
  });

  test("a saved folder is trimmed, replaces its copy or is appended", () => {
    const personal = deepFreeze({ folders: [{ id: "a", name: "А" }] });
    expect(saveFolder(personal, { name: "  " })).toBe(personal);
    expect(saveFolder(personal, { id: "a", name: " Новое ", parent: "b" }).folders).toEqual([
      { id: "a", name: "Новое", parent: "b" },
    ]);
    const added = saveFolder(personal, { name: "Второе" }).folders;
    expect(added).toHaveLength(2);
    expect("parent" in added[1]).toBe(false);
  });
});

test.each([
  ["Аа ааа А", "а", [0, 1, 3, 4, 5, 7]],
  ["аааа", "аа", [0, 2]],
  ["Привет, ПРИВЕТ", "привет", [0, 8]],
  ["İx ix", "ix", [3]],
  ["текст", "", []],
])("findAll(%j, %j)", (text, query, found) => {
  expect(findAll(text, query)).toEqual(found);
});

test.each([
  ["bold around a selection", ["один два", 5, 8, "**", "**", "текст", false], ["один **два**", 7, 10]],
  ["placeholder for an empty selection", ["ab", 1, 1, "*", "*", "текст", false], ["a*текст*b", 2, 7]],
  [
    "line mode takes the whole line of the cursor",
    ["первая\nвторая", 9, 9, "## ", "", "Заголовок", true],
    ["первая\n## вторая", 10, 16],
  ],
  ["line mode prefixes every selected line", ["a\nb\nc", 1, 3, "- ", "", "Пункт", true], ["- a\n- b\nc", 2, 7]],
  [
    "line mode on an empty line uses the placeholder",
    ["a\n\nb", 2, 2, "- [ ] ", "", "Пункт", true],
    ["a\n- [ ] Пункт\nb", 8, 13],
  ],
  ["table after", ["", 0, 0, "\n| ", " | Статус |", "Название", false], ["\n| Название | Статус |", 3, 11]],
])("wrapSelection: %s", (_name, args, [text, start, end]) => {
  expect(wrapSelection(...args)).toEqual({ text, start, end });
});

describe("the notes list", () => {
  test.each([
    [
      { title: "", text: "Заголовок\n## Раздел\n- [ ] пункт **важно**\n> цитата\n1. один" },
      "Раздел пункт важно цитата один",
    ],
    [{ title: "Свой", text: "первая\n![a](attachment:x)\nвторая" }, "первая вторая"],
    [{ title: "", text: "только строка", files: [{ name: "a.pdf" }] }, "a.pdf"],
    [{ title: "", text: "" }, "Нет текста"],
  ])("the preview of %j", (note, preview) => {
    const { notePreview } = entriesModule;
    expect(notePreview(note)).toBe(preview);
  });

  const notes = [
    { id: "a", text: "один", updated: 1, folder: "f" },
    { id: "b", text: "два", updated: 5, pinned: true },
    { id: "c", text: "три", updated: 3, deleted: 9 },
    { id: "d", text: "один два", updated: 4 },
    { id: "e", text: "ещё", updated: 2, deleted: 4, folder: "f" },
  ];
  test.each([
    ["recent", "", ["b", "d", "a"]],
    ["pinned", "", ["b"]],
    ["loose", "", ["b", "d"]],
    ["f", "", ["a"]],
    ["trash", "", ["c", "e"]],
    ["trash", "ЕЩЕ", ["e"]],
    ["recent", "один", ["d", "a"]],
  ])("group %s with %j", (group, query, ids) => {
    expect(entriesModule.notesOf(notes, group, query).map((n) => n.id)).toEqual(ids);
  });

  test("counts per group and folder", () => {
    const counts = entriesModule.noteCounts(notes);
    expect([counts.recent, counts.pinned, counts.loose, counts.trash, counts.folders.get("f")]).toEqual([
      3, 1, 2, 2, 1,
    ]);
  });

  test("clearing the text of a note with a derived title fixes an empty title", () => {
    expect(entriesModule.noteTextChange({ text: "x" }, " ")).toEqual({ text: " ", title: "" });
    expect(entriesModule.noteTextChange({ text: "x", title: "Имя" }, "")).toEqual({ text: "" });
    expect(entriesModule.noteTextChange({ text: "x" }, "y")).toEqual({ text: "y" });
  });

  test("pictures inserted and removed", () => {
    const pic = { id: "P-1", name: "сн[и]мок", thumb: "data:image/jpeg;base64,A" };
    const doc = { id: "d", name: "a.pdf" };
    const empty = deepFreeze({ notes: [{ id: "n", text: "", files: [] }] });
    const start = entriesModule.insertNoteFiles(empty, "n", [pic], { start: 0, end: 0 }, 3);
    expect(start.personal.notes[0].text).toBe("![сн_и_мок](attachment:P-1)\n");
    expect(start.caret).toBe(start.personal.notes[0].text.length);
    const middle = entriesModule.insertNoteFiles(
      deepFreeze({ notes: [{ id: "n", text: "ab", files: [] }] }),
      "n",
      [pic, doc],
      { start: 1, end: 1 },
      3,
    ).personal;
    expect(middle.notes[0].text).toBe("a\n![сн_и_мок](attachment:P-1)\nb");
    expect(middle.notes[0].files).toEqual([pic, doc]);
    const removed = entriesModule.removeNoteFile(middle, "n", "P-1", 4).notes[0];
    expect(removed.text).toBe("a\n\nb");
    expect(removed.files).toEqual([doc]);
    expect(splitAtPictures(middle.notes[0].text, middle.notes[0].files)).toHaveLength(2);
  });

  // The references replace the selection and the caret goes after them.
  test.each([
    ["a selection in the middle", "один два три", { start: 5, end: 8 }, "один \n![p](attachment:P)\n три"],
    ["the whole text", "всё", { start: 0, end: 3 }, "![p](attachment:P)\n"],
    ["a selection from the start", "ab", { start: 0, end: 1 }, "![p](attachment:P)\nb"],
    ["a caret at the end", "ab", { start: 2, end: 2 }, "ab\n![p](attachment:P)\n"],
    ["no selection: the end of the text", "ab", undefined, "ab\n![p](attachment:P)\n"],
  ])("a picture added over %s", (_, text, selection, out) => {
    const pic = { id: "P", name: "p", thumb: "data:image/jpeg;base64,A" };
    const done = entriesModule.insertNoteFiles(
      deepFreeze({ notes: [{ id: "n", text, files: [] }] }),
      "n",
      [pic],
      selection,
      3,
    );
    expect(done.personal.notes[0].text).toBe(out);
    const after = out.indexOf("(attachment:P)\n") + "(attachment:P)\n".length;
    expect(done.caret).toBe(after);
  });

  test("a file without a picture keeps the selected text and the caret at its end", () => {
    const doc = { id: "d", name: "a.pdf" };
    const done = entriesModule.insertNoteFiles(
      deepFreeze({ notes: [{ id: "n", text: "один два", files: [] }] }),
      "n",
      [doc],
      { start: 0, end: 4 },
      3,
    );
    expect(done.personal.notes[0]).toMatchObject({ text: "один два", files: [doc] });
    expect(done.caret).toBe(4);
  });
});
