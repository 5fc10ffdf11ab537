// The diary's dialogs: the shared frame, the book's look and name, templates, settings and the
// code dialog. Each hands its result to the open diary's persist or access operation.
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState } from "react";
import { Icon, IconButton } from "../../components/Icon.jsx";
import { confirmAction } from "../../components/confirm.jsx";
import { DateField, refusedDate } from "../../components/pickers.jsx";
import { useModalDialog } from "../../components/useModalDialog.js";
import { WEEKDAY_SHORT } from "../../model/dateTexts.js";
import {
  IDLE_CHOICES,
  JOURNAL_COLORS,
  JOURNAL_FONTS,
  JOURNAL_ICONS,
  JOURNAL_SIZES,
  checkDiaryCode,
} from "../../model/diaryVault.js";
import { deleteJournal, deleteTemplate, diaryReminder, saveJournal, saveTemplate, setIdle } from "../../model/diary.js";
import { newId } from "../../model/ids.js";
import { errorText } from "../../model/errors.js";

// The code fields of the gate and of the code dialog.
export function CodeFields({ creating, disabled }) {
  return (
    <>
      <label className="field">
        <span>{creating ? "Придумайте PIN-код или пароль" : "PIN-код или пароль"}</span>
        <input
          type="password"
          name="secret"
          maxLength={256}
          required
          disabled={disabled}
          autoFocus={!creating}
          autoComplete="off"
        />
      </label>
      {creating ? (
        <>
          <p className="note">От 4 символов. Для защиты копий лучше использовать длинный уникальный пароль.</p>
          <label className="field">
            <span>Повторите код или пароль</span>
            <input type="password" name="again" maxLength={256} required disabled={disabled} autoComplete="off" />
          </label>
        </>
      ) : null}
    </>
  );
}

