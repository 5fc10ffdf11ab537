// The small always-on-top focus window: the timer's state and clock from the main window.
import { useEffect, useState } from "react";
import { IconButton } from "../components/Icon.jsx";
import { timerClockText, timerStateText } from "./focusTexts.js";

function useSecondTick(active, now) {
  const [time, setTime] = useState(now);
  useEffect(() => {
    if (!active) return undefined;
    const id = setInterval(() => setTime(Date.now()), 1000);
    return () => clearInterval(id);
  }, [active]);
  return time;
}

export default function FocusMiniWindow({ host }) {
  const [snapshot, setSnapshot] = useState(null);
  const control = (action) => host.commands.focusControl(action).catch(() => {});
  useEffect(() => {
    let open = true;
    let stop = null;
    host.listen("focus-state", ({ payload }) => {
      if (open) setSnapshot(payload ?? null);
    }).then((off) => {
      if (!open) {
        off();
        return;
      }
      stop = off;
      host.commands.focusSnapshot().then((reply) => {
        if (open && reply) setSnapshot(reply);
      }, () => {});
    }, () => {});
    return () => {
      open = false;
      stop?.();
    };
  }, [host]);
  const timer = snapshot?.timer;
  const now = useSecondTick(!!timer && !!timer.since && !timer.review, host.now());
  const line = snapshot ? `${timerStateText(timer)} · ${snapshot.title ?? ""}` : "Фокус";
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
        <div className="row focusActions">{timer?.ready ? null : <span className="clock">{timerClockText(snapshot, now)}</span>}</div>
      ) : null}
    </div>
  );
}
