// The task editor: a private copy of the task and its details, handed to the router on save.
import { useId, useReducer, useRef, useState } from "react";
import { IconButton } from "../components/Icon.jsx";
import { downloadAttachment, formatSize, previewSource } from "../api/attachments.js";
import { ImageViewer } from "../components/ImageViewer.jsx";
import { refusedDate } from "../components/pickers.jsx";
import { TaskCover } from "../components/Cover.jsx";
import { registerUploads } from "../api/storage.js";
import { pastedFiles } from "../api/clipboard.js";
import { addDays } from "../model/dates.js";
import { checklistCount, coverAttachment } from "../model/records.js";
import { fullDay, dayMonth } from "../model/stats.js";
import { entryTitle, notesLinkedTo } from "../model/entries.js";
import { planTask, saveTask, startTaskFocus } from "../model/changes.js";
import {
  draftChanged,
  draftReducer,
  initialDraft,
  labelProblem,
  saveProblem,
  savedTask,
  startingDetails,
  startingTask,
} from "../model/taskDraft.js";
import { clickedOutside, escapeCloses, useModalDialog } from "../components/useModalDialog.js";
import { ChecklistsTab, CommentsTab, FilesTab, HistoryTab } from "./TaskTabs.jsx";
import {
  COVER_TYPES,
  CoverChoice,
  DatesBlock,
  Field,
  LabelsBlock,
  LaneAndPriority,
  ProgressBlock,
} from "./TaskSide.jsx";
import { useNow } from "../components/useNow.js";
import { useTaskFiles } from "./useTaskFiles.js";

const TABS = ["Чек-листы", "Вложения", "Комментарии", "История"];

function CoverBlock({ task, details, dispatch, view }) {
  const shown = { ...task, details };
  const file = coverAttachment(shown);
  return (
    <div className="cover">
      {file ? (
        <>
          <button
            type="button"
            className="coverOpen"
            aria-label="Открыть обложку"
            title="Открыть изображение"
            onClick={() => view(file)}
          >
            <TaskCover task={shown} />
          </button>
          <button type="button" onClick={() => dispatch({ type: "details", fields: { fit: !details.fit } })}>
            {details.fit ? "Заполнить" : "Вписать целиком"}
          </button>
        </>
      ) : (
        <TaskCover task={shown} />
      )}
      <button type="button" className="dim" onClick={() => dispatch({ type: "task", fields: { art: "" } })}>
        Снять обложку
      </button>
    </div>
  );
}

function EditorHead({ titleId, props, isNew, changed, plan, togglePlan, setError, addFiles, requestClose }) {
  const { task, board, planDay, openTemplates, startFocus, now } = props;
  const today = addDays(0, now);
  const planToday = (planDay ?? today) === today;
  return (
    <div className="row dialogHead">
      <h2 id={titleId}>{isNew ? "Новая задача" : "Задача"}</h2>
      <span className="dim fill">{board.name}</span>
      {!isNew && !task.bin && !board.bin && board.cols[task.col]?.stage !== "done" && startFocus ? (
        <button
          type="button"
          onClick={() => (changed ? setError("Перед запуском фокуса сохраните изменения в задаче.") : startFocus(task))}
        >
          Начать фокус
        </button>
      ) : null}
      <button
        type="button"
        aria-pressed={plan}
        title={"План на " + fullDay(planDay ?? today) + " · Применится при сохранении"}
        onClick={togglePlan}
      >
        {planToday ? (plan ? "В моём дне" : "В мой день") : (plan ? "В плане " : "В план ") + dayMonth(planDay)}
      </button>
      {isNew && !props.seed && !changed && openTemplates ? (
        <button type="button" onClick={openTemplates}>
          Из шаблона
        </button>
      ) : null}
      <label className="button">
        Прикрепить
        <input type="file" multiple hidden onChange={(event) => addFiles([...event.target.files])} />
      </label>
      <label className="button">
        Обложка
        <input
          type="file"
          accept={COVER_TYPES}
          hidden
          onChange={(event) => addFiles([...event.target.files].slice(0, 1), true)}
        />
      </label>
      <IconButton name="close" label="Закрыть" action={requestClose} />
    </div>
  );
}

