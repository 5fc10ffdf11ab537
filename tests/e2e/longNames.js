// Long names for the readability check: a 300-character title of mixed scripts, emoji and one long
// unbroken word, put wherever the pages show a name (a board, its tasks, my day's schedule, a habit,
// a pinned counter, a note, an inbox entry), built with the model's own functions.
import { addDays } from "../../web/model/dates.js";
import { newHabit, saveHabit } from "../../web/model/habits.js";
import { newCounter, saveCounter } from "../../web/model/counters.js";
import { setPlanned } from "../../web/model/day.js";
import { newId } from "../../web/model/ids.js";
import { taskDetails } from "../../web/model/records.js";

const piece = "Подготовить квартальный отчёт 📊 Quarterly review Überprüfung 数据分析 ✨ Ελληνικά ";
const word = "сверхдлинноеназваниебезпробеловRelease2027";
// Exactly `length` characters (code points), the unbroken word in the middle.
export const longName = (length) => {
  const chars = [...(piece + word + " " + piece.repeat(Math.ceil(length / piece.length)))];
  return chars.slice(0, length).join("").trimEnd().padEnd(length, "…");
};
export const LONG = longName(300);
export const BOARD = longName(80);

// The workspace with long names; `now` is the program's now, so today's rows show today.
export function withLongNames(workspace, now) {
  const today = addDays(0, now);
  const [first, ...rest] = workspace.boards;
  const items = first.items.map((task, i) =>
    i === 0
      ? { ...task, name: LONG, due: today, steps: [], details: { ...taskDetails(task), time: "09:00" } }
      : i === 1
        ? { ...task, name: LONG.slice(0, 150) }
        : task,
  );
  let ws = {
    ...workspace,
    current: 0,
    boards: [{ ...first, name: BOARD, items }, ...rest],
  };
  const ref = { board: first.id, task: items[0].id };
  ws = { ...ws, personal: setPlanned(ws.personal, today, ref, true) };
  ws = saveHabit(ws, newHabit(addDays(-3, now), "check", LONG), null, now);
  ws = saveHabit(ws, newHabit(addDays(-3, now), "check", "Зарядка"), null, now);
  const counter = { ...newCounter(now), name: LONG, pinned: true, start: addDays(-1, now), day: addDays(60, now) };
  ws = saveCounter(ws, counter, null, now);
  ws = saveCounter(ws, { ...newCounter(now), name: "Отпуск", day: addDays(10, now) }, null, now);
  const entry = (fields) => ({ id: newId(), text: "", files: [], links: [], created: now, updated: now, ...fields });
  ws = {
    ...ws,
    personal: {
      ...ws.personal,
      notes: [...(ws.personal.notes ?? []), entry({ title: LONG, text: LONG + "\n\n" + LONG })],
      inbox: [...(ws.personal.inbox ?? []), entry({ text: LONG })],
    },
  };
  return ws;
}
