// The notices of the calendar feeds and the care reminders that stay inside the main window.
import { Icon, IconButton } from "../components/Icon.jsx";
import { alertsOf } from "../model/look.js";
import { promptLines } from "../model/care.js";
import { KestFigure } from "../components/Kest.jsx";
import "./calendarNotices.css";

export function CalendarNotice({ calendar, design, go, setPage }) {
  const notice = calendar.insideNotice;
  if (!notice) return null;
  const found = calendar.feeds.find(notice.reference);
  const meeting = found?.meeting;
  const label = alertsOf(design).private ? "Событие календаря" : [meeting?.time || "Весь день", meeting?.title ?? notice.title].join(" · ");
  const show = () => {
    calendar.dismiss(notice.reference.key);
    go("calendar");
    setPage((p) => ({ ...p, calendarDay: notice.reference.day }));
  };
  return (
    <div className="row reminderBanner calendarInside" role="status">
      <Icon name="calendar" />
      <button type="button" className="fill" onClick={show}>{label}</button>
      <IconButton name="close" label="Скрыть оповещение" action={() => calendar.dismiss(notice.reference.key)} />
    </div>
  );
}

export function CareNotice({ care, workspace }) {
  const prompt = care.inside;
  if (!prompt) return null;
  const [title, text] = promptLines(prompt);
  const alerts = alertsOf(workspace.design);
  return (
    <div className="row reminderBanner careInside" role="status">
      {alerts.showPet ? <KestFigure look={workspace.personal?.kest ?? null} reaction="rest" motion={alerts.animation} /> : null}
      <div className="fill"><b>{title}</b> {text}</div>
      <button type="button" onClick={() => care.pause(true)}>До завтра</button>
      <IconButton name="close" label="Закрыть подсказку" action={care.close} />
    </div>
  );
}
