// The inbox: quick thoughts, links and screenshots waiting to become tasks or notes, and the
// archive of what has been processed.
import { useMemo, useState } from "react";
import { useDialogs, usePage, useShell, useWorkspace } from "../../components/pageContext.jsx";
import { Icon } from "../../components/Icon.jsx";
import { entryReminders, entryTitle, searchEntries, withoutPictures } from "../../model/entries.js";
import { formatMoment } from "../../model/dateTexts.js";
import { recurrenceName } from "../../model/recurrence.js";
import { resolveTask } from "../../model/refs.js";
import { AttachmentList } from "./AttachmentList.jsx";
import { ProcessEntryDialog, nextTime } from "./ProcessEntryDialog.jsx";
import "./inbox.css";

const SLICE = 40;
const entryDate = (entry) => formatMoment(entry.created ?? entry.updated ?? 0);
const keyHint = (shortcut) => shortcut.split("+").join(" + ");

function ReminderButton({ workspace, entry, open, now }) {
  const own = entryReminders(workspace.reminders, entry.id);
  const seed = { id: entry.id, name: entryTitle(entry) };
  if (!own.length)
    return (
      <button type="button" onClick={() => open({ kind: "reminder", seed })}>
        <Icon name="bell" />
        Напомнить
      </button>
    );
  const main = own.find((r) => r.id === entry.id) ?? own[0];
  const text =
    formatMoment(nextTime(main, now)) +
    (main.repeat ? " · " + recurrenceName(main.repeat) : "") +
    (own.length > 1 ? " +" + (own.length - 1) : "");
  return (
    <button
      type="button"
      className="on"
      aria-pressed="true"
      onClick={() => open({ kind: "reminder", reminder: main, seed })}
    >
      <Icon name="bell" />
      {text}
    </button>
  );
}

function ArchiveResult({ workspace, entry, open, openNote, process }) {
  if (entry.result_task) {
    const found = resolveTask(workspace, entry.result_task);
    if (found) {
      return (
        <button
          type="button"
          onClick={() => open({ kind: "task", item: found.task, col: found.task.col, boardIndex: found.board })}
        >
          <Icon name="todo" />
          {found.task.name}
        </button>
      );
    }
  }
  if (entry.result_note) {
    const note = (workspace.personal.notes ?? []).find((n) => n.id === entry.result_note && !n.deleted);
    if (note)
      return (
        <button type="button" onClick={() => openNote(note)}>
          <Icon name="notes" />
          {entryTitle(note)}
        </button>
      );
  }
  if (entry.result_task || entry.result_note) return <span className="dim">Результат скрыт или удалён</span>;
  return (
    <button type="button" onClick={() => process(entry, "restore")}>
      Вернуть во входящие
    </button>
  );
}

// `edit(entry, bucket)` opens the window's entry editor (none for a new entry).
export default function InboxPage({ clock = Date.now }) {
  const { workspace, save } = useWorkspace();
  const { page } = usePage();
  const { open, edit } = useDialogs();
  const { inside, quickShow, quickShortcut } = useShell();
  const [tab, setTab] = useState("new");
  const [shown, setShown] = useState(SLICE);
  const [processing, setProcessing] = useState(null);
  const query = page?.filter?.query ?? "";
  const personal = workspace.personal;
  const inbox = useMemo(() => personal.inbox ?? [], [personal.inbox]);
  const archive = useMemo(() => personal.archive ?? [], [personal.archive]);
  const moment = clock();

  const list = useMemo(() => {
    const found = searchEntries(tab === "new" ? inbox : archive, query);
    if (tab !== "new") return found;
    return [...found].sort((a, b) => (b.created ?? b.updated ?? 0) - (a.created ?? a.updated ?? 0));
  }, [tab, inbox, archive, query]);

  const write = () => (inside && quickShow ? quickShow() : edit(null));
  const firstUse = tab === "new" && !query && !inbox.length && !archive.length;
  const process = (entry, kind) => setProcessing({ entry, kind, archive: tab === "archive" });
  const writeButton = (
    <button type="button" className="primary" onClick={write}>
      <Icon name="bolt" />
      Записать мысль{inside && quickShortcut ? <kbd>{keyHint(quickShortcut)}</kbd> : null}
    </button>
  );

  let empty = null;
  if (!list.length) {
    const heading = query
      ? "Ничего не найдено"
      : tab === "archive"
        ? "Архив пуст"
        : firstUse
          ? "Запишите первую мысль"
          : "Входящие разобраны";
    const text = query
      ? "Попробуйте другие слова."
      : tab === "archive"
        ? "Здесь останутся разобранные записи и ссылки на результат."
        : "Сохраните идею, ссылку или скриншот. Позже их можно превратить в задачу или заметку.";
    empty = (
      <div className="empty">
        <h2>{heading}</h2>
        <p>{text}</p>
        {firstUse ? writeButton : null}
        {firstUse && inside && quickShortcut ? <p className="dim">{"Быстрый ввод " + keyHint(quickShortcut)}</p> : null}
      </div>
    );
  }

  return (
    <section className="page inboxView" data-page="inbox" aria-label="Входящие">
      <div className="row inboxHead">
        <div className="row tabs fill" role="tablist">
          {[
            ["new", "Новые · " + inbox.length],
            ["archive", "Архив · " + archive.length],
          ].map(([id, name]) => (
            <button
              key={id}
              type="button"
              role="tab"
              aria-selected={tab === id}
              className={tab === id ? "on" : ""}
              onClick={() => {
                setTab(id);
                setShown(SLICE);
              }}
            >
              {name}
            </button>
          ))}
        </div>
        {firstUse ? null : writeButton}
      </div>
      {empty}
      {list.slice(0, shown).map((entry) => (
        <article key={entry.id} className="inboxCard">
          <div className="row cardHead">
            <time className="fill dim">{entryDate(entry)}</time>
            {tab === "new" ? (
              <button type="button" onClick={() => process(entry, "archive")}>
                <Icon name="archive" />В архив
              </button>
            ) : null}
            <button
              type="button"
              aria-label="Удалить запись"
              title="Удалить запись"
              onClick={() => process(entry, "delete")}
            >
              <Icon name="trash" />
            </button>
          </div>
          {tab === "new" ? (
            <button type="button" className="entryText" title="Открыть запись" onClick={() => edit(entry)}>
              {withoutPictures(entry.text) || entryTitle(entry)}
            </button>
          ) : (
            <p className="entryText">{withoutPictures(entry.text) || entryTitle(entry)}</p>
          )}
          <AttachmentList files={entry.files} />
          <div className="row cardActions">
            {tab === "new" ? (
              <>
                <button type="button" onClick={() => process(entry, "task")}>
                  <Icon name="todo" />В задачу
                </button>
                <button type="button" onClick={() => process(entry, "note")}>
                  <Icon name="notes" />В заметки
                </button>
                <ReminderButton workspace={workspace} entry={entry} open={open} now={moment} />
              </>
            ) : (
              <ArchiveResult
                workspace={workspace}
                entry={entry}
                open={open}
                process={process}
                openNote={(note) => edit(note, "notes")}
              />
            )}
          </div>
        </article>
      ))}
      {list.length > shown ? (
        <button type="button" className="more" onClick={() => setShown(shown + SLICE)}>
          {"Показать ещё · " + (list.length - shown)}
        </button>
      ) : null}
      {processing ? (
        <ProcessEntryDialog
          workspace={workspace}
          entry={processing.entry}
          kind={processing.kind}
          archive={processing.archive}
          save={save}
          close={() => setProcessing(null)}
          now={moment}
        />
      ) : null}
    </section>
  );
}
