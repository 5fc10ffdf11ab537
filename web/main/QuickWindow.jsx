// The quick input window: a thought, a link, a sum or pasted files, sent to the main window,
// which applies the capture and answers. The window holds no workspace of its own.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { Icon, IconButton } from "../components/Icon.jsx";
import { ImageViewer } from "../components/ImageViewer.jsx";
import { checkBatch, formatSize, readAttachment } from "../api/attachments.js";
import { pastedFiles } from "../api/clipboard.js";
import { NO_TARGET, defaultTarget } from "../model/capture.js";
import { addDays, isFutureMinute, nowMinute } from "../model/dates.js";
import { categoryPath, moneyText } from "../model/finance.js";
import { guessCategory, quickAmount } from "../model/financeRules.js";
import { isLightTheme } from "../model/look.js";
import { newId } from "../model/ids.js";
import "./quick.css";

const ANSWER_MS = 30000;
const NO_ANSWER = "Нет ответа от Sorvik. Проверьте приложение и повторите.";
const AREAS = [["inbox", "Входящие", "inbox"], ["task", "Задача", "todo"], ["note", "Заметка", "notes"], ["remind", "Напомнить", "bell"]];

const errorText = (error) => (typeof error === "string" ? error : error?.message ?? String(error));
const minuteIn = (minutes, now) => nowMinute(now + minutes * 60000);

// Digits and colons only; three or four digits get their colon after the first two.
export function timeInput(text) {
  const kept = String(text).replace(/[^\d:]/g, "");
  const digits = /^\d{3,4}$/.test(kept) ? kept.slice(0, 2) + ":" + kept.slice(2) : kept;
  return digits.slice(0, 5);
}

