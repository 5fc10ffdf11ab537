// The reminder centre: every personal and task reminder, those ringing now first, with
// snoozing, finishing and removing, and the notification settings with a test button.
import { useState } from "react";
import { useClock, useDialogs, usePage, useShell, useWorkspace } from "../../components/pageContext.jsx";
import { useNow } from "../../components/useNow.js";
import { Icon } from "../../components/Icon.jsx";
import { confirmAction } from "../../components/confirm.jsx";
import { minuteDate } from "../../model/dates.js";
import { formatMoment } from "../../model/dateTexts.js";
import { REMINDER_OFFSETS } from "../../model/due.js";
import { alertsOf, lookOf } from "../../model/look.js";
import { setDesign } from "../../model/changes.js";
import { recurrenceName } from "../../model/recurrence.js";
import { dateContext, dayLabel } from "../../model/search.js";
import {
  chipColor,
  dismissReminder,
  isInboxReminder,
  nextOf,
  reminderGroups,
  snoozeReminder,
} from "../../model/planner.js";
import { MODES, soundsOf } from "../../model/alerts.js";
import { normalizeLook } from "../../model/kest.js";
import { previewSend, testNotification } from "../../api/commands.js";
import "./reminders.css";

const MODE_NAMES = Object.fromEntries(MODES);
const TEST_SENT = "Пробный баннер отправлен.";
const SYSTEM_SENT =
  "Запрос передан Linux. Если баннер не появился, проверьте настройки уведомлений и режим «Не беспокоить».";

export default function ReminderCenter() {
  const { workspace, commit } = useWorkspace();
  const { now } = useClock();
  const { page } = usePage();
  const { open } = useDialogs();
  const { inside } = useShell();
  const nowMs = useNow(minuteDate(now)?.getTime());
  const { ringing, upcoming } = reminderGroups(workspace, page.filter, nowMs);
  const query = page.filter.query;
  const empty = ringing.length + upcoming.length === 0;
  return (
    <section className="page reminderCenter" data-page="reminders" aria-label="Напоминания">
      <AlertsPanel workspace={workspace} commit={commit} open={open} inside={inside} />
      {empty ? (
        <div className="empty">
          {query ? (
            <>
              <h2>Ничего не найдено</h2>
              <p>Попробуйте другой запрос.</p>
            </>
          ) : (
            <>
              <h2>Пока нет напоминаний</h2>
              <p>Создайте личное напоминание или задайте время в карточке задачи.</p>
              <button
                type="button"
                className="primary"
                aria-label="Добавить напоминание"
                onClick={() => open({ kind: "reminder" })}
              >
                Создать напоминание
              </button>
            </>
          )}
        </div>
      ) : null}
      {ringing.length ? (
        <Group title="Требуют внимания" items={ringing} ringing {...{ workspace, commit, open, nowMs }} />
      ) : null}
      {upcoming.length ? (
        <Group title="Предстоящие" items={upcoming} ringing={false} {...{ workspace, commit, open, nowMs }} />
      ) : null}
    </section>
  );
}

function Group({ title, items, ringing, workspace, commit, open, nowMs }) {
  return (
    <section className="reminderGroup" aria-label={title}>
      <h3>
        {title} <span className="badge">{items.length}</span>
      </h3>
      <ul>
        {items.map((item) => (
          <Item key={item.id + item.at} {...{ item, ringing, workspace, commit, open, nowMs }} />
        ))}
      </ul>
    </section>
  );
}

