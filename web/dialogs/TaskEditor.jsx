// The task editor: a private copy of the task and its details, handed to the router on save.
import { useEffect, useId, useMemo, useRef, useState } from "react";
import { Icon, IconButton } from "../components/Icon.jsx";
import { confirmAction, escapeCloses } from "../components/confirm.jsx";
import { BATCH_BYTES, FILE_LIMIT, downloadAttachment, formatSize, previewSource, readAttachment } from "../api/attachments.js";
import { ImageViewer } from "../components/ImageViewer.jsx";
import { DateField } from "../components/pickers.jsx";
import { TaskCover } from "../components/Cover.jsx";
import { registerUploads } from "../api/storage.js";
import { pastedFiles } from "../api/clipboard.js";
import { addDays, dayParts, formatMoment, isFutureMinute, nowMinute, shiftDay } from "../model/dates.js";
import { REMINDER_OFFSETS, REPEAT_UNITS, catchUpDue, repeatDue, taskReminder } from "../model/due.js";
import { HISTORY_KINDS } from "../model/history.js";
import { labelColor } from "../model/look.js";
import { PRIORITY_NAMES, boardLabels, checklistCount, coverAttachment, makeTask, taskDetails, taskProgress } from "../model/records.js";
import { isOverdue } from "../model/search.js";
import { fullDay, dayMonth } from "../model/stats.js";
import { setPlanned } from "../model/day.js";
import { startTimer } from "../model/focus.js";
import { entryTitle, notesLinkedTo } from "../model/entries.js";
import { replaceBoard } from "../model/board.js";
import { outsideBox } from "./FormDialog.jsx";

const REPEAT_WORDS = { day: "дн.", week: "нед.", month: "мес.", year: "лет" };
const TABS = ["Чек-листы", "Вложения", "Комментарии", "История"];
const COVER_TYPES = "image/png,image/jpeg,image/gif,image/webp,image/bmp,image/avif";
const momentFormat = new Intl.DateTimeFormat("ru-RU", { dateStyle: "medium", timeStyle: "short" });

// The starting copy: the task, else the seed, else a new task from the lane and the filter.
export function startingTask({ task, seed, col, day, filter, board }) {
  if (task) return task;
  if (seed) return seed;
  const made = { ...makeTask("", col ?? 0, filter?.tag ?? "", filter?.level ? Number(filter.level) : 2), due: day ?? "" };
  if (!made.tag) return made;
  const known = boardLabels(board).find((label) => label.name === made.tag);
  return { ...made, details: { ...taskDetails(made), labels: [{ name: made.tag, color: known?.color ?? "" }] } };
}

export function startingDetails(task) {
  const details = taskDetails(task);
  const lists = details.lists.length ? details.lists : [{ name: "Чек-лист", steps: [] }];
  return { ...details, lists };
}

// The checks of a save, in their order: a message or "".
export function saveProblem({ draft, details, offset, moment, board, binning, isNew, originalLane, labelEditing }) {
  const repeat = details.repeat;
  if (repeat) {
    if (!Number.isInteger(repeat.step) || repeat.step < 1 || repeat.step > 365) return "Выберите интервал от 1 до 365.";
    if (!binning) {
      if (repeat.until && draft.due && repeat.until < draft.due) return "Дата окончания повторов раньше срока задачи.";
      if (!board.cols.some((l) => !l.bin && l.stage !== "done")) return "Для повторов нужна открытая колонка со статусом «К выполнению» или «В работе».";
      const chosen = board.cols[draft.col];
      if (repeat.mode === "done" && chosen?.stage === "done" && (isNew || board.cols[originalLane]?.stage === "done")) {
        return "Чтобы повторять после завершения, сначала выберите незавершённый статус.";
      }
    }
  }
  if (offset === -2 && !moment && draft.due) return "Укажите дату и время напоминания.";
  if (labelEditing) return "Сначала примените изменения метки или отмените их.";
  if (!draft.name.trim()) return "Введите название задачи";
  return "";
}

// The cleaned lists of a save: trimmed names ("Чек-лист" when blank), blank steps dropped.
export function cleanLists(lists) {
  return lists.map((list) => ({
    ...list,
    name: list.name.trim() || "Чек-лист",
    steps: list.steps.filter((s) => s.text.trim()).map((s) => ({ ...s, text: s.text.trim() })),
  }));
}

function Field({ label, children }) {
  return <label className="field"><span>{label}</span>{children}</label>;
}

