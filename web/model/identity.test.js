// A function that changes nothing returns its input itself, so callers can compare identities.
// Inputs are frozen: a function that wrote into them would throw.
import { expect, test } from "vitest";
import {
  collapseAll,
  moveBoard,
  moveInList,
  moveLane,
  moveTask,
  reorderLanes,
  replaceBoard,
  replaceTask,
  updateLane,
} from "./board.js";
import { setDue } from "./due.js";
import { advanceReminder } from "./recurrence.js";
import { applyRuleAction, applyRulesAndRepeats } from "./rules.js";
import { recordHistory, startTracking } from "./history.js";
import { upsert } from "./finance.js";
import { autoPay, syncPlanReminders, validateFinance } from "./financeRules.js";
import { changePlan, markAndReschedule, markDay, newHabit, saveHabit } from "./habits.js";
import { applyReview, bankSegment, markReady, markReview, startTimer, stopTimer, timerAction } from "./focus.js";
import { saveCounter } from "./counters.js";
import { finishFromDay, moveBlock, moveInDay, moveToTomorrow, setPlanned, toggleImportant } from "./day.js";
import { at, board, deepFreeze, details, task, workspace } from "./testkit.js";
import { buildFixture } from "./fixtures/build.js";

const fixture = deepFreeze(buildFixture());
const NOW = at(2025, 3, 14, 12);
const TODAY = "2025-03-14";
const b = deepFreeze(
  board({
    items: [
      task({ id: "a" }),
      task({ id: "d", col: 2, due: TODAY, details: details({ reminder: { minutes: 0, at: "2025-03-14T09:00" } }) }),
    ],
  }),
);
const ws = deepFreeze(workspace([b, board({ id: "b2" })]));
const p = fixture.personal;
const ref = { board: "b1", task: "a" };
const habit = deepFreeze(newHabit("2025-03-01"));
const paused = deepFreeze({ ...p, timer: { run: "r", mode: "work", limit: 1500, since: 0, elapsed: 60 } });
const idle = deepFreeze({ ...p, timer: undefined });
const ready = deepFreeze({ ...paused, timer: { ...paused.timer, ready: true, elapsed: 1500 } });
const event = {
  id: "c1",
  name: "Отпуск",
  note: "",
  day: "2025-03-20",
  time: "",
  mode: "until",
  unit: "days",
  repeat: "once",
  start: "2025-03-01",
  pinned: false,
  icon: "plane",
  color: "#9c87ec",
};
const withEvent = deepFreeze({
  ...ws,
  personal: { ...ws.personal, counters: [event] },
  reminders: [
    { id: "counter/c1/0", name: "Событие · Отпуск", at: "2025-03-20T09:00" },
    { id: "counter/c1/0/later/u", name: "Событие · Отпуск", at: "2025-03-14T13:00" },
  ],
});
const threeMain = deepFreeze({ ...p, important: { [TODAY]: [1, 2, 3].map((i) => ({ board: "x", task: "m" + i })) } });

test.each([
  ["moveTask onto itself", b, () => moveTask(b, "a", 0, "a")],
  ["replaceBoard with the same board", ws, () => replaceBoard(ws, 0, b)],
  ["moveBoard to its own place", ws, () => moveBoard(ws, 1, 1)],
  ["updateLane with equal fields", b, () => updateLane(b, 1, { stage: "doing" })],
  ["reorderLanes in the same order", b, () => reorderLanes(b, [...b.cols])],
  ["moveLane out of range", b, () => moveLane(b, 0, 5)],
  ["collapseAll already open", b, () => collapseAll(b, false)],
  ["moveInList past the end", b.items, () => moveInList(b.items, 1, 1)],
  [
    "replaceTask with the same task",
    ws,
    () => replaceTask(ws, { board: 0, task: b.items[0], finished: false }, b.items[0]),
  ],
  ["setDue to the same day", b.items[1], () => setDue(b.items[1], TODAY)],
  [
    "advanceReminder of an unknown id",
    fixture.reminders,
    () => advanceReminder(fixture.reminders, "none", "2025-03-14T09:00"),
  ],
  ["a rule action that does nothing", b.items[0], () => applyRuleAction(b.items[0], b, { action: "mute" }, TODAY)],
  [
    "rules and repeats of an unchanged workspace",
    fixture,
    () => applyRulesAndRepeats(fixture, fixture, TODAY).workspace,
  ],
  ["catching up with nothing due", fixture, () => applyRulesAndRepeats(fixture, fixture, TODAY, true).workspace],
  ["history of an unchanged workspace", fixture, () => recordHistory(fixture, fixture, NOW)],
  ["tracking that started already", fixture, () => startTracking(fixture, NOW)],
  ["upsert of the same record", p.finance.entries, () => upsert(p.finance.entries, p.finance.entries[0])],
  ["validateFinance", p.finance, () => validateFinance(p.finance)],
  ["syncPlanReminders with the same finance", fixture, () => syncPlanReminders(fixture, p.finance, TODAY)],
  ["autoPay with nothing due", fixture, () => autoPay(fixture, TODAY)],
  [
    "changePlan to the same plan",
    habit,
    () => changePlan(habit, { goal: 1, days: [0, 1, 2, 3, 4, 5, 6], step: 1 }, TODAY),
  ],
  ["markDay removing no mark", habit, () => markDay(habit, TODAY, TODAY, null)],
  ["saveHabit of a kept habit without time", fixture, () => saveHabit(fixture, p.habits[0], undefined, NOW)],
  [
    "markAndReschedule removing no mark",
    fixture,
    () => markAndReschedule(fixture, p.habits[2], "2025-03-12", TODAY, null, NOW),
  ],
  ["startTimer while a timer exists", p, () => startTimer(p, null, NOW)],
  ["bankSegment of a paused timer", paused, () => bankSegment(paused, NOW)],
  ["markReview of a paused timer", paused, () => markReview(paused, NOW)],
  ["applyReview without review", p, () => applyReview(p, 10, NOW)],
  ["stopTimer without timer", idle, () => stopTimer(idle, false, NOW)],
  ["markReady of a ready timer", ready, () => markReady(ready, NOW)],
  ["timerAction resume of a running timer", p, () => timerAction(p, "resume", NOW)],
  ["setPlanned of a planned task", p, () => setPlanned(p, TODAY, p.days[TODAY][0], true)],
  ["toggleImportant of a fourth task", threeMain, () => toggleImportant(threeMain, TODAY, ref)],
  ["moveInDay of the only main task", p, () => moveInDay(p, TODAY, p.important[TODAY][0], 1)],
  ["moveToTomorrow of an unplanned task", p, () => moveToTomorrow(p, TODAY, { board: "x", task: "y" })],
  ["finishFromDay of a finished task", ws, () => finishFromDay(ws, { board: "b1", task: "d" }, 2)],
  [
    "saveCounter of an equal counter with its settings",
    withEvent,
    () => saveCounter(withEvent, { ...event }, { day: true, lead: 0, time: "09:00" }, NOW),
  ],
  [
    "saveCounter of an equal counter without settings",
    withEvent,
    () => saveCounter(withEvent, { ...event }, null, NOW),
  ],
  [
    "saveCounter removing an unknown counter",
    withEvent,
    () => saveCounter(withEvent, { ...event, id: "c2" }, null, NOW, true),
  ],
  ["moveBlock to its own place", p.layout, () => moveBlock(p.layout, "plan", "left", 0)],
])("%s", (_, input, call) => expect(call()).toBe(input));
