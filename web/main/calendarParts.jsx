// The main window's calendar feeds and care reminders with what they add to the window: the
// notices inside it and the settings' calendars row and care tab.
import { Suspense, createContext, lazy, useContext, useMemo } from "react";
import { useCalendarFeeds, useCareReminders } from "./calendarHooks.js";
import { CalendarNotice, CareNotice } from "./calendarNotices.jsx";
import { CalendarButton } from "../components/CalendarFeeds.jsx";

// The care tab brings the mascot and its styles: loaded with the settings, not with the window.
const CareSettings = lazy(() => import("../components/CareSettings.jsx").then((m) => ({ default: m.CareSettings })));

const Live = createContext({ feeds: null, care: null, inside: false, commands: {} });

function CalendarsRow() {
  const { feeds, inside } = useContext(Live);
  return inside && feeds ? <CalendarButton feeds={feeds} settings /> : null;
}

function CareTab(props) {
  const { care, commands } = useContext(Live);
  return (
    <Suspense fallback={null}>
      <CareSettings {...props} status={care} commands={commands} />
    </Suspense>
  );
}

const EDITORS = { calendars: CalendarsRow, care: CareTab };

export function useCalendarParts({ host, portable, workspace, page, now, setError, setNotice, go, setPage }) {
  const calendar = useCalendarFeeds({
    host,
    portable,
    workspace,
    page,
    now,
    setError,
    setNotice,
    showDay: (day) => {
      go("calendar");
      setPage((p) => ({ ...p, calendarDay: day }));
    },
  });
  const care = useCareReminders({ host, portable, workspace, setError });
  const live = useMemo(
    () => ({ feeds: calendar.feeds, care, inside: host.inside, commands: host.commands }),
    [calendar.feeds, care, host],
  );
  // Apart, as the window's notice column puts the care notice before the calendar's.
  const notices = {
    care: <CareNotice care={care} workspace={workspace} />,
    calendar: <CalendarNotice calendar={calendar} design={workspace.design} go={go} setPage={setPage} />,
  };
  const provide = (children) => <Live.Provider value={live}>{children}</Live.Provider>;
  return { calendar, editors: EDITORS, notices, provide };
}