function EditorFoot({ error, asking, keepEditing, close, isNew, reading, submit, requestClose }) {
  return (
    <div className="row editorFoot">
      <p className="error fill" role="alert">
        {error}
      </p>
      {asking ? (
        <>
          <span>Закрыть без сохранения?</span>
          <button type="button" autoFocus onClick={keepEditing}>
            Продолжить
          </button>
          <button type="button" className="danger" onClick={close}>
            Не сохранять
          </button>
        </>
      ) : (
        <>
          {!isNew ? (
            <button type="button" onClick={() => submit("archive")}>
              В архив
            </button>
          ) : null}
          {!isNew ? (
            <button type="button" onClick={() => submit("trash")}>
              В корзину
            </button>
          ) : null}
          {reading ? <span className="dim">Чтение файлов…</span> : null}
          <button type="button" onClick={requestClose}>
            Отмена
          </button>
          <button type="button" className="primary" title="Ctrl + Enter" disabled={reading} onClick={() => submit()}>
            {isNew ? "Создать" : "Сохранить"}
          </button>
        </>
      )}
    </div>
  );
}

function TabBar({ tab, setTab, isNew, details }) {
  const { total, done } = checklistCount(details.lists);
  const counts = [total ? " " + done + "/" + total : "", " " + details.files.length, " " + details.comments.length, ""];
  return (
    <div className="tabs" role="tablist">
      {TABS.map((name, i) =>
        i === 3 && isNew ? null : (
          <button key={name} type="button" role="tab" aria-selected={tab === i} onClick={() => setTab(i)}>
            {name}
            {counts[i]}
          </button>
        ),
      )}
    </div>
  );
}

// The task's cover, name, description, linked notes and the tabs of its details.
function EditorMain({
  state,
  dispatch,
  setField,
  nameRef,
  view,
  notes,
  openNote,
  changed,
  tab,
  setTab,
  isNew,
  files,
  setError,
  now,
}) {
  const { task: draft, details, comment } = state;
  return (
    <div className="editorMain">
      {draft.art ? <CoverBlock task={draft} details={details} dispatch={dispatch} view={view} /> : null}
      <Field label="Название">
        <input
          ref={nameRef}
          value={draft.name}
          maxLength={180}
          placeholder="Название задачи"
          autoFocus
          onChange={(e) => setField({ name: e.target.value })}
        />
      </Field>
      <Field label="Описание">
        <textarea
          value={draft.desc}
          maxLength={12000}
          placeholder="Добавить описание…"
          onChange={(e) => setField({ desc: e.target.value })}
        />
      </Field>
      {notes?.length ? (
        <div className="linkedNotes">
          <span>Связанные заметки</span>
          {notes.map((note) => (
            <button
              key={note.id}
              type="button"
              onClick={() => (changed ? setError("Сначала сохраните изменения в задаче.") : openNote?.(note.id))}
            >
              {entryTitle(note)}
            </button>
          ))}
        </div>
      ) : null}
      <TabBar tab={tab} setTab={setTab} isNew={isNew} details={details} />
      {tab === 0 ? <ChecklistsTab lists={details.lists} dispatch={dispatch} /> : null}
      {tab === 1 ? (
        <FilesTab
          files={details.files}
          art={draft.art}
          reading={files.reading}
          local={files.local}
          addFiles={files.addFiles}
          view={view}
          setArt={(art) => setField({ art })}
          removeFile={files.removeFile}
          setError={setError}
        />
      ) : null}
      {tab === 2 ? <CommentsTab comments={details.comments} comment={comment} dispatch={dispatch} now={now} /> : null}
      {tab === 3 ? <HistoryTab history={details.history} /> : null}
    </div>
  );
}

// Lane, priority, dates, labels, progress and the cover choice beside the main column.
function EditorSide({ board, state, dispatch, finished, notifications, now, applyLabel, addFiles }) {
  return (
    <div className="editorSide">
      <LaneAndPriority board={board} task={state.task} dispatch={dispatch} />
      <DatesBlock state={state} dispatch={dispatch} finished={finished} notifications={notifications} now={now} />
      <LabelsBlock
        board={board}
        labels={state.details.labels}
        label={state.label}
        dispatch={dispatch}
        applyLabel={applyLabel}
      />
      <ProgressBlock details={state.details} finished={finished} dispatch={dispatch} />
      <CoverChoice art={state.task.art} dispatch={dispatch} addFiles={addFiles} />
    </div>
  );
}

