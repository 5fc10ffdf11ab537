// Helpers shared by the model's tests.
import { makeColumn } from "./workspace.js";

export function deepFreeze(value) {
  if (value && typeof value === "object" && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const key of Object.keys(value)) deepFreeze(value[key]);
  }
  return value;
}

// A local moment from its components, so tests read the same in every time zone.
export const at = (y, mo, d, h = 12, mi = 0) => new Date(y, mo - 1, d, h, mi).getTime();

let counter = 0;
export function task(fields = {}) {
  counter += 1;
  return { id: `t${counter}`, name: `Задача ${counter}`, col: 0, tag: "", p: 2, due: "", desc: "", art: "", steps: [], ...fields };
}

export function board(fields = {}) {
  return {
    id: fields.id ?? "b1", name: "Доска", symbol: "board", fav: false, color: "",
    cols: [makeColumn("К выполнению", "todo"), makeColumn("В работе", "doing"), makeColumn("Готово", "done")],
    items: [],
    ...fields,
  };
}

export function workspace(boards, fields = {}) {
  return {
    version: 1, boards, current: 0, reminders: [],
    design: { intro: "done", cardWidth: 300, light: false, compact: false, covers: true, key: "#8062ee", hidden: false },
    personal: { start: "board", days: {}, notes: [], inbox: [], focus: null, sessions: [], kest: null },
    ...fields,
  };
}

export const details = (fields = {}) => ({ labels: [], lists: [], comments: [], files: [], time: "", ...fields });
