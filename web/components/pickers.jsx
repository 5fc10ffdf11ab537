// The day matrix, the clock, the picker dialog and the date field that opens it.
import { useId, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { Icon, IconButton } from "./Icon.jsx";
import { useNow } from "./useNow.js";
import { clickedOutside, useModalDialog } from "./useModalDialog.js";
import { addDays, dayParts, dayText, monthGrid } from "../model/dates.js";
import { WEEKDAY_SHORT, monthTitle, shortDay } from "../model/dateTexts.js";
import {
  FIELD_HINTS,
  MAX_DAY,
  MIN_DAY,
  padPart,
  pickerPlacement,
  shownValue,
  stepTime,
  typedComplete,
  typedPart,
  typedProblem,
  typedValue,
  wheelSteps,
} from "./pickerMath.js";

const monthOf = (day) => day.slice(0, 7);
const clampDay = (day, min, max) => (day < min ? min : day > max ? max : day);

export function DayPicker({
  days = [],
  min = MIN_DAY,
  initial,
  max = MAX_DAY,
  select,
  multi = false,
  today = addDays(0),
}) {
  const first = days.find((d) => d >= min && d <= max);
  const [month, setMonth] = useState(() => (first ?? initial ?? min).slice(0, 7) + "-01");
  const p = dayParts(month);
  const shift = (n) => {
    const total = p.year * 12 + (p.month - 1) + n;
    const next = dayText(Math.floor(total / 12), (total % 12) + 1, 1);
    setMonth(clampDay(next, min.slice(0, 7) + "-01", max.slice(0, 7) + "-01"));
  };
  const choose = (day) => {
    if (multi) setMonth(day.slice(0, 7) + "-01");
    select(day);
  };
  const thisYear = today.slice(0, 4);
  return (
    <div className="dayPicker">
      <div className="row pickerHead">
        <IconButton
          name="left"
          label="Предыдущий месяц"
          disabled={monthOf(month) <= monthOf(min)}
          action={() => shift(-1)}
        />
        <strong className="fill">{monthTitle(month)}</strong>
        {initial ? (
          <>
            <button
              type="button"
              title="На год назад"
              aria-label="На год назад"
              disabled={month.slice(0, 4) <= min.slice(0, 4)}
              onClick={() => shift(-12)}
            >
              −1 г.
            </button>
            <button
              type="button"
              title="На год вперёд"
              aria-label="На год вперёд"
              disabled={month.slice(0, 4) >= max.slice(0, 4)}
              onClick={() => shift(12)}
            >
              +1 г.
            </button>
          </>
        ) : null}
        <IconButton
          name="right"
          label="Следующий месяц"
          disabled={monthOf(month) >= monthOf(max)}
          action={() => shift(1)}
        />
      </div>
      <div className="dayGrid">
        {WEEKDAY_SHORT.map((name) => (
          <span key={name} className="weekday">
            {name}
          </span>
        ))}
        {monthGrid(month).map((day) => (
          <button
            key={day}
            type="button"
            disabled={day < min || day > max}
            aria-label={shortDay(day, true)}
            aria-pressed={days.includes(day)}
            className={
              [day === today ? "isToday" : "", monthOf(day) !== monthOf(month) ? "outsideMonth" : ""]
                .filter(Boolean)
                .join(" ") || undefined
            }
            onClick={() => choose(day)}
          >
            {Number(day.slice(8))}
          </button>
        ))}
      </div>
      {multi ? (
        <div className="row chosenDays">
          {days.length ? (
            days.map((day) => (
              <button key={day} type="button" onClick={() => select(day)}>
                {"Убрать " + shortDay(day, day.slice(0, 4) !== thisYear)}
              </button>
            ))
          ) : (
            <span className="dim">Выберите даты в календаре</span>
          )}
        </div>
      ) : null}
    </div>
  );
}

function ClockColumn({ part, value, choose, inputRef, nextRef, wheel }) {
  const [h, m] = value.split(":");
  const own = part === "hours" ? h : m;
  const [text, setText] = useState(own);
  const [shown, setShown] = useState(own);
  if (shown !== own) {
    setShown(own);
    setText(own);
  }
  const size = part === "hours" ? 24 : 60;
  const word = part === "hours" ? "Часы " : "Минуты ";
  const around = (k) => String((((Number(own) + k) % size) + size) % size).padStart(2, "0");
  const set = (v) => choose(part === "hours" ? v + ":" + m : h + ":" + v);
  const onKey = (event) => {
    if (event.key === "ArrowUp" || event.key === "ArrowDown") {
      event.preventDefault();
      const delta = (event.key === "ArrowUp" ? 1 : -1) * (part === "minutes" && event.shiftKey ? 5 : 1);
      choose(stepTime(value, part, delta));
    } else if (event.key === ":" && part === "hours") {
      event.preventDefault();
      nextRef?.current?.focus();
    }
  };
  const onChange = (event) => {
    const typed = typedPart(value, part, event.target.value);
    if (!typed) return;
    if (typed.value.includes(":") && event.target.value.includes(":")) {
      choose(typed.value);
      nextRef?.current?.focus();
      return;
    }
    setText(event.target.value);
    if (event.target.value.length === 2) set(event.target.value);
    if (typed.next) nextRef?.current?.focus();
  };
  return (
    <div className="clockColumn" onWheel={(event) => wheel(event, part)}>
      {[-2, -1].map((k) => (
        <button key={k} type="button" aria-label={word + around(k)} onClick={() => set(around(k))}>
          {around(k)}
        </button>
      ))}
      <input
        ref={inputRef}
        aria-label={part === "hours" ? "Часы" : "Минуты"}
        inputMode="numeric"
        value={text}
        onFocus={(e) => e.target.select()}
        onClick={(e) => e.target.select()}
        onKeyDown={onKey}
        onChange={onChange}
        onBlur={() => {
          const padded = padPart(text);
          setText(padded);
          if (padded !== own) set(padded);
        }}
      />
      {[1, 2].map((k) => (
        <button key={k} type="button" aria-label={word + around(k)} onClick={() => set(around(k))}>
          {around(k)}
        </button>
      ))}
    </div>
  );
}

export function ClockPicker({ value, choose }) {
  const hours = useRef(null);
  const minutes = useRef(null);
  const wheelState = useRef(null);
  const wheel = (event, part) => {
    if (event.ctrlKey) return;
    const r = wheelSteps(wheelState.current, part, event.deltaY, event.deltaMode, event.timeStamp);
    wheelState.current = r.state;
    if (r.steps) choose(stepTime(value, part, -r.steps * (part === "minutes" && event.shiftKey ? 5 : 1)));
  };
  const m = value.slice(3);
  return (
    <div className="clockPicker">
      <div className="row">
        <ClockColumn part="hours" value={value} choose={choose} inputRef={hours} nextRef={minutes} wheel={wheel} />
        <span>:</span>
        <ClockColumn part="minutes" value={value} choose={choose} inputRef={minutes} wheel={wheel} />
      </div>
      <div className="row quarters">
        {["00", "15", "30", "45"].map((q) => (
          <button
            key={q}
            type="button"
            aria-label={"Установить минуты " + q}
            aria-pressed={m === q}
            onClick={() => choose(value.slice(0, 3) + q)}
          >
            {":" + q}
          </button>
        ))}
      </div>
    </div>
  );
}

export function PickerDialog({
  type,
  value,
  min = MIN_DAY,
  max = MAX_DAY,
  required,
  anchor,
  report,
  close,
  now: given,
}) {
  const now = useNow(given);
  const ref = useModalDialog(close);
  const titleId = useId();
  const today = addDays(0, now);
  const [day, setDay] = useState(() => (type === "time" ? "" : value ? value.slice(0, 10) : clampDay(today, min, max)));
  const [time, setTime] = useState(() =>
    type === "time" ? value || "09:00" : type === "datetime-local" && value ? value.slice(11, 16) : "09:00",
  );
  const [onClock, setOnClock] = useState(type === "time");
  useLayoutEffect(() => {
    const place = () => {
      const dialog = ref.current;
      const field = anchor?.getBoundingClientRect?.();
      if (!dialog || !field) return;
      const r = dialog.getBoundingClientRect();
      const at = pickerPlacement(
        field,
        { width: r.width, height: r.height },
        { width: window.innerWidth, height: window.innerHeight },
      );
      dialog.style.left = at.left + "px";
      dialog.style.top = at.top + "px";
    };
    place();
    window.addEventListener("resize", place);
    return () => window.removeEventListener("resize", place);
  });
  const pickDay = (d) => {
    if (type === "date") report(d);
    else {
      setDay(d);
      setOnClock(true);
    }
  };
  const done = () => report(type === "time" ? time : day + "T" + time);
  const nowTime = () => {
    const date = new Date(now);
    setTime(String(date.getHours()).padStart(2, "0") + ":" + String(date.getMinutes()).padStart(2, "0"));
  };
  return (
    <dialog
      ref={ref}
      className="popup fieldPicker"
      aria-label={onClock ? "Выбор времени" : "Выбор даты"}
      aria-labelledby={titleId}
      onKeyDown={(event) => {
        if (event.key === "Escape" && !event.isComposing) {
          event.preventDefault();
          close();
        } else if (event.key === "Enter" && onClock && event.target.tagName === "INPUT") {
          event.preventDefault();
          done();
        }
        event.stopPropagation();
      }}
      onClick={(event) => {
        if (clickedOutside(event, ref.current)) close();
      }}
    >
      <div className="row dialogHead">
        <h2 id={titleId}>{onClock ? "Время" : "Дата"}</h2>
        {onClock && type === "datetime-local" ? (
          <button type="button" onClick={() => setOnClock(false)}>
            {shortDay(day, true)}
          </button>
        ) : null}
        <IconButton name="close" label="Закрыть" action={close} />
      </div>
      {onClock ? (
        <ClockPicker value={time} choose={setTime} />
      ) : (
        <DayPicker days={day ? [day] : []} min={min} max={max} initial={day || today} select={pickDay} today={today} />
      )}
      <div className="row actions">
        {!required && value ? (
          <button type="button" onClick={() => report("")}>
            Очистить
          </button>
        ) : null}
        {onClock ? (
          <>
            <button type="button" onClick={nowTime}>
              Сейчас
            </button>
            <button type="button" className="primary" onClick={done}>
              Готово
            </button>
          </>
        ) : (
          <>
            <button type="button" onClick={close}>
              Отмена
            </button>
            <button type="button" disabled={today < min || today > max} onClick={() => pickDay(today)}>
              Сегодня
            </button>
          </>
        )}
      </div>
    </dialog>
  );
}

// The field's own input: a text the user types as they read it (31.12.2026, 0829, 8:29 …), shown
// plainly empty when there is no value. The engine's own date and time inputs show today's date
// in an empty field and drop digits typed in one go. A text that is no value (31.02.2026) stays
// in the field with the reason told beside it, and marks the input invalid, so that no form takes
// the old value in its place.
// `mask`, when given, rewrites the typed text before it is read.
function TypedInput({ type, label, value, min, max, required, now, onChange, tell, problemId, mask, ...rest }) {
  const input = useRef(null);
  const [text, setText] = useState(null);
  const [problem, setProblem] = useState("");
  const [told, setTold] = useState(false);
  const [seen, setSeen] = useState(value);
  const [mine, setMine] = useState(null);
  if (seen !== value) {
    // A value from the picker or the form replaces whatever was typed.
    setSeen(value);
    if (text !== null && value !== mine) {
      setText(null);
      setProblem("");
      setTold(false);
    }
  }
  const shown = text === null ? "" : problem;
  useLayoutEffect(() => {
    input.current?.setCustomValidity(shown);
    tell(told ? shown : "");
  });
  const judge = (el, typed, show) => {
    const p = typedProblem(type, typed, { now: now ?? Date.now(), min, max });
    el.setCustomValidity(p);
    setProblem(p);
    setTold(show && !!p);
    return p;
  };
  const report = (read) => {
    setMine(read);
    if (read !== value) onChange?.({ target: { value: read } });
  };
  const settle = (el, typed) => {
    if (typed.trim() === "") {
      setText(null);
      judge(el, "", false);
      report("");
      return;
    }
    if (judge(el, typed, true)) return;
    setText(null);
    report(typedValue(type, typed, now ?? Date.now()));
  };
  return (
    <input
      ref={input}
      type="text"
      inputMode="numeric"
      autoComplete="off"
      aria-label={label}
      data-type={type}
      placeholder={FIELD_HINTS[type]}
      aria-invalid={(told && !!shown) || undefined}
      aria-describedby={told && shown ? problemId : undefined}
      required={required}
      value={text ?? shownValue(type, value)}
      {...rest}
      onInvalid={(event) => {
        if (problem) setTold(true);
        rest.onInvalid?.(event);
      }}
      onChange={(event) => {
        const typed = mask ? mask(event.target.value) : event.target.value;
        setText(typed);
        if (typed.trim() === "") {
          judge(event.target, "", false);
          report("");
          return;
        }
        // A finished text is judged at once; one still being typed only when the field is left.
        const complete = typedComplete(type, typed);
        if (judge(event.target, typed, complete) || !complete) return;
        report(typedValue(type, typed, now ?? Date.now()));
      }}
      onBlur={(event) => {
        if (text !== null) settle(event.target, text);
        rest.onBlur?.(event);
      }}
      onKeyDown={(event) => {
        if (event.key === "Enter" && text !== null) settle(event.target, text);
        if (event.key === "Escape" && text !== null) {
          event.stopPropagation();
          setText(null);
          judge(event.target, "", false);
        }
        rest.onKeyDown?.(event);
      }}
    />
  );
}

// The first date or time field under `root` whose typed text is refused: {field, message}, or
// null. The field is told so, as a form's own validation would, and shows why. Forms that check
// their own fields (or have no native validation) ask this before saving.
export function refusedDate(root) {
  for (const field of root?.querySelectorAll?.("input[data-type]") ?? []) {
    if (field.validity?.customError) {
      field.dispatchEvent(new Event("invalid", { cancelable: true }));
      return { field, message: field.validationMessage };
    }
  }
  return null;
}

export function DateField({
  type = "date",
  value,
  onChange,
  min,
  max,
  required,
  label,
  now,
  input: ownInput,
  keepRoom = false,
  ...rest
}) {
  // Where the picker opens: the field and the frame around it, found when it is opened.
  const [place, setPlace] = useState(null);
  const [problem, tell] = useState("");
  const problemId = useId();
  const button = useRef(null);
  const wrap = useRef(null);
  const setOpen = (open) => {
    const field = wrap.current;
    setPlace(open && field ? { anchor: field, host: field.closest(".shell") ?? document.getElementById("mk") } : null);
  };
  const report = (text) => {
    setOpen(false);
    onChange?.({ target: { value: text } });
  };
  const close = () => {
    setOpen(false);
    setTimeout(() => {
      if (!document.activeElement || document.activeElement === document.body) button.current?.focus();
    }, 0);
  };
  const onKey = (event) => {
    if (event.key === "F4" || (event.altKey && event.key === "ArrowDown")) {
      event.preventDefault();
      setOpen(true);
    }
  };
  // One box with its reason: a reason never becomes an item of its own in the row or grid
  // around, so it never pushes a neighbouring field aside or down.
  return (
    <span className="dateCell">
      <span className="dateField" ref={wrap} onKeyDown={onKey}>
        {ownInput ?? (
          <TypedInput
            type={type}
            label={label}
            value={value ?? ""}
            min={min}
            max={max}
            required={required}
            now={now}
            onChange={onChange}
            tell={tell}
            problemId={problemId}
            {...rest}
          />
        )}
        <button
          ref={button}
          type="button"
          className="ic"
          aria-label={type === "time" ? "Выбрать время" : "Открыть календарь"}
          title={type === "time" ? "Выбрать время" : "Открыть календарь"}
          onClick={() => setOpen(true)}
        >
          <Icon name={type === "time" ? "clock" : "calendar"} />
        </button>
        {place?.host
          ? createPortal(
              <PickerDialog
                type={type}
                value={value}
                min={min || MIN_DAY}
                max={max || MAX_DAY}
                required={required}
                anchor={place.anchor}
                report={report}
                close={close}
                now={now}
              />,
              place.host,
            )
          : null}
      </span>
      {problem || keepRoom ? (
        <span id={problemId} className={"fieldProblem" + (keepRoom ? " keptRoom" : "")} role="alert">
          {problem}
        </span>
      ) : null}
    </span>
  );
}
