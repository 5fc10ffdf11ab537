// The quick input window: a thought, a link, a sum or pasted files, sent to the main window,
// which applies the capture and answers. The window holds no workspace of its own.
import { useMemo, useRef, useState } from "react";
import { Icon, IconButton } from "../components/Icon.jsx";
import { ImageViewer } from "../components/ImageViewer.jsx";
import { DateField, refusedDate } from "../components/pickers.jsx";
import { quickTimeText } from "../components/pickerMath.js";
import { downloadAttachment, formatSize, previewSource } from "../api/attachments.js";
import { defaultTarget, optionName } from "../model/capture.js";
import { addDays } from "../model/dates.js";
import { categoryPath, moneyText } from "../model/finance.js";
import { isLightTheme } from "../model/look.js";
import { minuteIn, useQuickCapture } from "./quickCapture.js";
import "./quick.css";

// A draft's data as the storage client's map of unsaved files: previews and downloads read it there.
const draftData = (drafts, id) => {
  const draft = drafts.find((d) => d.attachment.id === id);
  return draft ? { [id]: draft.raw } : null;
};

const AREAS = [
  ["inbox", "Входящие", "inbox"],
  ["task", "Задача", "todo"],
  ["note", "Заметка", "notes"],
  ["remind", "Напомнить", "bell"],
];

function QuickHead({ host, hide }) {
  return (
    <div className="row quickHead">
      <img src="/sorvik.svg" width="26" alt="" />
      <h1 className="fill" onPointerDown={(event) => event.button === 0 && host.startDragging?.().catch?.(() => {})}>
        Быстрый ввод
      </h1>
      <span className="keyHint">Esc · Скрыть</span>
      <IconButton name="close" label="Скрыть ввод" action={hide} />
    </div>
  );
}

// Finance is offered only for a typed amount without files.
function QuickAreas({ area, setArea, sending, finance }) {
  const shown = finance ? [...AREAS, ["finance", "В финансы", "wallet"]] : AREAS;
  return (
    <div className="row quickAreas" role="group" aria-label="Куда сохранить">
      {shown.map(([id, name, icon]) => (
        <button
          key={id}
          type="button"
          className={area === id ? "on" : ""}
          aria-pressed={area === id}
          disabled={sending}
          onClick={() => setArea(id)}
        >
          <Icon name={icon} />
          {name}
        </button>
      ))}
    </div>
  );
}

function QuickFiles({ files, sending, amount, view }) {
  const { drafts, reading, addFiles, remove } = files;
  const attach = useRef(null);
  return (
    <div className="row quickFiles">
      <IconButton
        name="clip"
        label="Прикрепить файл"
        action={() => attach.current?.click()}
        disabled={reading || sending}
      />
      <input
        ref={attach}
        type="file"
        multiple
        hidden
        onChange={(event) => {
          const list = [...event.target.files];
          event.target.value = "";
          addFiles(list);
        }}
      />
      {drafts.map(({ attachment }) => (
        <span key={attachment.id} className="row quickDraft">
          {attachment.thumb ? (
            <button type="button" aria-label={"Открыть " + attachment.name} onClick={() => view(attachment)}>
              <img src={attachment.thumb} alt="" />
              {attachment.name}
            </button>
          ) : (
            <span className="clip">{attachment.name}</span>
          )}
          <IconButton
            name="close"
            label={"Убрать " + attachment.name}
            disabled={sending}
            action={() => remove(attachment.id)}
          />
        </span>
      ))}
      {reading ? (
        <span className="dim">Читаю вложение…</span>
      ) : !drafts.length && !amount ? (
        <span className="dim">Ctrl + V · Вставить из буфера</span>
      ) : null}
    </div>
  );
}

function QuickFinance({ finance, booked, hasFiles, setAccount, setCategory }) {
  const { amount, account } = booked;
  return (
    <div className="quickFinance">
      <p>
        {hasFiles
          ? "Для вложений выберите «Входящие»"
          : amount && account
            ? `${amount.kind === "income" ? "Доход" : "Расход"} · ${moneyText(amount.amount, account.currency, finance.hidden)}${amount.monthly ? " · Подписка ежемесячно" : ""}`
            : "Введите сумму со знаком + или −"}
      </p>
      <div className="row">
        <select aria-label="Счёт" value={account?.id ?? ""} onChange={(event) => setAccount(event.target.value)}>
          {finance.accounts.map((a) => (
            <option key={a.id} value={a.id}>
              {a.name + " · " + a.currency}
            </option>
          ))}
        </select>
        <select aria-label="Категория" value={booked.category} onChange={(event) => setCategory(event.target.value)}>
          <option value="">Без категории</option>
          {finance.categories.map((c) => (
            <option key={c.id} value={c.id}>
              {categoryPath(finance, c.id)}
            </option>
          ))}
        </select>
      </div>
    </div>
  );
}

