import { describe, expect, it } from "vitest";
import {
  PICTURE_SIZE_TEXT,
  PICTURE_TYPE_TEXT,
  UNDO_LIMIT,
  addSheet,
  cardText,
  chooseSheet,
  clickSelection,
  currentSheet,
  emptyHistory,
  exportArea,
  exportName,
  frameSelection,
  pastedContent,
  pictureFileProblem,
  pictureScale,
  pictureSizeProblem,
  placedSize,
  putSheet,
  recordStep,
  redoStep,
  removeSheet,
  resizeItem,
  searchItems,
  setColor,
  setFinish,
  textContent,
  toggleGroup,
  undoStep,
} from "./canvas.js";
import { webAddress } from "./links.js";

const item = (id, kind, x, y, w, h, extra = {}) => ({
  id,
  x,
  y,
  w,
  h,
  color: 0,
  content: { kind, text: "", ...extra.content },
  ...extra.fields,
});
const workspace = (canvases) => ({ boards: [], personal: { notes: [], ...(canvases ? { canvases } : {}) } });

describe("web addresses", () => {
  it.each([
    ["a plain https address", "https://example.org", "https://example.org/"],
    [
      "http with a Russian host and path",
      "  HTTP://Пример.рф/путь?q=1 ",
      "http://xn--e1afmkfd.xn--p1ai/%D0%BF%D1%83%D1%82%D1%8C?q=1",
    ],
    ["ftp", "ftp://example.org/file", ""],
    ["no host", "https://", ""],
    ["mailto", "mailto:a@b.c", ""],
    ["no scheme", "example.org", ""],
    ["4096 characters", "https://a.b/" + "x".repeat(4096 - 12), "https://a.b/" + "x".repeat(4096 - 12)],
    ["4097 characters", "https://a.b/" + "x".repeat(4096 - 11), ""],
    // Normalisation can lengthen the address past the limit.
    ["short but long once encoded", "https://a.b/" + "я".repeat(700), ""],
  ])("%s", (_, text, address) => expect(webAddress(text)).toBe(address));
});

describe("the text dialog's check", () => {
  it.each([
    ["sticky", " ", "", { error: "Введите текст." }],
    ["text", "", "", { error: "Введите текст." }],
    ["rect", "", "", { content: { kind: "rect", text: "" } }],
    ["sticky", "я ".repeat(2050), "", { content: { kind: "sticky", text: "я ".repeat(2000) } }],
    ["link", "", "ftp://example.org", { error: "Нужна ссылка с http:// или https://." }],
    [
      "link",
      " Справка ",
      "https://example.org/docs",
      { content: { kind: "link", text: "Справка", url: "https://example.org/docs" } },
    ],
  ])("%s «%.20s» «%s»", (kind, text, address, result) => expect(textContent(kind, text, address)).toEqual(result));

  it("a pasted address becomes a link card labelled with its host; other text a sticky", () => {
    const link = pastedContent("https://пример.рф/a");
    expect(link).toEqual({ kind: "link", text: "", url: "https://xn--e1afmkfd.xn--p1ai/a" });
    expect(cardText({ content: link }, workspace())).toEqual({
      label: "xn--e1afmkfd.xn--p1ai",
      text: link.url,
      missing: false,
    });
    expect(pastedContent("ftp://x.org")).toEqual({ kind: "sticky", text: "ftp://x.org" });
  });
});

describe("card texts", () => {
  const ws = {
    boards: [
      {
        id: "b",
        name: "Работа",
        cols: [
          { name: "Готово", stage: "done" },
          { name: "Идеи", stage: "todo" },
        ],
        items: [
          { id: "t", name: "Отчёт", col: 0 },
          { id: "u", name: "Черновик", col: 1 },
        ],
      },
    ],
    personal: {
      notes: [
        { id: "n", title: "План", text: "Первый пункт\nвторой" },
        { id: "m", text: "Без заголовка" },
        { id: "d", title: "Старое", text: "", deleted: true },
      ],
    },
  };
  it.each([
    [
      "a finished task",
      { kind: "task", ref: { board: "b", task: "t" } },
      { label: "✓ Работа  ·  Готово", text: "Отчёт", missing: false },
    ],
    [
      "an open task",
      { kind: "task", ref: { board: "b", task: "u" } },
      { label: "Работа  ·  Идеи", text: "Черновик", missing: false },
    ],
    [
      "a missing task",
      { kind: "task", ref: { board: "b", task: "zz" } },
      { label: "Задача", text: "Задача недоступна", missing: true },
    ],
    [
      "a note with a title",
      { kind: "note", id: "n" },
      { label: "Заметка", text: "План\nПервый пункт второй", missing: false },
    ],
    ["a note without a title", { kind: "note", id: "m" }, { label: "Заметка", text: "Без заголовка", missing: false }],
    ["a deleted note", { kind: "note", id: "d" }, { label: "Заметка", text: "Заметка недоступна", missing: true }],
    [
      "a link with a caption",
      { kind: "link", text: "Док", url: "https://ex.org/a" },
      { label: "ex.org", text: "Док", missing: false },
    ],
    ["a shape", { kind: "oval", text: "Круг" }, { label: "", text: "Круг", missing: false }],
    ["a picture", { kind: "image", data: "data:" }, { label: "", text: "", missing: false }],
  ])("%s", (_, content, card) => expect(cardText({ content }, ws)).toEqual(card));

  it("search finds items by label, text and address, every word", () => {
    const items = [
      item("1", "link", 0, 0, 1, 1, { content: { text: "Справка", url: "https://docs.example.org/ель" } }),
      item("2", "sticky", 0, 0, 1, 1, { content: { text: "Ёлка у дома" } }),
      item("3", "task", 0, 0, 1, 1, { content: { ref: { board: "b", task: "t" } } }),
    ];
    delete items[2].content.text;
    expect(searchItems(items, ws, "елка").map((i) => i.id)).toEqual(["2"]);
    expect(searchItems(items, ws, "docs справка").map((i) => i.id)).toEqual(["1"]);
    expect(searchItems(items, ws, "работа отчёт").map((i) => i.id)).toEqual(["3"]);
    expect(searchItems(items, ws, "  ")).toEqual([]);
  });
});

