// The notices of the calendar feeds and the care reminders that stay inside the main window.
import { Suspense, lazy } from "react";
import { Icon, IconButton } from "../components/Icon.jsx";
import { alertsOf } from "../model/look.js";
import { promptLines } from "../model/care.js";
import "./calendarNotices.css";

// The mascot comes with its own styles, loaded only when a prompt shows it.
const KestFigure = lazy(() => import("../components/Kest.jsx").then((m) => ({ default: m.KestFigure })));

export function CalendarNotice({ calendar, design, go, setPage }) {
  const notice = calendar.insideNotice;
  if (!notice) return null;
  const found = calendar.feeds.find(notice.reference);
  const meeting = found?.meeting;
  const label = alertsOf(design).private
    ? "Событие календаря"
    : [meeting?.time || "Весь день", meeting?.title ?? notice.title].join(" · ");
  const show = () => {
    calendar.dismiss(notice.reference.key);
    go("calendar");
    setPage((p) => ({ ...p, calendarDay: notice.reference.day }));
  };
  return (
    <div className="row reminderBanner calendarInside" role="status">
      <Icon name="calendar" />
      <button type="button" className="fill" onClick={show}>
        {label}
      </button>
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
      {alerts.showPet ? (
        <Suspense fallback={null}>
          <KestFigure look={workspace.personal?.kest ?? null} reaction="rest" motion={alerts.animation} />
        </Suspense>
      ) : null}
      <div className="fill">
        <b>{title}</b> {text}
      </div>
      <button type="button" onClick={() => care.pause(true)}>
        До завтра
      </button>
      <IconButton name="close" label="Закрыть подсказку" action={care.close} />
    </div>
  );
}