export default function QuickWindow({ host }) {
  const [choices, setChoices] = useState(null);
  const [target, setTarget] = useState(NO_TARGET);
  const [text, setText] = useState("");
  const [area, setArea] = useState("inbox");
  const [account, setAccount] = useState("");
  const [category, setCategory] = useState(null);
  const [minute, setMinute] = useState(() => minuteIn(10, host.now()));
  const [drafts, setDrafts] = useState([]);
  const [viewing, setViewing] = useState(null);
  const [reading, setReading] = useState(false);
  const [error, setError] = useState("");
  const [sending, setSending] = useState(false);
  // What the event handlers read: the latest values, the capture's id and its answer timer.
  const state = useRef(null);
  if (state.current === null) state.current = { captureId: newId(), timer: null };
  useLayoutEffect(() => {
    Object.assign(state.current, { text, drafts, sending, reading, target });
  });
  const field = useRef(null);
  const attach = useRef(null);

  const focusText = () => setTimeout(() => field.current?.focus(), 0);

  const hide = useCallback(() => {
    if (state.current.sending) return;
    host.commands.quickHide().catch(() => {});
  }, [host]);

  const finish = useCallback((failure) => {
    clearTimeout(state.current.timer);
    state.current.timer = null;
    setSending(false);
    state.current.sending = false;
    if (failure) {
      setError(failure);
      focusText();
      return;
    }
    host.commands.quickHide().catch(() => {});
    setText("");
    setDrafts([]);
    setTarget(NO_TARGET);
    setAccount("");
    setCategory(null);
    setError("");
    setMinute(minuteIn(10, host.now()));
    setArea("inbox");
    state.current.captureId = newId();
  }, [host]);

  const onShow = useCallback(() => {
    performance.mark?.("quick-shown");
    const s = state.current;
    if (!s.text && !s.drafts.length && !s.sending) {
      setTarget(NO_TARGET);
      setMinute(minuteIn(10, host.now()));
      setError("");
    }
    host.commands.quickMessage("context").catch((e) => setError(errorText(e)));
    field.current?.focus();
    // The first frame with the field focused, for the latency measurements.
    requestAnimationFrame(() => {
      if (document.activeElement === field.current) performance.mark?.("quick-ready");
    });
  }, [host]);

  useEffect(() => {
    let live = true;
    const offs = [];
    const onMessage = ({ payload }) => {
      if (!payload || typeof payload !== "object") return;
      if (payload.choices) {
        setChoices(payload.choices);
        setTarget((old) => defaultTarget(payload.choices, old.board || payload.choices.current, old.board ? old.col : undefined));
        return;
      }
      if (state.current.sending && payload.id === state.current.captureId) finish(payload.error);
    };
    Promise.all([host.listen("quick-show", onShow), host.listen("quick-message", onMessage)]).then((list) => {
      if (!live) {
        list.forEach((off) => off());
        return;
      }
      offs.push(...list);
      onShow();
    }, (e) => live && setError(errorText(e)));
    return () => {
      live = false;
      offs.forEach((off) => off());
    };
  }, [host, onShow, finish]);

  const amount = quickAmount(text);
  const finance = choices?.finance;
  const chosenAccount = finance?.accounts.find((a) => a.id === (account || finance.main)) ?? finance?.accounts[0];
  const guessed = finance && amount ? guessCategory(finance.categories, amount.note) : "";
  const chosenCategory = category ?? guessed;
  const boards = choices?.boards ?? [];
  const board = boards.find((b) => b.id === target.board);

  const addFiles = async (files) => {
    if (!files.length || state.current.reading || state.current.sending) return;
    try {
      checkBatch(files, state.current.drafts.map((d) => d.attachment));
    } catch (e) {
      setError(errorText(e));
      return;
    }
    setReading(true);
    state.current.reading = true;
    let failure = "";
    const read = [];
    for (const file of files) {
      try {
        read.push(await readAttachment(file));
      } catch (e) {
        failure ||= errorText(e);
      }
    }
    setDrafts((old) => [...old, ...read]);
    setReading(false);
    setError(failure);
  };

  const onPaste = async (event) => {
    if (event.clipboardData?.getData?.("text")) return;
    const own = event.clipboardData?.files?.length;
    if (own) event.preventDefault();
    try {
      const files = await pastedFiles(event, { inside: host.inside });
      await addFiles(files);
    } catch (e) {
      setError(errorText(e));
    }
  };

  const canSend = !reading && !sending && (text.trim() !== "" || drafts.length > 0)
    && (area !== "finance" || (!!amount && !!chosenAccount && !drafts.length))
    && (area !== "task" || !!target.board);

  const send = () => {
    if (!canSend) return;
    if (area === "remind" && !isFutureMinute(minute, host.now())) {
      setError("Выберите будущее время.");
      return;
    }
    const id = state.current.captureId;
    const uploads = Object.fromEntries(drafts.map((d) => [d.attachment.id, d.raw]));
    const payload = { id, text, mode: area, at: minute, target: target.board ? target : NO_TARGET, files: drafts.map((d) => d.attachment), uploads };
    if (area === "finance") payload.payment = { account: chosenAccount.id, category: chosenCategory, currency: chosenAccount.currency };
    setSending(true);
    state.current.sending = true;
    setError("");
    state.current.timer = setTimeout(() => finish(NO_ANSWER), ANSWER_MS);
    host.commands.quickMessage(payload).catch((e) => finish(errorText(e)));
  };

  const onKeyDown = (event) => {
    if (event.key === "Escape" && !event.isComposing && !viewing) {
      event.preventDefault();
      hide();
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
  const [day, time] = [minute.slice(0, 10), minute.slice(11)];
  const setDay = (d) => setMinute(d + "T" + time);
  const setTime = (t) => setMinute(day + "T" + timeInput(t));

  return (
    <div className={classes} data-theme={look?.theme} style={look ? { "--key": look.key } : undefined} onKeyDown={onKeyDown} onPaste={onPaste}>
      <div className="row quickHead">
        <img src="/sorvik.svg" width="26" alt="" />
        <h1 className="fill" onPointerDown={(event) => event.button === 0 && host.startDragging?.().catch?.(() => {})}>Быстрый ввод</h1>
        <span className="keyHint">Esc · Скрыть</span>
        <IconButton name="close" label="Скрыть ввод" action={hide} />
      </div>
      <div className="row quickAreas" role="group" aria-label="Куда сохранить">
        {AREAS.map(([id, name, icon]) => (
          <button key={id} type="button" className={area === id ? "on" : ""} aria-pressed={area === id} disabled={sending} onClick={() => setArea(id)}>
            <Icon name={icon} />{name}
          </button>
        ))}
        {amount && !drafts.length ? (
          <button type="button" className={area === "finance" ? "on" : ""} aria-pressed={area === "finance"} disabled={sending} onClick={() => setArea("finance")}>
            <Icon name="wallet" />В финансы
          </button>
        ) : null}
      </div>
      <textarea ref={field} className="quickText" aria-label="Текст быстрого ввода" placeholder="Мысль, ссылка, скриншот или сумма, например −350 кофе…"
        value={text} onChange={(event) => setText(event.target.value)} onKeyDown={onTextKey} />
      {area !== "finance" ? (
        <div className="row quickFiles">
          <IconButton name="clip" label="Прикрепить файл" action={() => attach.current?.click()} disabled={reading || sending} />
          <input ref={attach} type="file" multiple hidden onChange={(event) => {
            const files = [...event.target.files];
            event.target.value = "";
            addFiles(files);
          }} />
          {drafts.map(({ attachment }) => (
            <span key={attachment.id} className="row quickDraft">
              {attachment.thumb ? (
                <button type="button" aria-label={"Открыть " + attachment.name} onClick={() => setViewing(attachment)}>
                  <img src={attachment.thumb} alt="" />{attachment.name}
                </button>
              ) : <span className="clip">{attachment.name}</span>}
              <IconButton name="close" label={"Убрать " + attachment.name} disabled={sending}
                action={() => setDrafts((old) => old.filter((d) => d.attachment.id !== attachment.id))} />
            </span>
          ))}
          {reading ? <span className="dim">Читаю вложение…</span> : !drafts.length && !amount ? <span className="dim">Ctrl + V · Вставить из буфера</span> : null}
        </div>
      ) : null}
      {area === "finance" && finance ? (
        <div className="quickFinance">
          <p>
            {drafts.length ? "Для вложений выберите «Входящие»"
              : amount && chosenAccount
                ? `${amount.kind === "income" ? "Доход" : "Расход"} · ${moneyText(amount.amount, chosenAccount.currency, finance.hidden)}${amount.monthly ? " · Подписка ежемесячно" : ""}`
                : "Введите сумму со знаком + или −"}
          </p>
          <div className="row">
            <select aria-label="Счёт" value={chosenAccount?.id ?? ""} onChange={(event) => setAccount(event.target.value)}>
              {finance.accounts.map((a) => <option key={a.id} value={a.id}>{a.name + " · " + a.currency}</option>)}
            </select>
            <select aria-label="Категория" value={chosenCategory} onChange={(event) => setCategory(event.target.value)}>
              <option value="">Без категории</option>
              {finance.categories.map((c) => <option key={c.id} value={c.id}>{categoryPath(finance, c.id)}</option>)}
            </select>
          </div>
        </div>
      ) : null}
      {area === "task" ? (
        boards.length ? (
          <div className="row quickTarget">
            <select aria-label="Доска" value={target.board} onChange={(event) => setTarget(defaultTarget(choices, event.target.value))}>
              {boards.map((b) => <option key={b.id} value={b.id}>{b.name}</option>)}
            </select>
            <select aria-label="Колонка" value={target.col} onChange={(event) => setTarget(defaultTarget(choices, target.board, Number(event.target.value)))}>
              {(board?.cols ?? []).map((c) => <option key={c.index} value={c.index}>{c.name}</option>)}
            </select>
          </div>
        ) : <p className="dim">Сначала откройте доску с незавершённой колонкой.</p>
      ) : null}
      {area === "remind" ? (
        <div className="row quickRemind">
          <input type="date" aria-label="Дата" min={addDays(0, host.now())} value={day} onChange={(event) => setDay(event.target.value)} />
          <input aria-label="Время" maxLength={5} placeholder="ЧЧ:ММ" value={time} onChange={(event) => setTime(event.target.value)} />
          <button type="button" onClick={() => setMinute(minuteIn(10, host.now()))}>+10 мин</button>
          <button type="button" onClick={() => setMinute(minuteIn(60, host.now()))}>+1 ч</button>
          <button type="button" onClick={() => setMinute(addDays(1, host.now()) + "T09:00")}>Завтра, 9:00</button>
        </div>
      ) : null}
      <div className="row quickFoot">
        {error ? <p role="alert" className="fill quickError">{error}</p> : <span className="fill dim">Shift + Enter · Новая строка</span>}
        <button type="button" className="primary" aria-label="Сохранить запись" disabled={!canSend} onClick={send}>
          {sending ? "Сохраняю…" : area === "finance" ? "Подтвердить" : "Сохранить"} <span className="keyHint">Enter ↵</span>
        </button>
      </div>
      {viewing ? (
        <ImageViewer attachment={viewing} local={drafts.find((d) => d.attachment.id === viewing.id)?.raw} close={() => setViewing(null)}
          preview={async (a, raw) => (raw && a.mime ? `data:${a.mime};base64,${raw}` : a.thumb)} download={async () => {}} formatSize={formatSize} />
      ) : null}
    </div>
  );
}