export function TaskEditor(props) {
  const { task, board, filter, planDay, planned: plannedAtStart, defaultReminder = -1, notifications = true, close, save, openTemplates, now } = props;
  const isNew = !task;
  const start = useMemo(() => startingTask(props), []); // eslint-disable-line react-hooks/exhaustive-deps
  const startDetails = useMemo(() => startingDetails(start), [start]);
  const startOffset = start.details?.reminder ? start.details.reminder.minutes : (!start.due || isNew) ? defaultReminder : -1;
  const [draft, setDraft] = useState(start);
  const [details, setDetails] = useState(startDetails);
  const [offset, setOffset] = useState(startOffset);
  const [moment, setMoment] = useState(start.details?.reminder?.minutes === -2 ? start.details.reminder.at : "");
  const [sectionOpen, setSectionOpen] = useState(startOffset !== -1 || !!startDetails.repeat);
  const [plan, setPlan] = useState(!!plannedAtStart);
  const [tab, setTab] = useState(0);
  const [reading, setReading] = useState(false);
  const [error, setError] = useState("");
  const [comment, setComment] = useState("");
  const [editingComment, setEditingComment] = useState(-1);
  const [label, setLabel] = useState(null);
  const [asking, setAsking] = useState(false);
  const [local, setLocal] = useState({});
  const [viewing, setViewing] = useState(null);
  const ref = useRef(null);
  const nameRef = useRef(null);
  const titleId = useId();
  const remembered = useRef(null);

  const lane = board.cols[draft.col];
  const finished = lane?.stage === "done";
  const reminder = taskReminder(draft.due, details.time, offset, moment);
  const sameAsStart = (a, b) => a === b || JSON.stringify(a) === JSON.stringify(b);
  const changed = plan !== !!plannedAtStart || !sameAsStart(draft, start) || !sameAsStart(details, startDetails) || offset !== startOffset
    || !!comment.trim() || !!label || reading;
  const today = addDays(0, now);
  const planToday = (planDay ?? today) === today;

  useEffect(() => {
    const dialog = ref.current;
    if (dialog && !dialog.open) dialog.showModal?.();
  }, []);

  const requestClose = () => {
    if (viewing) {
      setViewing(null);
      return;
    }
    if (asking) {
      setAsking(false);
      remembered.current?.focus?.();
      return;
    }
    if (changed) {
      remembered.current = document.activeElement;
      setAsking(true);
      return;
    }
    close();
  };
  useEffect(() => {
    const dialog = ref.current;
    const onCancel = (event) => {
      event.preventDefault();
      requestClose();
    };
    dialog?.addEventListener("cancel", onCancel);
    return () => dialog?.removeEventListener("cancel", onCancel);
  });

  const setField = (fields) => setDraft((d) => ({ ...d, ...fields }));
  const setDetail = (fields) => setDetails((d) => ({ ...d, ...fields }));

  const changeDue = (day) => {
    if (!day) {
      setDraft((d) => ({ ...d, due: "" }));
      setDetails(({ repeat, ...rest }) => ({ ...rest, time: "" }));
      setSectionOpen(offset !== -1);
      return;
    }
    setDraft((d) => ({ ...d, due: day }));
    if (details.repeat) setDetail({ repeat: { ...details.repeat, anchor: dayParts(day).day } });
  };

  const chooseOffset = (value) => {
    if (value === -2 && !moment) setMoment(reminder?.at ?? `${draft.due}T${details.time || "09:00"}`);
    setOffset(value);
  };

  const chooseRepeat = (unit) => {
    if (!unit) {
      setDetails(({ repeat, ...rest }) => rest);
      return;
    }
    const old = details.repeat;
    setDetail({ repeat: { mode: "done", until: "", anchor: draft.due ? dayParts(draft.due).day : 1, ...old, unit, step: 1 } });
  };

  const addFiles = async (files, asCover = false) => {
    if (reading || !files.length) return;
    setTab(1);
    setReading(true);
    const problems = [];
    let waiting = Object.values(local).reduce((sum, raw) => sum + Math.floor((raw.length * 3) / 4), 0);
    const added = [];
    for (const file of files) {
      if (file.size <= FILE_LIMIT && waiting + file.size > BATCH_BYTES) {
        problems.push("Сохраните карточку перед добавлением следующих файлов. За один раз можно добавить до 40 МБ.");
        continue;
      }
      try {
        const { raw, attachment } = await readAttachment(file);
        if (asCover && !attachment.thumb) {
          problems.push("Не удалось открыть изображение. Выберите PNG, JPEG, GIF, WebP, BMP или AVIF.");
          continue;
        }
        waiting += file.size;
        added.push({ raw, attachment });
      } catch (e) {
        problems.push(e.message);
      }
    }
    setLocal((m) => ({ ...m, ...Object.fromEntries(added.map(({ raw, attachment }) => [attachment.id, raw])) }));
    setDetails((d) => ({ ...d, files: [...d.files, ...added.map((a) => a.attachment)] }));
    const picture = added.find((a) => a.attachment.thumb);
    if (picture && (asCover || !draft.art)) setField({ art: "file:" + picture.attachment.id });
    setError(problems.join(" "));
    setReading(false);
  };

  const submit = (bin) => {
    if (reading) return;
    if (!isNew && plan !== !!plannedAtStart && sameAsStart(draft, start) && sameAsStart(details, startDetails) && offset === startOffset && !comment.trim() && !bin) {
      save({ task, planOnly: true, plan });
      return;
    }
    const problem = saveProblem({ draft, details, offset, moment, board, binning: !!bin, isNew, originalLane: task?.col, labelEditing: !!label });
    if (problem) {
      if (problem === "Введите название задачи") nameRef.current?.focus();
      else if (!label) setSectionOpen(true);
      setError(problem);
      return;
    }
    let comments = details.comments;
    if (comment.trim()) {
      comments = editingComment >= 0
        ? comments.map((c, i) => (i === editingComment ? { ...c, text: comment.trim(), edited: now } : c))
        : [...comments, { text: comment.trim(), at: now }];
    }
    registerUploads(details.files, local);
    const { reminder: _old, ...rest } = details;
    const nextDetails = { ...rest, lists: cleanLists(details.lists), comments, ...(reminder ? { reminder } : {}) };
    const labels = nextDetails.labels;
    const result = {
      ...draft, name: draft.name.trim(), desc: draft.desc.trim(), tag: labels[0]?.name ?? "", steps: [], details: nextDetails,
      ...(bin ? { bin } : {}),
    };
    save({ task: result, isNew, plan });
  };

  const onKeyDown = (event) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey) && event.target.name !== "newStep" && event.target.name !== "comment") {
      event.preventDefault();
      submit();
      return;
    }
    escapeCloses(event, requestClose);
  };

  const { total, done } = checklistCount(details.lists);
  const late = isOverdue(draft, finished, today, nowMinute(now).slice(11));
  const nextDue = details.repeat && draft.due
    ? (details.repeat.mode === "calendar" ? repeatDue(draft.due, details.repeat) : catchUpDue(draft.due, details.repeat, today))
    : "";
  const nextLine = details.repeat ? (nextDue ? "Следующий срок · " + fullDay(nextDue) : "Следующих повторов нет") : "";
  const status = finished ? "Для завершённых задач напоминания отключены."
    : reminder ? formatMoment(reminder.at) + (isFutureMinute(reminder.at, now) ? "" : " · время наступило") + (notifications ? "" : " · Только в Sorvik")
    : "Укажите время напоминания";
  const percent = taskProgress(details, finished);
  const catalogue = boardLabels(board).filter((l) => !details.labels.some((c) => c.name.toLowerCase() === l.name.toLowerCase()));

  const list = (li, fields) => setDetail({ lists: details.lists.map((l, i) => (i === li ? { ...l, ...fields } : l)) });
  const moveItem = (items, i, delta) => {
    const next = [...items];
    const [item] = next.splice(i, 1);
    next.splice(i + delta, 0, item);
    return next;
  };

  return (
    <dialog ref={ref} className="popup editor" aria-labelledby={titleId} data-unsaved={changed ? "" : undefined}
      onKeyDown={onKeyDown}
      onClick={(event) => { if (outsideBox(event, ref.current)) requestClose(); }}
      onPaste={(event) => {
        const text = event.clipboardData?.getData?.("text") ?? "";
        if (text && event.target.matches?.("input, textarea")) return;
        event.preventDefault();
        pastedFiles(event, { inside: !!props.inside }).then((files) => addFiles(files), () => {});
      }}
      onDragOver={(event) => event.preventDefault()}
      onDrop={(event) => { event.preventDefault(); addFiles([...(event.dataTransfer?.files ?? [])]); }}>
      <div className="row dialogHead">
        <h2 id={titleId}>{isNew ? "Новая задача" : "Задача"}</h2>
        <span className="dim fill">{board.name}</span>
        {!isNew && !task.bin && !board.bin && board.cols[task.col]?.stage !== "done" && props.startFocus ? (
          <button type="button" onClick={() => (changed ? setError("Перед запуском фокуса сохраните изменения в задаче.") : props.startFocus(task))}>Начать фокус</button>
        ) : null}
        <button type="button" aria-pressed={plan} title={"План на " + fullDay(planDay ?? today) + " · Применится при сохранении"} onClick={() => setPlan(!plan)}>
          {planToday ? (plan ? "В моём дне" : "В мой день") : (plan ? "В плане " : "В план ") + (planToday ? "" : dayMonth(planDay))}
        </button>
        {isNew && !props.seed && !changed && openTemplates ? <button type="button" onClick={openTemplates}>Из шаблона</button> : null}
        <label className="button">Прикрепить<input type="file" multiple hidden onChange={(event) => addFiles([...event.target.files])} /></label>
        <label className="button">Обложка<input type="file" accept={COVER_TYPES} hidden onChange={(event) => addFiles([...event.target.files].slice(0, 1), true)} /></label>
        <IconButton name="close" label="Закрыть" action={requestClose} />
      </div>
      <div className="editorBody">
        <div className="editorMain">
          {draft.art ? (() => {
            const shown = { ...draft, details };
            const file = coverAttachment(shown);
            return (
              <div className="cover">
                {file ? (
                  <>
                    <button type="button" className="coverOpen" aria-label="Открыть обложку" title="Открыть изображение" onClick={() => setViewing(file)}>
                      <TaskCover task={shown} />
                    </button>
                    <button type="button" onClick={() => setDetail({ fit: !details.fit })}>{details.fit ? "Заполнить" : "Вписать целиком"}</button>
                  </>
                ) : <TaskCover task={shown} />}
                <button type="button" className="dim" onClick={() => setField({ art: "" })}>Снять обложку</button>
              </div>
            );
          })() : null}
          <Field label="Название">
            <input ref={nameRef} value={draft.name} maxLength={180} placeholder="Название задачи" autoFocus onChange={(e) => setField({ name: e.target.value })} />
          </Field>
          <Field label="Описание">
            <textarea value={draft.desc} maxLength={12000} placeholder="Добавить описание…" onChange={(e) => setField({ desc: e.target.value })} />
          </Field>
          {props.notes?.length ? (
            <div className="linkedNotes">
              <span>Связанные заметки</span>
              {props.notes.map((note) => (
                <button key={note.id} type="button" onClick={() => (changed ? setError("Сначала сохраните изменения в задаче.") : props.openNote?.(note.id))}>{entryTitle(note)}</button>
              ))}
            </div>
          ) : null}
          <div className="tabs" role="tablist">
            {TABS.map((name, i) => {
              if (i === 3 && isNew) return null;
              const extra = i === 0 ? (total ? " " + done + "/" + total : "") : i === 1 ? " " + details.files.length : i === 2 ? " " + details.comments.length : "";
              return <button key={name} type="button" role="tab" aria-selected={tab === i} onClick={() => setTab(i)}>{name}{extra}</button>;
            })}
          </div>
          {tab === 0 ? (
            <div className="checklists" role="tabpanel">
              {details.lists.map((l, li) => {
                const count = checklistCount([l]);
                return (
                  <div key={li} className="checklist">
                    <div className="row">
                      <input aria-label="Название чек-листа" placeholder="Чек-лист" maxLength={90} value={l.name} onChange={(e) => list(li, { name: e.target.value })} />
                      <span className="dim">{count.done}/{count.total}</span>
                      <IconButton name="up" label="Поднять чек-лист" disabled={li === 0} action={() => setDetail({ lists: moveItem(details.lists, li, -1) })} />
                      <IconButton name="down" label="Опустить чек-лист" disabled={li === details.lists.length - 1} action={() => setDetail({ lists: moveItem(details.lists, li, 1) })} />
                      <IconButton name="trash" label="Удалить чек-лист" action={async () => {
                        if (l.steps.length && !(await confirmAction("Удалить чек-лист вместе со всеми пунктами?"))) return;
                        setDetails((d) => ({ ...d, lists: d.lists.filter((x) => x !== l) }));
                      }} />
                    </div>
                    <span className={"track" + (count.total && count.done === count.total ? " green" : "")}><i style={{ width: (count.total ? Math.round((count.done * 100) / count.total) : 0) + "%" }} /></span>
                    {l.steps.map((s, si) => (
                      <div key={si} className="row step">
                        <input type="checkbox" aria-label={s.text || "Выполнено"} checked={!!s.ok} onChange={(e) => list(li, { steps: l.steps.map((x, i) => (i === si ? { ...x, ok: e.target.checked } : x)) })} />
                        <input aria-label={"Пункт " + (si + 1)} placeholder="Текст пункта" maxLength={500} value={s.text}
                          onChange={(e) => list(li, { steps: l.steps.map((x, i) => (i === si ? { ...x, text: e.target.value } : x)) })} />
                        <IconButton name="up" label="Поднять пункт" disabled={si === 0} action={() => list(li, { steps: moveItem(l.steps, si, -1) })} />
                        <IconButton name="down" label="Опустить пункт" disabled={si === l.steps.length - 1} action={() => list(li, { steps: moveItem(l.steps, si, 1) })} />
                        <IconButton name="trash" label="Удалить пункт" action={() => list(li, { steps: l.steps.filter((_, i) => i !== si) })} />
                      </div>
                    ))}
                    <NewStep add={(texts) => list(li, { steps: [...l.steps, ...texts.map((text) => ({ text, ok: false }))] })} />
                  </div>
                );
              })}
              <button type="button" onClick={() => setDetail({ lists: [...details.lists, { name: "Чек-лист " + (details.lists.length + 1), steps: [] }] })}>Добавить чек-лист</button>
            </div>
          ) : null}
          {tab === 1 ? (
            <div className="files" role="tabpanel">
              <label className="dropZone">
                {reading ? "Чтение файлов…" : "Выбрать файлы или перетащить сюда"}
                <input type="file" multiple onChange={(event) => addFiles([...event.target.files])} />
              </label>
              <p className="dim">До 20 МБ на файл · Изображения можно вставить через Ctrl + V</p>
              {details.files.map((file) => (
                <div key={file.id} className="row fileRow">
                  {file.thumb ? (
                    <button type="button" className="thumb" aria-label={"Открыть " + file.name} title="Посмотреть изображение" onClick={() => setViewing(file)}>
                      <img src={file.thumb} alt="" />
                    </button>
                  ) : <Icon name="clip" />}
                  <span className="fill">{file.name}</span>
                  <span className="dim">{formatSize(file.size)}</span>
                  {file.thumb ? (
                    <button type="button" onClick={() => setField({ art: draft.art === "file:" + file.id ? "" : "file:" + file.id })}>
                      {draft.art === "file:" + file.id ? "Снять обложку" : "На обложку"}
                    </button>
                  ) : null}
                  <IconButton name="download" label={"Скачать " + file.name} action={() => downloadAttachment(file, local).catch((e) => setError("Не удалось сохранить файл. " + (e?.message ?? String(e))))} />
                  {reading ? null : <IconButton name="trash" label={"Убрать " + file.name} action={() => {
                    setDetails((d) => ({ ...d, files: d.files.filter((f) => f.id !== file.id) }));
                    if (draft.art === "file:" + file.id) setField({ art: "" });
                    setLocal(({ [file.id]: _, ...rest }) => rest);
                  }} />}
                </div>
              ))}
            </div>
          ) : null}
          {tab === 2 ? (
            <div className="comments" role="tabpanel">
              <textarea name="comment" rows={3} maxLength={8000} aria-label="Комментарий" placeholder="Написать комментарий…  Ctrl + Enter" value={comment}
                onChange={(e) => setComment(e.target.value)}
                onKeyDown={(e) => { if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) { e.preventDefault(); e.stopPropagation(); applyComment(); } }} />
              <div className="row">
                {editingComment >= 0 ? <button type="button" onClick={() => { setEditingComment(-1); setComment(""); }}>Отменить правку</button> : null}
                <button type="button" disabled={!comment.trim()} onClick={applyComment}>{editingComment >= 0 ? "Применить правку" : "Добавить комментарий"}</button>
              </div>
              {details.comments.map((c, i) => ({ c, i })).reverse().map(({ c, i }) => (
                <div key={i} className="comment">
                  <div className="row">
                    <span className="dim fill">{momentText(c.at) + (c.edited ? " · изменён" : "")}</span>
                    <IconButton name="edit" label="Изменить комментарий" action={async () => {
                      if (comment.trim() && !(await confirmAction("Заменить черновик текстом комментария?", "Заменить"))) return;
                      setEditingComment(i);
                      setComment(c.text);
                    }} />
                    <IconButton name="trash" label="Удалить комментарий" action={async () => {
                      if (!(await confirmAction("Удалить комментарий?"))) return;
                      setDetails((d) => ({ ...d, comments: d.comments.filter((x) => x !== c) }));
                      if (editingComment === i) { setEditingComment(-1); setComment(""); }
                    }} />
                  </div>
                  <p>{c.text}</p>
                </div>
              ))}
            </div>
          ) : null}
          {tab === 3 ? (
            <div className="history" role="tabpanel">
              {!(details.history ?? []).length ? <p className="dim">Пока нет записей. Изменения отслеживаются с версии 0.9.</p>
                : [...details.history].reverse().map((m, i) => (
                  <div key={i} className="row">
                    <Icon name={m.kind === "finished" ? "done" : "history"} />
                    <span className="fill">
                      <strong>{(HISTORY_KINDS[m.kind] ?? m.kind) + " · " + m.percent + "%"}</strong>
                      <small>{m.column + (m.total ? " · Пункты " + m.done + "/" + m.total : "")
                        + (m.kind === "deadline" ? (m.due ? " · Срок " + fullDay(m.due.slice(0, 10)) + m.due.slice(10) : " · Без срока") : "")}</small>
                    </span>
                    <span className="dim">{fullDay(m.at.slice(0, 10))}<br />{m.at.slice(11)}</span>
                  </div>
                ))}
            </div>
          ) : null}
        </div>
        <div className="editorSide">
          <Field label="Колонка">
            <select value={draft.col} onChange={(e) => setField({ col: Number(e.target.value) })}>
              {board.cols.map((l, i) => (l.bin ? null : <option key={i} value={i}>{l.name}</option>))}
            </select>
          </Field>
          <Field label="Приоритет">
            <select value={draft.p} onChange={(e) => setField({ p: Number(e.target.value) })}>
              {PRIORITY_NAMES.map((name, i) => <option key={i} value={i}>{name}</option>)}
            </select>
          </Field>
          <div className="due">
            <div className="row"><span className="fill">Срок</span>{late ? <span className="red">Просрочено</span> : null}
              {draft.due ? <button type="button" onClick={() => changeDue("")}>Убрать срок</button> : null}</div>
            <DateField type="date" label="Срок" value={draft.due} now={now} onChange={(e) => changeDue(e.target.value)} />
            {draft.due ? <DateField type="time" label="Время" value={details.time ?? ""} now={now} onChange={(e) => setDetail({ time: e.target.value })} /> : null}
            <div className="row">
              <button type="button" onClick={() => changeDue(today)}>Сегодня</button>
              <button type="button" onClick={() => changeDue(shiftDay(today, 1))}>Завтра</button>
              <button type="button" onClick={() => changeDue(shiftDay(today, 7))}>+7 дней</button>
            </div>
          </div>
          {!draft.due ? <p className="dim">Чтобы настроить повторы и напоминания, укажите срок.</p> : (
            <div className="reminderSection">
              <button type="button" aria-expanded={sectionOpen} onClick={() => setSectionOpen(!sectionOpen)}>Напоминание и повтор</button>
              {sectionOpen ? (
                <>
                  <Field label="Напомнить">
                    <select value={offset} onChange={(e) => chooseOffset(Number(e.target.value))}>
                      {REMINDER_OFFSETS.map(([value, name]) => (
                        <option key={value} value={value}>{value === 0 && !details.time ? "В день срока в 09:00" : name}</option>
                      ))}
                      <option value={-2}>Выбрать дату и время</option>
                    </select>
                  </Field>
                  {offset === -2 ? (
                    <Field label="Когда напомнить"><DateField type="datetime-local" label="Когда напомнить" value={moment} now={now} onChange={(e) => setMoment(e.target.value)} /></Field>
                  ) : null}
                  <p className="dim" role="status">{status}</p>
                  <Field label="Повторять">
                    <select value={details.repeat?.unit ?? ""} onChange={(e) => chooseRepeat(e.target.value)}>
                      <option value="">Не повторять</option>
                      {Object.entries(REPEAT_UNITS).map(([unit, name]) => <option key={unit} value={unit}>{name}</option>)}
                    </select>
                  </Field>
                  {details.repeat ? (
                    <>
                      <Field label="Когда создавать">
                        <select value={details.repeat.mode} onChange={(e) => setDetail({ repeat: { ...details.repeat, mode: e.target.value } })}>
                          <option value="done">После завершения</option>
                          <option value="calendar">По календарю</option>
                        </select>
                      </Field>
                      {details.repeat.unit !== "weekday" ? (
                        <Field label={"Интервал, " + REPEAT_WORDS[details.repeat.unit]}>
                          <input type="number" min={1} max={365} value={details.repeat.step}
                            onChange={(e) => setDetail({ repeat: { ...details.repeat, step: e.target.value === "" ? 0 : Number(e.target.value) } })} />
                        </Field>
                      ) : null}
                      <Field label="Повторять до включительно">
                        <DateField type="date" label="Повторять до включительно" min={draft.due} value={details.repeat.until ?? ""} now={now}
                          onChange={(e) => setDetail({ repeat: { ...details.repeat, until: e.target.value } })} />
                      </Field>
                      <p className="dim">{nextLine}</p>
                    </>
                  ) : null}
                </>
              ) : (
                <p className="dim">{(reminder && !finished ? "Напомнить · " + status : "") + (nextLine ? (reminder && !finished ? " · " : "") + nextLine : "")}</p>
              )}
            </div>
          )}
          <div className="labels">
            <div className="row"><span className="fill">Метки</span><button type="button" onClick={() => setLabel({ name: "", color: "", index: -1 })}>Новая</button></div>
            <div className="row chips">
              {details.labels.map((l, i) => (
                <span key={i} className="badge" style={{ "--tag": labelColor(l) }}>
                  <button type="button" title="Изменить метку в карточке" onClick={() => setLabel({ ...l, index: i })}>{l.name}</button>
                  <IconButton name="close" label={"Снять метку «" + l.name + "»"} action={() => setDetail({ labels: details.labels.filter((_, k) => k !== i) })} />
                </span>
              ))}
            </div>
            {label ? (
              <div className="labelEdit">
                <input aria-label="Название метки" maxLength={36} value={label.name} onChange={(e) => setLabel({ ...label, name: e.target.value })}
                  onKeyDown={(e) => { if (e.key === "Enter") { e.preventDefault(); applyLabel(); } }} />
                <input type="color" aria-label="Цвет" value={label.color || "#8062ee"} onChange={(e) => setLabel({ ...label, color: e.target.value })} />
                <button type="button" onClick={() => setLabel(null)}>Отмена</button>
                <button type="button" onClick={applyLabel}>{label.index < 0 ? "Добавить метку" : "Применить"}</button>
              </div>
            ) : (
              <div className="row chips">
                {catalogue.map((l) => (
                  <button key={l.name} type="button" className="badge" style={{ "--tag": labelColor(l) }} onClick={() => setDetail({ labels: [...details.labels, l] })}>{l.name}</button>
                ))}
              </div>
            )}
          </div>
          <div className="progress">
            <div className="row"><span className="fill">Прогресс</span><span>{percent}%</span></div>
            {finished || total ? <span className="track"><i style={{ width: percent + "%" }} /></span>
              : <input type="range" min={0} max={100} aria-label="Прогресс задачи" value={details.percent ?? 0} onChange={(e) => setDetail({ percent: Number(e.target.value) })} />}
            <small className="dim">{finished ? "Статус «Готово»" : total ? "Выполнено пунктов · " + done + " из " + total : "Ручная оценка без чек-листа"}</small>
          </div>
          <div className="coverChoice">
            <span>Обложка</span>
            <label className="button">Загрузить изображение<input type="file" accept={COVER_TYPES} hidden onChange={(event) => addFiles([...event.target.files].slice(0, 1), true)} /></label>
            {[["valley", "Долина"], ["loot", "Предметы"]].map(([art, name]) => (
              <button key={art} type="button" aria-pressed={draft.art === art} onClick={() => setField({ art: draft.art === art ? "" : art })}>{name}</button>
            ))}
          </div>
        </div>
      </div>
      {viewing ? <ImageViewer attachment={viewing} local={local} close={() => setViewing(null)} preview={previewSource} download={downloadAttachment} formatSize={formatSize} /> : null}
      <div className="row editorFoot">
        <p className="error fill" role="alert">{error}</p>
        {asking ? (
          <>
            <span>Закрыть без сохранения?</span>
            <button type="button" autoFocus onClick={() => { setAsking(false); remembered.current?.focus?.(); }}>Продолжить</button>
            <button type="button" className="danger" onClick={close}>Не сохранять</button>
          </>
        ) : (
          <>
            {!isNew ? <button type="button" onClick={() => submit("archive")}>В архив</button> : null}
            {!isNew ? <button type="button" onClick={() => submit("trash")}>В корзину</button> : null}
            {reading ? <span className="dim">Чтение файлов…</span> : null}
            <button type="button" onClick={requestClose}>Отмена</button>
            <button type="button" className="primary" title="Ctrl + Enter" disabled={reading} onClick={() => submit()}>{isNew ? "Создать" : "Сохранить"}</button>
          </>
        )}
      </div>
    </dialog>
  );

  function applyComment() {
    const text = comment.trim();
    if (!text) return;
    if (editingComment >= 0) setDetail({ comments: details.comments.map((c, i) => (i === editingComment ? { ...c, text, edited: now } : c)) });
    else setDetail({ comments: [...details.comments, { text, at: now }] });
    setComment("");
    setEditingComment(-1);
  }

  function applyLabel() {
    const name = label.name.trim();
    if (!name) {
      setError("Введите название метки");
      return;
    }
    if (details.labels.some((l, i) => i !== label.index && l.name.toLowerCase() === name.toLowerCase())) {
      setError("Такая метка уже выбрана");
      return;
    }
    const made = { name, color: label.color };
    setDetail({ labels: label.index < 0 ? [...details.labels, made] : details.labels.map((l, i) => (i === label.index ? made : l)) });
    setLabel(null);
    setError("");
  }
}