// The draft as the editor starts and as it is now.
function useDraft(props) {
  const { defaultReminder = -1, planned } = props;
  const [start] = useState(() => {
    const first = startingTask(props);
    return initialDraft({
      task: first,
      details: startingDetails(first),
      defaultReminder,
      isNew: !props.task,
      planned,
    });
  });
  const [state, dispatch] = useReducer(draftReducer, start);
  return { start, state, dispatch };
}

// The dialog's keys, pastes and drops: Ctrl+Enter saves unless typed in a new step or a comment,
// Escape asks to close, and files pasted or dropped are attached.
function editorInput({ submit, requestClose, addFiles, inside }) {
  return {
    onKeyDown: (event) => {
      if (
        event.key === "Enter" &&
        (event.ctrlKey || event.metaKey) &&
        event.target.name !== "newStep" &&
        event.target.name !== "comment"
      ) {
        event.preventDefault();
        submit();
        return;
      }
      escapeCloses(event, requestClose);
    },
    onPaste: (event) => {
      const text = event.clipboardData?.getData?.("text") ?? "";
      if (text && event.target.matches?.("input, textarea")) return;
      event.preventDefault();
      pastedFiles(event, { inside }).then(
        (pasted) => addFiles(pasted),
        () => {},
      );
    },
    onDragOver: (event) => event.preventDefault(),
    onDrop: (event) => {
      event.preventDefault();
      addFiles([...(event.dataTransfer?.files ?? [])]);
    },
  };
}

// A typed date refused on saving goes once a date or time is chosen anew.
const DATE_ACTIONS = new Set(["due", "details", "moment", "offset"]);

// What the last attempt to save refused; it stays shown only while its cause does.
function useRefusal(change) {
  const [refusal, setRefusal] = useState(null);
  const dispatch = (action) => {
    if (refusal?.date && DATE_ACTIONS.has(action.type)) setRefusal(null);
    change(action);
  };
  return { refusal, setRefusal, dispatch };
}

export function TaskEditor(props) {
  const { task, board, planned: plannedAtStart, notifications = true, close, save, now } = props;
  const isNew = !task;
  const { start, state, dispatch: change } = useDraft(props);
  const { task: draft, details, plan, comment, label } = state;
  const [tab, setTab] = useState(0);
  const [error, setError] = useState("");
  const { refusal, setRefusal, dispatch } = useRefusal(change);
  const [asking, setAsking] = useState(false);
  const [viewing, setViewing] = useState(null);
  const files = useTaskFiles({ dispatch, art: draft.art, showFiles: () => setTab(1), setError });
  const ref = useModalDialog(() => requestClose());
  const nameRef = useRef(null);
  const titleId = useId();
  const remembered = useRef(null);

  const finished = board.cols[draft.col]?.stage === "done";
  const contentChanged = draftChanged(state, start);
  const changed = plan !== !!plannedAtStart || contentChanged || !!comment.text.trim() || !!label || files.reading;

  const keepEditing = () => {
    setAsking(false);
    remembered.current?.focus?.();
  };
  function requestClose() {
    if (viewing) setViewing(null);
    else if (asking) keepEditing();
    else if (changed) {
      remembered.current = document.activeElement;
      setAsking(true);
    } else close();
  }

  const problemOf = (bin) =>
    saveProblem({
      draft,
      details,
      offset: state.offset,
      moment: state.moment,
      board,
      binning: !!bin,
      isNew,
      originalLane: task?.col,
      labelEditing: !!label,
    });
  const refused =
    refusal && (refusal.date || problemOf(refusal.bin)?.message === refusal.message) ? refusal.message : "";

  const submit = (bin) => {
    if (files.reading) return;
    const typed = refusedDate(ref.current);
    if (typed) {
      typed.field.focus();
      setError("");
      setRefusal({ message: typed.message, date: true });
      return;
    }
    if (!isNew && plan !== !!plannedAtStart && !contentChanged && !comment.text.trim() && !bin) {
      save({ task, planOnly: true, plan });
      return;
    }
    const problem = problemOf(bin);
    // Every refused save opens the reminder section beside its message; a missing name is focused.
    if (problem) {
      dispatch({ type: "section", open: true });
      if (problem.field === "name") nameRef.current?.focus();
      setError("");
      setRefusal({ message: problem.message, bin: !!bin });
      return;
    }
    registerUploads(details.files, files.local);
    save({ task: savedTask(state, now, bin), isNew, plan });
  };

  const applyLabel = () => {
    const problem = labelProblem(details.labels, label);
    if (!problem) dispatch({ type: "applyLabel" });
    setError(problem);
  };

  const setField = (fields) => dispatch({ type: "task", fields });

  return (
    <dialog
      ref={ref}
      className="popup editor"
      aria-labelledby={titleId}
      data-unsaved={changed ? "" : undefined}
      {...editorInput({ submit, requestClose, addFiles: files.addFiles, inside: !!props.inside })}
      onClick={(event) => {
        if (clickedOutside(event, ref.current)) requestClose();
      }}
    >
      <EditorHead
        titleId={titleId}
        props={props}
        isNew={isNew}
        changed={changed}
        plan={plan}
        togglePlan={() => dispatch({ type: "plan", on: !plan })}
        setError={setError}
        addFiles={files.addFiles}
        requestClose={requestClose}
      />
      <div className="editorBody">
        <EditorMain
          state={state}
          dispatch={dispatch}
          setField={setField}
          nameRef={nameRef}
          view={setViewing}
          notes={props.notes}
          openNote={props.openNote}
          changed={changed}
          tab={tab}
          setTab={setTab}
          isNew={isNew}
          files={files}
          setError={setError}
          now={now}
        />
        <EditorSide
          board={board}
          state={state}
          dispatch={dispatch}
          finished={finished}
          notifications={notifications}
          now={now}
          applyLabel={applyLabel}
          addFiles={files.addFiles}
        />
      </div>
      {viewing ? (
        <ImageViewer
          attachment={viewing}
          local={files.local}
          close={() => setViewing(null)}
          preview={previewSource}
          download={downloadAttachment}
          formatSize={formatSize}
        />
      ) : null}
      <EditorFoot
        error={error || refused}
        asking={asking}
        keepEditing={keepEditing}
        close={close}
        isNew={isNew}
        reading={files.reading}
        submit={submit}
        requestClose={requestClose}
      />
    </dialog>
  );
}

