// The search page: task hits across all boards or the current one, under the page's filter.
import { useMemo, useState } from "react";
import { useClock, useDialogs, useNavigate, usePage, useWorkspace } from "../../components/pageContext.jsx";
import { Icon } from "../../components/Icon.jsx";
import { taskList } from "../../model/board.js";
import { minuteDate } from "../../model/dates.js";
import { boardSymbol } from "../../model/look.js";
import { PRIORITY_CLASSES, PRIORITY_NAMES, STAGE_NAMES, checklistCount, taskDetails } from "../../model/records.js";
import {
  dateContext,
  dayLabel,
  filterCount,
  highlight,
  isOverdue,
  matchingField,
  queryWords,
} from "../../model/search.js";
import { entryLabel, searchEntries } from "../../model/entries.js";

const ENTRY_SLICE = 40;

function Bucket({ name, entries, note, openEntry }) {
  const [shown, setShown] = useState(ENTRY_SLICE);
  if (!entries.length) return null;
  return (
    <div className="entryBucket">
      <h3>{name + " · " + entries.length}</h3>
      {entries.slice(0, shown).map((entry) => (
        <button
          key={entry.id}
          type="button"
          className="entryHit"
          onClick={() => openEntry(note ? "notes" : "inbox", entry)}
        >
          {entryLabel(entry, note)}
        </button>
      ))}
      {entries.length > shown ? (
        <button type="button" className="more" onClick={() => setShown(shown + ENTRY_SLICE)}>
          {"Показать ещё · " + (entries.length - shown)}
        </button>
      ) : null}
    </div>
  );
}

export function SearchHitsInEntries({ personal, openEntry }) {
  return (
    <div className="entryHits">
      <Bucket name="Входящие" entries={personal.inbox} openEntry={openEntry} />
      <Bucket name="Заметки" entries={personal.notes} note openEntry={openEntry} />
    </div>
  );
}

const SLICE = 80;
const STAGE_COLOURS = { done: "var(--green)", doing: "var(--cyan)" };

function Marked({ text, words }) {
  if (!words.length) return text;
  const h = highlight(text, words);
  if (!h.match) return text;
  return (
    <>
      {h.cut ? "…" : ""}
      {h.before}
      <mark>{h.match}</mark>
      {h.after}
    </>
  );
}

export function SearchResults({ workspace, filter, allBoards, now, open, openBoard, reset, openEntry = () => {} }) {
  const [shown, setShown] = useState(SLICE);
  const rows = useMemo(() => taskList(workspace, allBoards, filter, now, false), [workspace, allBoards, filter, now]);
  const words = useMemo(() => queryWords(filter.query), [filter.query]);
  const context = dateContext(now);
  const boards = new Set(rows.map((r) => r.board)).size;
  const plainQuery =
    allBoards && words.length > 0 && filterCount(filter) === 0 && !filter.more?.length && !filter.from && !filter.to;
  const matched = useMemo(
    () =>
      plainQuery
        ? {
            inbox: searchEntries(workspace.personal?.inbox, filter.query),
            notes: searchEntries(workspace.personal?.notes, filter.query),
          }
        : { inbox: [], notes: [] },
    [plainQuery, workspace.personal, filter.query],
  );
  const entryCount = matched.inbox.length + matched.notes.length;
  if (!rows.length && !entryCount) {
    return (
      <div className="empty searchEmpty">
        <h2>Ничего не найдено</h2>
        <p>Проверьте запрос или измените фильтры.</p>
        <button type="button" onClick={reset}>
          Сбросить поиск
        </button>
      </div>
    );
  }
  return (
    <div className="searchResults">
      <div className="row searchStatus">
        <span className="fill">
          {"Задач · " + rows.length + "  ·  Досок · " + boards + (entryCount ? "  ·  Записей · " + entryCount : "")}
        </span>
        {!filter.sort && rows.length ? <span className="dim">По доскам</span> : null}
      </div>
      {entryCount ? <SearchHitsInEntries personal={matched} openEntry={openEntry} /> : null}
      {rows.slice(0, shown).map(({ task, board: index, finished }) => {
        const board = workspace.boards[index];
        const lane = board.cols[task.col];
        const details = taskDetails(task);
        const { total, done } = checklistCount(details.lists);
        const colour = lane.color || (finished ? STAGE_COLOURS.done : (STAGE_COLOURS[lane.stage] ?? "var(--dim)"));
        const field = matchingField(task, words);
        const late = isOverdue(task, finished, context.today, context.minute);
        return (
          <div key={board.id + task.id} className="row hit">
            <button
              type="button"
              className="fill hitOpen"
              onClick={() => open({ kind: "task", item: task, col: task.col, boardIndex: index })}
            >
              <span className="stageIcon" style={{ color: colour }} title={STAGE_NAMES[lane.stage]}>
                <Icon name={lane.stage} />
              </span>
              <span className="hitText">
                <strong>
                  <Marked text={task.name} words={words} />
                </strong>
                <small className="path">
                  <Icon name={boardSymbol(board.symbol)} />
                  <Marked text={board.name} words={words} />
                  {" · "}
                  <Marked text={lane.name} words={words} />
                  {total ? <span>{" " + done + "/" + total}</span> : null}
                  {details.files.length ? (
                    <span title="Вложения">
                      <Icon name="clip" />
                      {details.files.length}
                    </span>
                  ) : null}
                  {details.comments.length ? (
                    <span title="Комментарии">
                      <Icon name="comment" />
                      {details.comments.length}
                    </span>
                  ) : null}
                </small>
                {field.text ? (
                  <small className="matching">
                    {field.label ? field.label + " · " : ""}
                    <Marked text={field.text} words={words} />
                  </small>
                ) : null}
              </span>
              <span className={"priorityName " + PRIORITY_CLASSES[task.p]}>{PRIORITY_NAMES[task.p]}</span>
              <span className={late ? "due red" : "due"}>
                {task.due ? (
                  <>
                    <Icon name="date" />
                    {dayLabel(task.due, context) + (details.time ? " " + details.time : "")}
                  </>
                ) : (
                  "Без срока"
                )}
              </span>
            </button>
            <button type="button" onClick={() => openBoard(index)}>
              {"Открыть доску · " + board.name}
            </button>
          </div>
        );
      })}
      {rows.length > shown ? (
        <button type="button" className="more" onClick={() => setShown(shown + SLICE)}>
          {"Показать ещё · " + Math.min(SLICE, rows.length - shown)}
        </button>
      ) : null}
    </div>
  );
}

export default function SearchPage() {
  const { workspace } = useWorkspace();
  const { now } = useClock();
  const { page, setPage } = usePage();
  const { open, edit } = useDialogs();
  const go = useNavigate();
  // A page given no time counts from when it was first shown.
  const [shown] = useState(Date.now);
  const moment = minuteDate(now)?.getTime() ?? shown;
  const filter = page.filter;
  return (
    <section className="page searchPage" data-page="search" aria-label="Поиск">
      <SearchResults
        workspace={workspace}
        filter={filter}
        allBoards={page.allSearch}
        now={moment}
        open={open}
        openBoard={(index) => go("board", { board: index })}
        openEntry={(kind, entry) => edit(entry, kind)}
        reset={() => setPage((p) => ({ ...p, filter: { query: "", tag: "", level: "" }, viewInUse: "" }))}
      />
    </section>
  );
}
