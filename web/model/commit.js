// What a committed change becomes: the board rules and task repeats run over it, the task
// history records it, and a finished task may cheer the mascot. The daily jobs run the same
// machinery once a day without a change of the user's.
import { addDays } from "./dates.js";
import { alertsOf } from "./look.js";
import { finishedTaskIn } from "./board.js";
import { applyRulesAndRepeats, rulesNotice } from "./rules.js";
import { recordHistory, startTracking } from "./history.js";
import { autoPay } from "./financeRules.js";

export const PAID_NOTICE = "Плановые платежи записаны в финансах.";
const REPEATS_NOTICE = "Создано по расписанию · ";

// {workspace, notice, joy}; a change that leaves the boards alone passes as it is.
export function commitChange(previous, next, now = Date.now()) {
  if (next.boards === previous.boards) return { workspace: next, notice: "", joy: false };
  const ruled = applyRulesAndRepeats(previous, next, addDays(0, now));
  const workspace = recordHistory(previous, ruled.workspace, now);
  const joy = !!alertsOf(workspace.design).showPet && finishedTaskIn(previous, workspace);
  return { workspace, notice: rulesNotice(ruled.applied, ruled.repeats) || "", joy: !!joy };
}

// The jobs of a new day: bills due today paid by themselves (only with no dialog open, as the
// result goes through the commit path), else calendar repeats caught up and history tracking
// started. {workspace, commit (hand it to the commit path), notice, error}.
export function dayJobs(workspace, today, now = Date.now(), { payBills = true } = {}) {
  let error = null;
  if (payBills) {
    try {
      const paid = autoPay(workspace, today);
      if (paid !== workspace) return { workspace: paid, commit: true, notice: PAID_NOTICE, error: null };
    } catch (failure) {
      error = failure;
    }
  }
  const caught = applyRulesAndRepeats(workspace, workspace, today, true);
  const next = caught.repeats ? recordHistory(workspace, caught.workspace, now) : startTracking(caught.workspace, now);
  return { workspace: next, commit: false, notice: caught.repeats ? REPEATS_NOTICE + caught.repeats : "", error };
}
