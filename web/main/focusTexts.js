// The focus timer's state and clock texts as the small windows show them.
import { clockText, formatClock, isBreak, isRunning } from "../model/focus.js";

const hasReview = (timer) => timer?.review !== undefined && timer?.review !== null;

export function timerStateText(timer) {
  if (!timer) return "Фокус";
  if (hasReview(timer)) return "Проверьте время";
  if (timer.ready) return isBreak(timer) ? "Возвращаемся?" : "Фокус завершён";
  if (!isRunning(timer)) return "На паузе";
  if (isBreak(timer)) return "Перерыв";
  if (timer.mode === "watch") return "Секундомер";
  return "Фокус";
}

export function timerClockText(snapshot, now) {
  const timer = snapshot?.timer;
  if (!timer) return "";
  if (hasReview(timer)) return "Проверить";
  if (timer.ready) return formatClock(timer.elapsed ?? 0);
  return snapshot.idle === undefined ? clockText(timer, now) : clockText(timer, now, snapshot.idle);
}