function momentText(minute) {
  const date = new Date(minute);
  return Number.isNaN(date.getTime()) ? minute : momentFormat.format(date);
}

function NewStep({ add }) {
  const [text, setText] = useState("");
  const commitText = () => {
    if (text.trim()) add([text.trim()]);
    setText("");
  };
  return (
    <div className="row newStep">
      <input name="newStep" aria-label="Новый пункт" placeholder="Добавить пункт · Enter" maxLength={500} value={text}
        onChange={(e) => setText(e.target.value)}
        onBlur={commitText}
        onPaste={(e) => {
          const pasted = e.clipboardData?.getData("text") ?? "";
          if (text || !/[\r\n]/.test(pasted)) return;
          e.preventDefault();
          add(pasted.split(/\r?\n|\r/).map((s) => s.trim()).filter(Boolean));
        }}
        onKeyDown={(e) => { if (e.key === "Enter") { e.preventDefault(); e.stopPropagation(); commitText(); } }} />
      <button type="button" onClick={commitText}>Добавить пункт</button>
    </div>
  );
}

// The router's side: the task dialog with its inputs, and the hand-over of a save.
export function TaskEditorPanel({ panel, workspace, commit, close, open, filter, setFilter, now = Date.now(), inside = false, openNote }) {
  const boardIndex = panel.boardIndex ?? workspace.current;
  const board = workspace.boards[boardIndex];
  if (!board) return null;
  const planDay = panel.planDay ?? addDays(0, now);
  const ref = panel.item ? { board: board.id, task: panel.item.id } : null;
  const planned = ref ? (workspace.personal.days?.[planDay] ?? []).some((r) => r.board === ref.board && r.task === ref.task) : !!panel.planDay;
  const cardTemplates = (workspace.design.templates ?? []).some((t) => t.kind === "card");
  const save = ({ task, planOnly, isNew, plan }) => {
    const taskRef = { board: board.id, task: task.id };
    if (planOnly) {
      commit({ ...workspace, personal: setPlanned(workspace.personal, planDay, taskRef, plan) });
      close();
      return;
    }
    let items = isNew ? [...board.items, task] : board.items.map((t) => (t.id === task.id ? task : t));
    let next = { ...board, items };
    if (!task.bin && next.cols[task.col]?.collapsed) next = { ...next, cols: next.cols.map((l, i) => (i === task.col ? { ...l, collapsed: false } : l)) };
    let ws = replaceBoard(workspace, boardIndex, next);
    if (!task.bin) ws = { ...ws, personal: setPlanned(ws.personal, planDay, taskRef, plan) };
    commit(ws);
    if (isNew && !filter?.sort) setFilter?.(null);
    close();
  };
  return (
    <TaskEditor task={panel.item} seed={panel.seed} board={board} col={panel.col ?? panel.lane} day={panel.day} filter={filter}
      planDay={planDay} planned={planned} defaultReminder={workspace.design.defaultReminder ?? -1}
      notifications={workspace.design.notifications !== false} now={now} close={close} save={save} inside={inside}
      notes={panel.item ? notesLinkedTo(workspace.personal, { board: board.id, task: panel.item.id }) : []} openNote={openNote}
      startFocus={(item) => {
        close();
        commit({ ...workspace, personal: startTimer(workspace.personal, { board: board.id, task: item.id }, now) });
      }}
      openTemplates={!panel.item && cardTemplates ? () => open({ kind: "templates", type: "card", col: panel.col, day: panel.day }) : undefined} />
  );
}