function QuickTarget({ choices, target, setTarget }) {
  const boards = choices?.boards ?? [];
  const board = boards.find((b) => b.id === target.board);
  if (!boards.length) return <p className="dim">Сначала откройте доску с незавершённой колонкой.</p>;
  return (
    <div className="row quickTarget">
      <select
        aria-label="Доска"
        value={target.board}
        onChange={(event) => setTarget(defaultTarget(choices, event.target.value))}
      >
        {boards.map((b) => (
          <option key={b.id} value={b.id}>
            {optionName(b.name)}
          </option>
        ))}
      </select>
      <select
        aria-label="Колонка"
        value={target.col}
        onChange={(event) => setTarget(defaultTarget(choices, target.board, Number(event.target.value)))}
      >
        {(board?.cols ?? []).map((c) => (
          <option key={c.index} value={c.index}>
            {optionName(c.name)}
          </option>
        ))}
      </select>
    </div>
  );
}

// The reminder's day and time go through the shared date field and clock; a cleared field keeps
// the chosen moment.
function QuickRemind({ now, minute, setMinute }) {
  const [day, time] = [minute.slice(0, 10), minute.slice(11)];
  return (
    <div className="row quickRemind">
      <DateField
        type="date"
        label="Дата"
        required
        min={addDays(0, now())}
        value={day}
        now={now()}
        onChange={(event) => event.target.value && setMinute(event.target.value + "T" + time)}
      />
      <DateField
        type="time"
        label="Время"
        required
        maxLength={5}
        mask={quickTimeText}
        value={time}
        now={now()}
        onChange={(event) => event.target.value && setMinute(day + "T" + event.target.value)}
      />
      <button type="button" onClick={() => setMinute(minuteIn(10, now()))}>
        +10 мин
      </button>
      <button type="button" onClick={() => setMinute(minuteIn(60, now()))}>
        +1 ч
      </button>
      <button type="button" onClick={() => setMinute(addDays(1, now()) + "T09:00")}>
        Завтра, 9:00
      </button>
    </div>
  );
}

export default function QuickWindow({ host }) {
  const field = useRef(null);
  const root = useRef(null);
  const capture = useQuickCapture(host, field);
  const { choices, files, booked, area, sending, error } = capture;
  const [viewing, setViewing] = useState(null);
  const finance = choices?.finance;
  const hasFiles = files.drafts.length > 0;
  const viewingData = useMemo(() => (viewing ? draftData(files.drafts, viewing.id) : null), [files.drafts, viewing]);

  // A typed day or time that is refused keeps the capture here, its reason shown at the field.
  const send = () => {
    const typed = capture.area === "remind" ? refusedDate(root.current) : null;
    if (typed) typed.field.focus();
    else capture.send();
  };
  const onKeyDown = (event) => {
    if (event.key === "Escape" && !event.isComposing && !viewing) {
      event.preventDefault();
      capture.hide();
    }
  };
  const onTextKey = (event) => {
    if (event.key === "Enter" && !event.shiftKey && !event.isComposing && !event.nativeEvent?.isComposing) {
      event.preventDefault();
      if (!event.repeat) send();
    }
  };

  const look = choices?.look;
  const classes = "shell quickCapture" + (look && isLightTheme(look.theme) ? " light" : "");
  return (
    <div
      ref={root}
      className={classes}
      data-theme={look?.theme}
      style={look ? { "--key": look.key } : undefined}
      onKeyDown={onKeyDown}
      onPaste={files.onPaste}
    >
      <QuickHead host={host} hide={capture.hide} />
      <QuickAreas area={area} setArea={capture.setArea} sending={sending} finance={!!booked.amount && !hasFiles} />
      <textarea
        ref={field}
        className="quickText"
        aria-label="Текст быстрого ввода"
        placeholder="Мысль, ссылка, скриншот или сумма, например −350 кофе…"
        value={capture.text}
        onChange={(event) => capture.setText(event.target.value)}
        onKeyDown={onTextKey}
      />
      {area !== "finance" ? (
        <QuickFiles files={files} sending={sending} amount={booked.amount} view={setViewing} />
      ) : null}
      {area === "finance" && finance ? (
        <QuickFinance
          finance={finance}
          booked={booked}
          hasFiles={hasFiles}
          setAccount={capture.setAccount}
          setCategory={capture.setCategory}
        />
      ) : null}
      {area === "task" ? <QuickTarget choices={choices} target={capture.target} setTarget={capture.setTarget} /> : null}
      {area === "remind" ? <QuickRemind now={host.now} minute={capture.minute} setMinute={capture.setMinute} /> : null}
      <div className="row quickFoot">
        {error ? (
          <p role="alert" className="fill quickError">
            {error}
          </p>
        ) : (
          <span className="fill dim">Shift + Enter · Новая строка</span>
        )}
        <button
          type="button"
          className="primary"
          aria-label="Сохранить запись"
          disabled={!capture.canSend}
          onClick={send}
        >
          {sending ? "Сохраняю…" : area === "finance" ? "Подтвердить" : "Сохранить"}{" "}
          <span className="keyHint">Enter ↵</span>
        </button>
      </div>
      {viewing ? (
        <ImageViewer
          attachment={viewing}
          local={viewingData}
          close={() => setViewing(null)}
          preview={previewSource}
          download={downloadAttachment}
          formatSize={formatSize}
        />
      ) : null}
    </div>
  );
}