// The frame of every diary dialog. `guard` asks before unsaved changes are dropped. Every diary
// dialog but an unchanged editor counts as unsaved for the window's close guard.
export function DiaryDialog({
  title,
  action,
  submit,
  close,
  changed = true,
  guard = false,
  blocked = false,
  extras = null,
  className = "",
  children,
}) {
  const closeRef = useRef(null);
  const onCancel = useCallback(() => closeRef.current?.(), []);
  const ref = useModalDialog(onCancel);
  const titleId = useId();
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState("");
  const [asking, setAsking] = useState(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const tryClose = () => {
    if (saving || blocked) return;
    if (guard && changed) setAsking(true);
    else close();
  };
  useLayoutEffect(() => {
    closeRef.current = tryClose;
  });
  const run = async () => {
    if (saving || blocked) return;
    const typed = refusedDate(ref.current);
    if (typed) return typed.field.focus();
    setSaving(true);
    setError("");
    try {
      await submit();
    } catch (e) {
      if (mounted.current) setError(errorText(e));
    } finally {
      if (mounted.current) setSaving(false);
    }
  };
  const frozen = saving || blocked;
  return (
    <dialog
      ref={ref}
      className={`popup diaryDialog ${className}`}
      aria-labelledby={titleId}
      data-unsaved={changed || frozen ? "" : undefined}
      onKeyDown={(event) => {
        if ((event.ctrlKey || event.metaKey) && event.code === "KeyS") {
          event.preventDefault();
          run();
        }
      }}
    >
      <form
        onSubmit={(event) => {
          event.preventDefault();
          run();
        }}
        onInput={() => setAsking(false)}
        onChange={() => setAsking(false)}
      >
        <div className="row dialogHead">
          <h2 id={titleId}>{title}</h2>
          <IconButton name="close" label="Закрыть" action={tryClose} />
        </div>
        <fieldset disabled={frozen} className="diaryFields">
          {children}
        </fieldset>
        {error ? (
          <p className="message" role="alert">
            {error}
          </p>
        ) : null}
        {asking ? (
          <div className="row prompt" role="alert">
            <span className="fill">Закрыть без сохранения? Черновик будет удалён.</span>
            <button type="button" onClick={() => setAsking(false)}>
              Продолжить
            </button>
            <button type="button" className="danger" onClick={() => close()}>
              Не сохранять
            </button>
          </div>
        ) : null}
        <div className="row actions">
          <fieldset disabled={frozen} className="row fill extras">
            {extras}
          </fieldset>
          <button type="button" onClick={tryClose} disabled={frozen}>
            Отмена
          </button>
          <button type="submit" className="primary" disabled={frozen}>
            {saving ? "Сохранение…" : action}
          </button>
        </div>
      </form>
    </dialog>
  );
}

export function BookDialog({ contents, journal, shelfCount, close, persist, done }) {
  const [form, setForm] = useState(journal);
  const [remove, setRemove] = useState(false);
  const set = (fields) => setForm((f) => ({ ...f, ...fields }));
  const empty = !contents.pages.some((p) => p.book === journal.id);
  const submit = async () => {
    if (remove) {
      if (!(await confirmAction("Удалить пустой дневник?", "Удалить"))) return;
      await persist(deleteJournal(contents, journal.id));
      return;
    }
    await persist(saveJournal(contents, form));
    done();
    close();
  };
  return (
    <DiaryDialog title="Оформление и название" action="Сохранить" submit={submit} close={close}>
      <label className="field">
        <span>Название</span>
        <input value={form.name} maxLength={70} required onChange={(e) => set({ name: e.target.value })} />
      </label>
      <div className="row wrap choices" role="group" aria-label="Значок">
        {JOURNAL_ICONS.map((icon) => (
          <IconButton
            key={icon}
            name={icon}
            label={icon}
            aria-pressed={form.icon === icon}
            className={form.icon === icon ? "on" : ""}
            action={() => set({ icon })}
          />
        ))}
      </div>
      <div className="row wrap choices" role="group" aria-label="Цвет">
        {JOURNAL_COLORS.map((color) => (
          <button
            key={color}
            type="button"
            className={`swatch${form.color === color ? " on" : ""}`}
            style={{ background: color }}
            aria-label={color}
            aria-pressed={form.color === color}
            onClick={() => set({ color })}
          />
        ))}
        <label className="field inline">
          <span>Свой цвет</span>
          <input
            type="color"
            value={/^#[0-9a-f]{6}$/i.test(form.color) ? form.color : "#ad94ff"}
            onChange={(e) => set({ color: e.target.value })}
          />
        </label>
      </div>
      <label className="field">
        <span>Шрифт</span>
        <select value={form.font} onChange={(e) => set({ font: e.target.value })}>
          {JOURNAL_FONTS.map((f) => (
            <option key={f} value={f}>
              {f}
            </option>
          ))}
        </select>
      </label>
      <label className="field">
        <span>Размер текста</span>
        <select value={form.size} onChange={(e) => set({ size: Number(e.target.value) })}>
          {JOURNAL_SIZES.map((s) => (
            <option key={s} value={s}>
              {s}
            </option>
          ))}
        </select>
      </label>
      <label className="check">
        <input type="checkbox" checked={!!form.lined} onChange={(e) => set({ lined: e.target.checked })} />
        Линовка в редакторе
      </label>
      <label className="field">
        <span>Шаблон новых записей</span>
        <select value={form.template} onChange={(e) => set({ template: e.target.value })}>
          <option value="">Чистый лист</option>
          {contents.templates.map((t) => (
            <option key={t.id} value={t.id}>
              {t.name}
            </option>
          ))}
        </select>
      </label>
      {empty && shelfCount > 1 ? (
        <label className="check">
          <input type="checkbox" checked={remove} onChange={(e) => setRemove(e.target.checked)} />
          Удалить этот пустой дневник
        </label>
      ) : (
        <p className="note">
          Удалить можно пустой дневник, если есть ещё один. Записи можно перенести при редактировании.
        </p>
      )}
    </DiaryDialog>
  );
}

export function TemplatesDialog({ contents, close, persist }) {
  const blank = () => ({ id: newId(), name: "", text: "" });
  const [form, setForm] = useState(blank);
  const exists = contents.templates.some((t) => t.id === form.id);
  const choose = (id) => setForm(contents.templates.find((t) => t.id === id) ?? blank());
  const submit = async () => {
    await persist(saveTemplate(contents, form));
    close();
  };
  const remove = async () => {
    if (!(await confirmAction("Удалить шаблон? Существующие записи сохранятся.", "Удалить"))) return;
    await persist(deleteTemplate(contents, form.id));
    setForm(blank());
  };
  return (
    <DiaryDialog
      title="Шаблоны записей"
      action="Сохранить"
      submit={submit}
      close={close}
      extras={
        exists ? (
          <button type="button" className="danger" onClick={remove}>
            Удалить
          </button>
        ) : null
      }
    >
      <label className="field">
        <span>Выберите шаблон</span>
        <select value={exists ? form.id : ""} onChange={(e) => choose(e.target.value)}>
          <option value="">Новый шаблон</option>
          {contents.templates.map((t) => (
            <option key={t.id} value={t.id}>
              {t.name}
            </option>
          ))}
        </select>
      </label>
      <label className="field">
        <span>Название</span>
        <input value={form.name} maxLength={70} required onChange={(e) => setForm({ ...form, name: e.target.value })} />
      </label>
      <label className="field">
        <span>Текст</span>
        <textarea rows={8} value={form.text} required onChange={(e) => setForm({ ...form, text: e.target.value })} />
      </label>
      <p className="note">Шаблоны относятся к этому дневнику. Шаблон по умолчанию выбирается в его оформлении.</p>
    </DiaryDialog>
  );
}

export function SettingsDialog({ contents, protectedDiary, workspace, close, persist, openCode }) {
  const reminder = diaryReminder(workspace);
  const [idle, setIdleValue] = useState(contents.idle ?? 5);
  const [on, setOn] = useState(!!reminder);
  const [time, setTime] = useState(reminder?.at?.slice(11, 16) || "21:00");
  const [days, setDays] = useState(reminder?.repeat?.kind === "weekly" ? reminder.repeat.days : [0, 1, 2, 3, 4, 5, 6]);
  const [touched, setTouched] = useState(false);
  const touch =
    (fn) =>
    (...args) => {
      setTouched(true);
      fn(...args);
    };
  const submit = async () => {
    const next = protectedDiary ? setIdle(contents, idle) : contents;
    await persist(next, {}, touched ? { time: on ? time : "", days } : null);
    close();
  };
  return (
    <DiaryDialog title="Настройки дневника" action="Сохранить" submit={submit} close={close}>
      {protectedDiary ? (
        <>
          <label className="field">
            <span>Блокировка при бездействии</span>
            <select value={idle} onChange={(e) => setIdleValue(Number(e.target.value))}>
              {IDLE_CHOICES.map((m) => (
                <option key={m} value={m}>
                  {m} мин
                </option>
              ))}
            </select>
          </label>
          <p className="note">
            При сворачивании и выходе из раздела дневник блокируется. При автоблокировке незавершённая запись
            сохраняется как зашифрованный черновик.
          </p>
        </>
      ) : null}
      <button type="button" onClick={openCode}>
        {protectedDiary ? "Изменить или снять PIN-код" : "Установить PIN-код"}
      </button>
      <p className="note">Защита действует только для этого дневника. Напоминание общее для всех дневников.</p>
      <label className="check">
        <input type="checkbox" checked={on} onChange={touch((e) => setOn(e.target.checked))} />
        Напоминать о записи
      </label>
      {on ? (
        <>
          <label className="field">
            <span>Время</span>
            <DateField type="time" label="Время" value={time} onChange={touch((e) => setTime(e.target.value))} />
          </label>
          <div className="row wrap weekdays" role="group" aria-label="Дни недели">
            {WEEKDAY_SHORT.map((name, d) => (
              <button
                key={name}
                type="button"
                aria-pressed={days.includes(d)}
                className={days.includes(d) ? "on" : ""}
                onClick={touch(() =>
                  setDays((list) => (list.includes(d) ? list.filter((x) => x !== d) : [...list, d].sort())),
                )}
              >
                {name}
              </button>
            ))}
          </div>
          <p className="note">Вне дневника видны только расписание и текст «Время для записи в дневнике».</p>
        </>
      ) : null}
    </DiaryDialog>
  );
}

export function CodeDialog({ protectedDiary, namedBefore, close, access }) {
  const [removing, setRemoving] = useState(false);
  const [show, setShow] = useState(protectedDiary && namedBefore);
  const formRef = useRef(null);
  const submit = async () => {
    const data = new FormData(formRef.current.closest("form"));
    const current = protectedDiary ? String(data.get("current") ?? "") : "";
    const secret = String(data.get("secret") ?? "");
    const again = String(data.get("again") ?? "");
    if (!removing) {
      if (secret !== again) throw new Error("Новые коды не совпадают.");
      checkDiaryCode(secret);
    }
    await access(current, removing ? null : secret, show);
    close();
  };
  const title = protectedDiary ? "Изменить или снять PIN-код" : "Установить PIN-код";
  const action = removing ? "Снять PIN-код" : protectedDiary ? "Изменить код" : "Установить код";
  return (
    <DiaryDialog title={title} action={action} submit={submit} close={close}>
      <div ref={formRef} className="codeForm">
        {protectedDiary ? (
          <>
            <label className="field">
              <span>Текущий PIN-код или пароль</span>
              <input type="password" name="current" maxLength={256} required autoComplete="off" autoFocus />
            </label>
            <label className="check">
              <input type="checkbox" checked={removing} onChange={(e) => setRemoving(e.target.checked)} />
              Снять защиту этого дневника
            </label>
          </>
        ) : null}
        {removing ? (
          <p className="note">
            Записи и вложения будут доступны без кода всем, кто откроет этот профиль или его новую копию.
          </p>
        ) : (
          <>
            <CodeFields creating />
            <label className="check">
              <input type="checkbox" checked={show} onChange={(e) => setShow(e.target.checked)} />
              Показывать название до входа
            </label>
            <p className="note">Забытый код восстановить нельзя. Старые копии сохранят прежние настройки защиты.</p>
          </>
        )}
      </div>
    </DiaryDialog>
  );
}

export function JournalIcon({ journal, locked }) {
  return (
    <span className="journalIcon" style={{ color: journal.color }}>
      <Icon name={locked ? "lock" : journal.icon} />
    </span>
  );
}