function Item({ item, ringing, workspace, commit, open, nowMs }) {
  const row = item.event;
  const context = dateContext(nowMs);
  const change = (next) => {
    if (next !== workspace) commit(next);
  };
  const snooze = (minutes) => change(snoozeReminder(workspace, item, minutes, nowMs));
  const finish = async () => {
    if (!ringing && !row && item.repeat && !(await confirmAction("Удалить напоминание и все его повторы?", "Удалить")))
      return;
    change(dismissReminder(workspace, item, ringing));
  };
  const next = ringing && item.repeat ? nextOf(item) : null;
  const lastLabel = ringing
    ? item.repeat
      ? "Завершить этот повтор"
      : "Снять напоминание"
    : row
      ? "Отключить напоминание"
      : item.repeat
        ? "Удалить серию"
        : "Удалить напоминание";
  const openItem = () =>
    row
      ? open({ kind: "task", item: row.task, col: row.task.col, boardIndex: row.board })
      : open({ kind: "reminder", reminder: item });
  const board = row ? workspace.boards[row.board] : null;
  return (
    <li
      className={"reminderItem" + (ringing ? " ringing" : "")}
      style={row ? { "--event": chipColor(workspace, row, nowMs) } : undefined}
    >
      <button
        type="button"
        className="fill"
        onClick={openItem}
        aria-label={row ? item.name : "Изменить напоминание · " + item.name}
      >
        <small>
          <Icon name="bell" />
          {formatMoment(item.at)}
        </small>
        <b>{item.name}</b>
        {row ? (
          <small>
            {board.name} · {board.cols[row.task.col]?.name} · {"Срок · " + dayLabel(row.task.due, context)}
            {row.task.details?.time ? " " + row.task.details.time : ""}
          </small>
        ) : item.repeat ? (
          <small>
            <Icon name="repeat" />
            {recurrenceName(item.repeat)}
            {isInboxReminder(workspace, item) ? " · Входящие" : ""}
            {next ? " · Далее " + formatMoment(next) : ""}
          </small>
        ) : (
          <small>{isInboxReminder(workspace, item) ? "Входящие" : "Личное напоминание"}</small>
        )}
      </button>
      <div className="row reminderActions">
        {ringing ? (
          <>
            <button
              type="button"
              title="Отложить на 10 минут"
              aria-label="Отложить на 10 минут"
              onClick={() => snooze(10)}
            >
              +10 мин
            </button>
            <button type="button" title="Отложить на час" aria-label="Отложить на час" onClick={() => snooze(60)}>
              +1 ч
            </button>
          </>
        ) : null}
        <button type="button" onClick={finish}>
          {lastLabel}
        </button>
      </div>
    </li>
  );
}

function AlertsPanel({ workspace, commit, open, inside }) {
  const design = workspace.design;
  const alerts = alertsOf(design);
  const [status, setStatus] = useState("");
  const [busy, setBusy] = useState(false);
  const quiet = alerts.quiet && alerts.mode !== "inside" ? " · Тихие часы " + alerts.from + " — " + alerts.to : "";
  const setMode = (mode) =>
    commit(setDesign(workspace, { alerts: { ...alerts, mode }, notifications: mode !== "inside" }), true);
  const test = async () => {
    setBusy(true);
    setStatus("");
    try {
      if (alerts.mode === "kest") {
        await previewSend(
          {
            ...normalizeLook(workspace.personal?.kest ?? null),
            options: alerts,
            theme: lookOf(design).theme,
            repeat: 10,
            title: "Проверка уведомлений",
            subtitle: "Так будет выглядеть напоминание",
          },
          false,
        );
        setStatus(TEST_SENT);
      } else {
        await testNotification(alerts.sound, soundsOf(alerts));
        setStatus(SYSTEM_SENT);
      }
    } catch (error) {
      setStatus(String(error?.message ?? error));
    } finally {
      setBusy(false);
    }
  };
  return (
    <details className="alertsPanel">
      <summary>
        <span>
          {"Уведомления · " + MODE_NAMES[alerts.mode]}
          {quiet}
        </span>
        <small>
          {alerts.mode === "inside"
            ? "Напоминания видны только в окне приложения."
            : "Для уведомлений в фоне сверните Sorvik в трей."}
        </small>
        <span className="settingsLink">Настройки</span>
      </summary>
      <label>
        Показывать уведомления
        <select value={alerts.mode} onChange={(event) => setMode(event.target.value)}>
          {MODES.map(([id, name]) => (
            <option key={id} value={id}>
              {name}
            </option>
          ))}
        </select>
      </label>
      <label>
        Для новых сроков
        <select
          value={design.defaultReminder ?? -1}
          onChange={(event) => commit(setDesign(workspace, { defaultReminder: Number(event.target.value) }), true)}
        >
          {REMINDER_OFFSETS.map(([minutes, name]) => (
            <option key={minutes} value={minutes}>
              {name}
            </option>
          ))}
        </select>
      </label>
      <p className="hint">Пропущенные напоминания появятся при следующем запуске.</p>
      <p className="hint">Если время не указано, отсчёт идёт от 09:00. Срок задачи истекает в конце дня.</p>
      {inside ? (
        <div className="row">
          <button type="button" onClick={() => open({ kind: "settings", tab: "alerts" })}>
            Параметры уведомлений
          </button>
          {alerts.mode !== "inside" ? (
            <button type="button" disabled={busy} onClick={test}>
              Проверить уведомления
            </button>
          ) : null}
        </div>
      ) : null}
      {status ? (
        <p className="status" role="status">
          {status}
        </p>
      ) : null}
    </details>
  );
}
