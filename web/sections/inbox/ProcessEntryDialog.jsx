// Processing an inbox entry: into a task or a note, to the archive, or away; and the archive's
// own actions. The entry's reminders need a decision first.
import { useState } from "react";
import { DayDialog } from "../../components/confirm.jsx";
import { TargetPicker } from "../../components/TargetPicker.jsx";
import { PROCESS_KINDS, defaultTarget, processEntry, quickChoices, restoreEntry } from "../../model/capture.js";
import { entryReminders, entryTitle } from "../../model/entries.js";
import { isFutureMinute, nowMinute } from "../../model/dates.js";
import { formatMoment } from "../../model/dateTexts.js";
import { currentOccurrence, nextOccurrence } from "../../model/recurrence.js";
import { errorText } from "../../model/errors.js";

// The reminder's next moment: a series that has started gives its coming occurrence.
export function nextTime(reminder, now) {
  const minute = nowMinute(now);
  const at = currentOccurrence(reminder, minute);
  return at <= minute && reminder.repeat ? (nextOccurrence(at, reminder.repeat) ?? at) : at;
}

export function ProcessEntryDialog({ workspace, entry, kind, archive = false, save, close, now }) {
  const choices = quickChoices(workspace);
  const [target, setTarget] = useState(() => defaultTarget(choices));
  const [note, setNote] = useState("");
  const [choice, setChoice] = useState("");
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState("");
  const reminders = archive ? [] : entryReminders(workspace.reminders, entry.id);
  const single = reminders.length === 1 && !reminders[0].repeat;
  const offerTransfer = kind === "task" && single && isFutureMinute(reminders[0].at, now);
  const removal =
    "Снять " +
    (reminders.length > 1 || reminders.some((r) => r.repeat) ? "все напоминания и повторы записи" : "напоминание");
  const notes = (workspace.personal.notes ?? []).filter((n) => !n.deleted);
  const hasResult = !!(entry.result_task || entry.result_note);
  const blocked = saving || (reminders.length > 0 && !choice) || (kind === "task" && !archive && !target.board);

  const guardedClose = () => {
    if (!saving) close();
  };
  const submit = async () => {
    if (blocked) return;
    setSaving(true);
    setFailure("");
    try {
      await save((latest) =>
        archive
          ? restoreEntry(latest, entry.id, kind === "delete")
          : processEntry(latest, entry.id, { kind, target, note }, choice, now),
      );
      close();
    } catch (error) {
      setFailure(errorText(error));
      setSaving(false);
    }
  };

  return (
    <DayDialog title={PROCESS_KINDS[kind]} close={guardedClose} className="processEntry">
      <section aria-label="Разбор записи">
        <p className="processText">{entry.text || entryTitle(entry)}</p>
        {entry.files?.length ? <p className="dim">{"Вложений · " + entry.files.length}</p> : null}
        {kind === "task" && !archive ? (
          <label className="field">
            <span>Доска и колонка</span>
            <TargetPicker choices={choices} target={target} setTarget={setTarget} disabled={saving} />
          </label>
        ) : null}
        {kind === "note" ? (
          <label className="field">
            <span>Куда добавить</span>
            <select
              aria-label="Заметка"
              value={note}
              disabled={saving}
              onChange={(event) => setNote(event.target.value)}
            >
              <option value="">Создать новую заметку</option>
              {notes.map((n) => (
                <option key={n.id} value={n.id}>
                  {"Дополнить · " + entryTitle(n)}
                </option>
              ))}
            </select>
          </label>
        ) : null}
        {kind === "delete" ? (
          <p>
            {hasResult
              ? "Удалится только запись из архива. Созданный объект сохранится."
              : "Запись и её вложения будут удалены безвозвратно."}
          </p>
        ) : null}
        {reminders.length ? (
          <fieldset className="reminderChoice">
            <legend>{"Напоминание · " + formatMoment(nextTime(reminders[0], now))}</legend>
            {offerTransfer ? (
              <>
                <label>
                  <input
                    type="radio"
                    name="reminderChoice"
                    checked={choice === "transfer"}
                    onChange={() => setChoice("transfer")}
                  />
                  Перенести и назначить срок задачи
                </label>
                <label>
                  <input
                    type="radio"
                    name="reminderChoice"
                    checked={choice === "remove"}
                    onChange={() => setChoice("remove")}
                  />
                  {removal}
                </label>
              </>
            ) : (
              <label>
                <input
                  type="checkbox"
                  checked={choice === "remove"}
                  onChange={(event) => setChoice(event.target.checked ? "remove" : "")}
                />
                {removal}
              </label>
            )}
          </fieldset>
        ) : null}
      </section>
      {failure ? (
        <p role="alert" className="alertLine">
          {failure}
        </p>
      ) : null}
      <div className="row dialogFoot">
        <span className="fill" />
        <button type="button" disabled={saving} onClick={guardedClose}>
          Отмена
        </button>
        <button type="button" className={kind === "delete" ? "danger" : "primary"} disabled={blocked} onClick={submit}>
          {PROCESS_KINDS[kind]}
        </button>
      </div>
    </DayDialog>
  );
}