describe("selection and item operations", () => {
  const items = [
    item("a", "rect", 0, 0, 100, 100, { fields: { group: "g" } }),
    item("b", "oval", 200, 0, 100, 100, { fields: { group: "g" } }),
    item("c", "sticky", 0, 300, 100, 100),
    item("p", "image", 400, 400, 200, 100, { content: { data: "x" } }),
  ];
  it.each([
    ["a click selects the group", [], "a", false, ["a", "b"]],
    ["a click on a loose item", ["a", "b"], "c", false, ["c"]],
    ["Shift adds the group", ["c"], "b", true, ["c", "b", "a"]],
    ["Shift on a selected item removes its group", ["a", "b", "c"], "a", true, ["c"]],
  ])("%s", (_, selection, id, shift, next) => expect(clickSelection(items, selection, id, shift)).toEqual(next));

  it("a frame selects items wholly inside it, with their groups", () => {
    expect(frameSelection(items, { x0: -10, y0: -10, x1: 110, y1: 110 })).toEqual(["a", "b"]);
    expect(frameSelection(items, { x0: 120, y0: 420, x1: -5, y1: 250 })).toEqual(["c"]);
    expect(frameSelection(items, { x0: 0, y0: 0, x1: 50, y1: 50 })).toEqual([]);
  });

  it("groups, ungroups when all share one, recolours all but pictures and sets finishes only where used", () => {
    const ungrouped = toggleGroup(items, ["a", "b"]);
    expect(ungrouped.slice(0, 2).map((i) => "group" in i)).toEqual([false, false]);
    const regrouped = toggleGroup(items, ["a", "c"]);
    expect(regrouped[0].group).toBe(regrouped[2].group);
    expect(regrouped[0].group).not.toBe("g");
    const coloured = setColor(items, ["a", "p"], 7);
    expect([coloured[0].color, coloured[3]]).toEqual([7, items[3]]);
    const solid = setFinish(items, ["a", "p"], "solid");
    expect([solid[0].finish, solid[3]]).toEqual(["solid", items[3]]);
    expect("finish" in setFinish(solid, ["a"], "")[0]).toBe(false);
  });

  it.each([
    ["a shape at least 80 × 60", item("r", "rect", 0, 0, 100, 100), 10, 10, { w: 80, h: 60 }],
    ["a picture keeps its ratio, grown by width", item("p", "image", 0, 0, 200, 100), 400, 120, { w: 400, h: 200 }],
    ["a picture keeps its ratio, grown by height", item("p", "image", 0, 0, 200, 100), 220, 300, { w: 600, h: 300 }],
  ])("resize: %s", (_, it2, w, h, size) => expect(resizeItem(it2, w, h)).toMatchObject(size));
});

describe("undo", () => {
  it("keeps the last 50 steps; the 51st is gone", () => {
    let history = emptyHistory();
    const lists = Array.from({ length: 52 }, (_, i) => [item(String(i), "rect", i, 0, 1, 1)]);
    for (let i = 0; i < 51; i += 1) history = recordStep(history, lists[i]);
    expect(history.undo).toHaveLength(UNDO_LIMIT);
    let current = lists[51];
    const seen = [];
    for (let step = undoStep(history, current); step; step = undoStep(history, current)) {
      seen.push(step.items[0].id);
      ({ history } = step);
      current = step.items;
    }
    expect(seen).toHaveLength(50);
    expect(seen.at(-1)).toBe("1");
    expect(current).toBe(lists[1]);
  });

  it("one step holds the whole list before the change; redo returns it; a new change clears redo", () => {
    const before = [item("a", "rect", 0, 0, 1, 1)];
    const after = [item("a", "rect", 50, 0, 1, 1), item("b", "rect", 0, 0, 1, 1)];
    let history = recordStep(emptyHistory(), before);
    const undone = undoStep(history, after);
    expect(undone.items).toBe(before);
    const redone = redoStep(undone.history, before);
    expect(redone.items).toBe(after);
    expect(redoStep(redone.history, after)).toBeNull();
    history = recordStep(undone.history, before);
    expect(history.redo).toEqual([]);
  });
});

