// The small always-on-top focus window: the timer's state and clock from the main window, and
// its buttons, which only send actions back.
import { useEffect, useState } from "react";
import { IconButton } from "../components/Icon.jsx";
import { timerClockText, timerLine } from "../model/focus.js";
import { FocusButtons, useSecondTick } from "../sections/focus/controller.jsx";
import "../sections/focus/focus.css";

export default function FocusMiniWindow({ host }) {
  const [snapshot, setSnapshot] = useState(null);
  const control = (action) => host.commands.focusControl(action).catch(() => {});
  useEffect(() => {
    let open = true;
    let stop = null;
    host
      .listen("focus-state", ({ payload }) => {
        if (open) setSnapshot(payload ?? null);
      })
      .then(
        (off) => {
          if (!open) {
            off();
            return;
          }
          stop = off;
          host.commands.focusSnapshot().then(
            (reply) => {
              if (open && reply) setSnapshot(reply);
            },
            () => {},
          );
        },
        () => {},
      );
    return () => {
      open = false;
      stop?.();
    };
  }, [host]);
  const timer = snapshot?.timer ?? null;
  const now = useSecondTick(timer, host.now);
  const line = snapshot ? timerLine(timer, snapshot.title) : "Фокус";
  return (
    <div className="shell miniFocus">
      <div className="row miniFocusBar">
        <div className="row fill" onPointerDown={(event) => event.button === 0 && control("drag")}>
          <img src="/sorvik.svg" width="18" alt="" />
          <span className="clip">{line}</span>
        </div>
        <IconButton name="right" label="Открыть фокус" action={() => control("open")} />
        <IconButton name="close" label="Скрыть таймер" action={() => control("hide")} />
      </div>
      {snapshot ? (
        <div className="row focusActions">
          {timer?.ready ? null : <span className="clock">{timerClockText(snapshot, now)}</span>}
          <FocusButtons snapshot={{ minutes: 5, ...snapshot, timer }} compact send={control} />
        </div>
      ) : null}
    </div>
  );
}