// The router's side: the task dialog with its inputs, and the hand-over of a save.
export function TaskEditorPanel({
  panel,
  workspace,
  commit,
  close,
  open,
  filter,
  setFilter,
  now: given,
  inside = false,
  openNote,
}) {
  const now = useNow(given);
  const boardIndex = panel.boardIndex ?? workspace.current;
  const board = workspace.boards[boardIndex];
  if (!board) return null;
  const planDay = panel.planDay ?? addDays(0, now);
  const ref = panel.item ? { board: board.id, task: panel.item.id } : null;
  const planned = ref
    ? (workspace.personal.days?.[planDay] ?? []).some((r) => r.board === ref.board && r.task === ref.task)
    : !!panel.planDay;
  const cardTemplates = (workspace.design.templates ?? []).some((t) => t.kind === "card");
  const save = ({ task, planOnly, isNew, plan }) => {
    const taskRef = { board: board.id, task: task.id };
    if (planOnly) {
      commit(planTask(workspace, planDay, taskRef, plan));
      close();
      return;
    }
    commit(saveTask(workspace, boardIndex, task, { isNew, planDay, plan }));
    if (isNew && !filter?.sort) setFilter?.(null);
    close();
  };
  return (
    <TaskEditor
      task={panel.item}
      seed={panel.seed}
      board={board}
      col={panel.col ?? panel.lane}
      day={panel.day}
      filter={filter}
      planDay={planDay}
      planned={planned}
      defaultReminder={workspace.design.defaultReminder ?? -1}
      notifications={workspace.design.notifications !== false}
      now={now}
      close={close}
      save={save}
      inside={inside}
      notes={panel.item ? notesLinkedTo(workspace.personal, { board: board.id, task: panel.item.id }) : []}
      openNote={openNote}
      startFocus={(item) => {
        close();
        commit(startTaskFocus(workspace, { board: board.id, task: item.id }, now));
      }}
      openTemplates={
        !panel.item && cardTemplates
          ? () => open({ kind: "templates", type: "card", col: panel.col, day: panel.day })
          : undefined
      }
    />
  );
}