describe("sheets", () => {
  const s1 = { id: "1", name: "Один", camera: { x: 0, y: 0, zoom: 1 }, items: [] };
  const s2 = { id: "2", name: "Два", camera: { x: 5, y: 5, zoom: 2 }, items: [] };
  it("shows an unsaved «Мой холст» stored with its first change", () => {
    const ws = workspace();
    expect(currentSheet(ws)).toMatchObject({ name: "Мой холст", items: [] });
    expect(putSheet(workspace([s1]), { items: s1.items })).toEqual(workspace([s1]));
    const saved = putSheet(ws, { items: [item("a", "rect", 0, 0, 1, 1)] });
    expect(saved.personal.canvases).toHaveLength(1);
    expect(saved.personal.canvases[0].id).toMatch(/^[0-9a-f-]{36}$/);
    expect(saved.personal.canvases[0].name).toBe("Мой холст");
  });

  it("choosing a sheet moves it first and the one left keeps its camera; a new sheet goes first", () => {
    const camera = { x: 9, y: 9, zoom: 3 };
    const chosen = chooseSheet(workspace([s1, s2]), "2", camera).personal.canvases;
    expect(chosen.map((s) => s.id)).toEqual(["2", "1"]);
    expect(chosen[1].camera).toBe(camera);
    const added = addSheet(workspace([s1]), "  Новый  ", camera).personal.canvases;
    expect(added.map((s) => s.name)).toEqual(["Новый", "Один"]);
    expect(added[1].camera).toBe(camera);
  });

  it("deleting the last sheet leaves none stored", () => {
    expect(removeSheet(workspace([s1]), "1").personal.canvases).toEqual([]);
    expect(currentSheet(removeSheet(workspace([s1]), "1")).name).toBe("Мой холст");
  });
});

describe("pictures", () => {
  it.each([
    ["a PNG of 20 MB", { type: "image/png", size: 20971520 }, ""],
    ["a JPEG one byte over", { type: "image/jpeg", size: 20971521 }, PICTURE_TYPE_TEXT],
    ["a 30 MB picture", { type: "image/webp", size: 30 * 1048576 }, PICTURE_TYPE_TEXT],
    ["an SVG", { type: "image/svg+xml", size: 10 }, PICTURE_TYPE_TEXT],
    ["no type", { type: "", size: 10 }, PICTURE_TYPE_TEXT],
  ])("file: %s", (_, file, problem) => expect(pictureFileProblem(file)).toBe(problem));

  it.each([
    ["24 megapixels", { width: 6000, height: 4000 }, ""],
    ["30 megapixels", { width: 6000, height: 5000 }, PICTURE_SIZE_TEXT],
    ["unreadable", null, PICTURE_SIZE_TEXT],
    ["zero wide", { width: 0, height: 10 }, PICTURE_SIZE_TEXT],
  ])("header: %s", (_, size, problem) => expect(pictureSizeProblem(size)).toBe(problem));

  it.each([
    [4096, 1024, 0.5, { w: 440, h: 110 }],
    [300, 200, 1, { w: 300, h: 200 }],
    [1000, 1000, 1, { w: 340, h: 340 }],
    [800, 400, 1, { w: 440, h: 220 }],
  ])("%s × %s: scale %s, placed %o", (w, h, scale, size) => {
    expect(pictureScale(w, h)).toBe(scale);
    expect(placedSize(w, h)).toEqual(size);
  });
});

describe("export", () => {
  it.each([
    ["План: Q1/Q2?", "План_ Q1_Q2_.png"],
    ['a\\b*c"d<e>f|g', "a_b_c_d_e_f_g.png"],
    ["   ", "Холст.png"],
    ["Мой холст", "Мой холст.png"],
  ])("%s is saved as %s", (name, file) => expect(exportName(name)).toBe(file));

  it.each([
    [
      "a small area at twice the size",
      [item("a", "rect", 0, 0, 100, 50)],
      { x: -80, y: -80, width: 260, height: 210, scale: 2 },
    ],
    ["a wide area within 8192 pixels", [item("a", "rect", 0, 0, 16224, 10)], { width: 16384, scale: 0.5 }],
    [
      "a big area within 24 megapixels",
      [item("a", "rect", 0, 0, 5840, 5840)],
      { width: 6000, scale: Math.sqrt(24e6 / 36e6) },
    ],
  ])("%s", (_, items, area) => expect(exportArea(items)).toMatchObject(area));
});
